/*
 * Drives a teacher-side LiveKit client that runs in a web page with a profile of its own. load()
 * opens the bundled teacher.html and waits until its `teacher` object reports a state, so it must
 * come before any command. Commands run JavaScript on `teacher` with arguments quoted as JSON
 * strings and do not wait for a result. state() evaluates teacher.state() and parses the JSON it
 * returns. waitFor() polls that state about every 50 ms. The static helpers search a state's
 * "remotes" list by identity.
 */
#include "support/livekit/livekit_teacher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QJsonDocument>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>

namespace lumavo::test {

namespace {

// Serialises a one-element JSON array and strips the brackets, leaving an escaped string literal:
// a"b becomes "a\"b", which the page's JavaScript reads back as a"b.
QString quoted(const QString& text) {
    return QString::fromUtf8(QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

bool spin(const std::function<bool()>& done, int limitMs) {
    QDeadlineTimer limit(limitMs);
    while (!done() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    return done();
}

} // namespace

LiveKitTeacher::LiveKitTeacher() : m_profile(std::make_unique<QWebEngineProfile>()) {
    m_view = std::make_unique<QWebEngineView>();
    // The page uses the teacher's own profile and is parented to the view, so destroying the view
    // also destroys the page.
    auto* page = new QWebEnginePage(m_profile.get(), m_view.get());
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    page->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    m_view->setPage(page);
    m_page = page;
    // Shown (offscreen), so the page runs as a visible one: its canvas keeps painting.
    m_view->resize(160, 120);
    m_view->show();
}

LiveKitTeacher::~LiveKitTeacher() {
    // The view and its page go before their profile.
    m_view.reset();
    m_profile.reset();
}

bool LiveKitTeacher::load(int limitMs) {
    bool finished = false;
    bool ok = false;
    QObject::connect(m_page, &QWebEnginePage::loadFinished, m_page, [&](bool good) {
        finished = true;
        ok = good;
    });
    m_page->load(QUrl(QStringLiteral("qrc:/lumavo-teacher/teacher.html")));
    // Fails when loading did not finish in time or failed. A state has a "connected" key only once
    // window.teacher exists, because state() otherwise yields '{}'.
    if (!spin([&] { return finished; }, limitMs) || !ok)
        return false;
    return waitFor([](const QJsonObject& s) { return s.contains(QStringLiteral("connected")); }, limitMs);
}

void LiveKitTeacher::run(const QString& script) {
    // Runs without a result callback, so the command's effect shows only in later state() reads.
    m_page->runJavaScript(script);
}

void LiveKitTeacher::join(const QString& url, const QString& token) {
    run(QStringLiteral("teacher.join(%1, %2)").arg(quoted(url), quoted(token)));
}

void LiveKitTeacher::setColour(const QString& css) {
    run(QStringLiteral("teacher.setColour(%1)").arg(quoted(css)));
}

void LiveKitTeacher::muteCamera(bool muted) {
    // The flag is passed as a bare JavaScript true or false.
    run(QStringLiteral("teacher.muteCamera(%1)").arg(muted ? "true" : "false"));
}

void LiveKitTeacher::unpublishCamera() {
    run(QStringLiteral("teacher.unpublishCamera()"));
}

void LiveKitTeacher::republishCamera() {
    run(QStringLiteral("teacher.republishCamera()"));
}

void LiveKitTeacher::leave() {
    run(QStringLiteral("teacher.leave()"));
}

QJsonObject LiveKitTeacher::state() {
    bool done = false;
    QString text;
    m_page->runJavaScript(QStringLiteral("window.teacher ? teacher.state() : '{}'"), [&](const QVariant& v) {
        text = v.toString();
        done = true;
    });
    // If no answer arrives within 30 s, text stays empty and the parse gives an empty object.
    spin([&] { return done; }, 30000);
    // Keeps the raw text of the latest state read.
    m_last = text;
    return QJsonDocument::fromJson(text.toUtf8()).object();
}

bool LiveKitTeacher::waitFor(const std::function<bool(const QJsonObject&)>& done, int limitMs) {
    QDeadlineTimer limit(limitMs);
    // The do-while checks the state at least once, even when limitMs is 0.
    do {
        if (done(state()))
            return true;
        spin([] { return false; }, 50);
    } while (!limit.hasExpired());
    return false;
}

bool LiveKitTeacher::waitPublishing(int limitMs) {
    return waitFor(
        [](const QJsonObject& s) {
            const QJsonObject pub = s.value(QStringLiteral("publishing")).toObject();
            // Publishing means connected, with both camera and microphone marked true under
            // "publishing".
            return s.value(QStringLiteral("connected")).toBool() &&
                   pub.value(QStringLiteral("camera")).toBool() &&
                   pub.value(QStringLiteral("microphone")).toBool();
        },
        limitMs);
}

// Uses the first remote with that identity, and returns an empty array when there is none.
QJsonArray LiveKitTeacher::tracksOf(const QJsonObject& state, const QString& identity) {
    for (const QJsonValue& r : state.value(QStringLiteral("remotes")).toArray())
        if (r.toObject().value(QStringLiteral("identity")).toString() == identity)
            return r.toObject().value(QStringLiteral("tracks")).toArray();
    return {};
}

bool LiveKitTeacher::present(const QJsonObject& state, const QString& identity) {
    for (const QJsonValue& r : state.value(QStringLiteral("remotes")).toArray())
        if (r.toObject().value(QStringLiteral("identity")).toString() == identity)
            return true;
    return false;
}

// The source must match the page's string exactly. An identity that is not present has no tracks,
// so the answer is false.
bool LiveKitTeacher::hasTrack(const QJsonObject& state, const QString& identity, const QString& source) {
    for (const QJsonValue& t : tracksOf(state, identity))
        if (t.toObject().value(QStringLiteral("source")).toString() == source)
            return true;
    return false;
}

} // namespace lumavo::test
