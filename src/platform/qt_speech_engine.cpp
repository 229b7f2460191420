/*
 * Speaks text through QTextToSpeech and turns the plugin's unlabelled state changes into signals
 * for each utterance. open() creates the plugin once and keeps its answer, and the setters do
 * nothing before it succeeds. speak() hands text to the plugin at once or, while a stop is
 * settling, parks it in the single queued slot. stop() starts a wait that ends on a late Ready or
 * Error in onState() or when the clock timer fires. cancelSettled() then speaks whatever was
 * parked.
 */
#include "platform/qt_speech_engine.h"

#include "core/tts_voice.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

using namespace Qt::StringLiterals;

namespace lumavo {

QtSpeechEngine::QtSpeechEngine(Clock& clock, QString pluginName)
    : m_pluginName(std::move(pluginName)), m_clock(&clock) {}

QtSpeechEngine::~QtSpeechEngine() {
    m_cancelTimer.reset();
    delete m_tts;
}

// The first answer, success or failure, is kept, so a later call neither builds a second plugin
// nor lists the voices again.
QCoro::Task<QString> QtSpeechEngine::open() {
    if (m_openResult)
        co_return QString(*m_openResult); // a copy: QCoro moves from an lvalue it is given
    const QStringList plugins = QTextToSpeech::availableEngines();
    // Fails when no plugin is installed, or when a named plugin is not among those installed; an
    // empty name accepts any.
    if (plugins.isEmpty() || (!m_pluginName.isEmpty() && !plugins.contains(m_pluginName))) {
        m_openResult = u"语音引擎不可用"_s;
        co_return QString(*m_openResult); // a copy: QCoro moves from an lvalue it is given
    }
    m_tts = m_pluginName.isEmpty() ? new QTextToSpeech() : new QTextToSpeech(m_pluginName);
    if (m_tts->state() == QTextToSpeech::Error) {
        m_openResult = u"语音引擎不可用"_s;
        co_return QString(*m_openResult); // a copy: QCoro moves from an lvalue it is given
    }
    connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State s) { onState(int(s)); });
    // Listing voices means switching locale, so the starting locale is kept here and restored
    // after the loop.
    const QLocale initial = m_tts->locale();
    for (const QLocale& l : m_tts->availableLocales()) {
        const QString tag = l.bcp47Name();
        if (!m_languages.contains(tag))
            m_languages << tag;
        // Every language is listed, but voices are collected only for locales whose language key
        // is zh.
        if (tts::langKeyOf(tag) != u"zh")
            continue;
        m_tts->setLocale(l);
        for (const QVoice& v : m_tts->availableVoices()) {
            const QString gender = v.gender() == QVoice::Female ? u"female"_s
                                   : v.gender() == QVoice::Male ? u"male"_s
                                                                : QString();
            m_voices.append({v.name(), tag, gender});
        }
    }
    m_tts->setLocale(initial);
    m_openResult = QString();
    co_return QString();
}

void QtSpeechEngine::setLanguage(const QString& language) {
    if (!m_tts)
        return;
    for (const QLocale& l : m_tts->availableLocales()) {
        if (l.bcp47Name() == language) {
            m_tts->setLocale(l);
            return;
        }
    }
}

void QtSpeechEngine::setVoice(const QString& name) {
    if (!m_tts)
        return;
    if (name.isEmpty()) {
        m_tts->setLocale(m_tts->locale()); // back to the language's default voice
        return;
    }
    for (const QVoice& v : m_tts->availableVoices()) {
        if (v.name() == name) {
            m_tts->setVoice(v);
            return;
        }
    }
}

// The engine's rate of 0 to 1, with 0.5 normal, becomes QTextToSpeech's -1 to 1: 0.5 gives 0, 0
// gives -1 and 1 gives 1.
void QtSpeechEngine::setRate(double rate) {
    if (m_tts)
        m_tts->setRate(std::clamp((rate - 0.5) * 2, -1.0, 1.0));
}

void QtSpeechEngine::setVolume(double volume) {
    if (m_tts)
        m_tts->setVolume(std::clamp(volume, 0.0, 1.0));
}

void QtSpeechEngine::setPitch(double pitch) {
    // Pitch of 0 to 2, with 1 neutral, is shifted to -1 to 1: 1.5 gives 0.5.
    if (m_tts)
        m_tts->setPitch(std::clamp(pitch - 1.0, -1.0, 1.0));
}

bool QtSpeechEngine::backendReady() const {
    return m_tts != nullptr;
}

void QtSpeechEngine::backendSay(const QString& text) {
    m_tts->say(text);
}

void QtSpeechEngine::backendStop() {
    if (m_tts)
        m_tts->stop();
}

int QtSpeechEngine::backendState() const {
    return m_tts ? int(m_tts->state()) : int(QTextToSpeech::Ready);
}

int QtSpeechEngine::speak(const QString& text) {
    const int id = m_nextId++;
    if (!backendReady()) {
        // The refusal is queued, so the caller holds the returned id before the signal arrives.
        QMetaObject::invokeMethod(
            this, [this, id] { emit refused(id, u"语音引擎没有打开"_s); }, Qt::QueuedConnection);
        return id;
    }
    // While a cancel settles, only the newest text is kept, and a text parked earlier is reported
    // cancelled.
    if (m_waitingCancel) {
        if (m_queued) // replaced before it was spoken
            emit cancelled(std::exchange(m_queued, {})->first);
        m_queued.emplace(id, text);
        return id;
    }
    sayNow(id, text);
    return id;
}

void QtSpeechEngine::sayNow(int id, const QString& text) {
    m_current = id;
    backendSay(text);
}

void QtSpeechEngine::stop() {
    if (m_queued)
        emit cancelled(std::exchange(m_queued, {})->first);
    const int id = std::exchange(m_current, -1);
    // Ids start at 1, so id > 0 means a text was handed to the plugin and had not yet ended.
    if (id > 0 && !m_waitingCancel) {
        // Speaking: the cancel's own state is still to come. Not begun: its begin may still be on its way.
        m_waitingCancel = true;
        awaitCancel(backendState() == int(QTextToSpeech::Speaking) ? kCancelLimitMs : kUnbegunCancelMs);
    }
    backendStop();
    if (id > 0)
        emit cancelled(id);
}

// The plugin runs in the process: a plugin that is ready answers.
void QtSpeechEngine::probe(int id) {
    if (backendReady())
        QMetaObject::invokeMethod(
            this, [this, id] { emit answered(id); }, Qt::QueuedConnection);
}

void QtSpeechEngine::awaitCancel(int ms) {
    // A late Speaking state calls this again, which gives the full limit from that moment.
    m_cancelTimer = m_clock->startTimer(this, ms, false, [this] { cancelSettled(); });
}

// Reached from the timer or from a Ready or Error state. A parked text is spoken only here, so the
// cancelled utterance's end cannot be reported as the parked text's own.
void QtSpeechEngine::cancelSettled() {
    m_waitingCancel = false;
    m_cancelTimer.reset();
    if (m_queued) {
        const auto [id, text] = *std::exchange(m_queued, {});
        sayNow(id, text);
    }
}

// The plugin's states carry no utterance: once a cancel has settled they belong to the one spoken last.
void QtSpeechEngine::onState(int state) {
    if (m_waitingCancel) {
        switch (QTextToSpeech::State(state)) {
        case QTextToSpeech::Speaking: // the late begin of the cancelled one: its end follows
            awaitCancel(kCancelLimitMs);
            break;
        case QTextToSpeech::Ready:
        case QTextToSpeech::Error:
            cancelSettled();
            break;
        default:
            break;
        }
        return;
    }
    // With no current utterance the state is ignored, for example a Ready arriving after a cancel
    // has already settled.
    if (m_current < 0)
        return;
    switch (QTextToSpeech::State(state)) {
    case QTextToSpeech::Speaking:
        emit started(m_current);
        break;
    case QTextToSpeech::Ready:
        // m_current is cleared, so a repeated Ready or Error reports nothing.
        emit finished(std::exchange(m_current, -1));
        break;
    case QTextToSpeech::Error:
        emit failed(std::exchange(m_current, -1), u"语音引擎出错"_s);
        break;
    default:
        break;
    }
}

} // namespace lumavo
