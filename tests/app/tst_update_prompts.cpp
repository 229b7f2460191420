/*
 * Drives the main screen's update prompts and progress dialog against a fake update service, a
 * fake launcher and a controllable clock. Each case builds a MainFixture, stores a gate in
 * preferences or registers check and download replies, and only then opens the screen, because the
 * screen reads both as it starts. The fixture's helpers wait for an open AlertDialog by title,
 * click its buttons and read its labels. The cases cover the forced and optional prompts, failed
 * and unverifiable downloads, retries, closing, and the updater's start or failure to start.
 */
#include "app/main_screen.h"
#include "app/update_progress_dialog.h"
#include "core/json.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/update_service.h"
#include "support/prepare_widget_tests.h"
#include "support/widget_window.h"
#include "ui/alert_dialog.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <qfloat16.h>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// The package every download route serves: 100000 bytes, whose digest from digestOf goes into the
// offers that must pass the check.
const QByteArray kPackage(100000, 'p');
// Path of the update check, used both to register replies and to count how many times the app
// asked.
const QString kCheck = QStringLiteral("/api/v1/update/check");

// Lowercase hex SHA-256 of the bytes, 64 characters, in the form the offers carry under "sha256".
QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// A window holding a main screen, with this build's version at 146 and a temporary and installation folder
// of its own.
struct MainFixture {
    // A 480 x 800 window; its platform `p` supplies the preferences, clock, launcher and the
    // per-test directory used below.
    WidgetWindow w{QSize(480, 800)};
    // Saved before the constructor overrides TMPDIR, so the destructor can put the old value back.
    QByteArray oldTmp = qgetenv("TMPDIR");
    // TMPDIR points here, so the tests look in this folder for the updater log and for leftover
    // downloads.
    QString tmp = w.p.dir.filePath("tmp");
    // A QPointer, so it reads null if the screen is destroyed with the window.
    QPointer<MainScreen> screen;

    // The folders are created before TMPDIR and the launcher's exe path point into them.
    MainFixture() {
        QDir().mkpath(tmp);
        QDir().mkpath(w.p.dir.filePath("install"));
        qputenv("TMPDIR", tmp.toLocal8Bit());
        w.p.launcher.exePath = w.p.dir.filePath("install/lumavo.exe");
        configure();
        // The home tab's history pull and the forced login stay out of these cases.
        Platform::state<AccessService::ReadLogState>().lastHistoryPull = w.p.clock.monotonicMs();
    }
    // Restores TMPDIR so later cases do not inherit this fixture's folder.
    ~MainFixture() { qputenv("TMPDIR", oldTmp); }

    // Version 146 is what the gate cases compare against: a stored gate of 150 blocks, a gate of
    // 146 does not; loopback HTTP is allowed so the app can reach the fake service.
    void configure() {
        AppConfig c = Platform::config();
        c.versionCode = 146;
        c.loopbackHttpAllowed = true;
        w.p.setConfig(c);
    }
    // Starts the fake service and applies the fixture config again, so version 146 and the
    // loopback flag are the values in force once the service runs; both login routes answer 500.
    FakeService& online() {
        auto& svc = w.p.startService();
        configure();
        svc.on("POST", "/api/v1/auth/device-login", FakeReply::json(500, "{}"));
        svc.on("POST", "/api/v1/auth/dev-login", FakeReply::json(500, "{}"));
        return svc;
    }
    void open() {
        // Creating the screen starts its own update check, so prefs, the gate and all routes must
        // be set before this call.
        screen = new MainScreen;
        w.layout->addWidget(screen);
        w.window->show();
    }
    // The first AlertDialog under the window that is not closed, or nullptr; the tests read
    // nullptr as "every dialog is closed".
    AlertDialog* dialog() {
        const auto all = w.window->findChildren<AlertDialog*>();
        for (AlertDialog* d : all)
            if (!d->isClosed())
                return d;
        return nullptr;
    }
    // spinUntil may time out, so the title is checked again and nullptr is returned when no open
    // dialog carries it.
    AlertDialog* waitForDialog(const QString& title) {
        AlertDialog* found = nullptr;
        TestPlatform::spinUntil([&] {
            found = dialog();
            return found && found->title() == title;
        });
        return found && found->title() == title ? found : nullptr;
    }
    // The offer's prompt, answered with its button `action`: the progress dialog it opens.
    AlertDialog* acceptOffer(const QString& title, int action) {
        AlertDialog* prompt = waitForDialog(title);
        if (!prompt)
            return nullptr;
        // `action` is the index of the update button: 0 on a forced prompt, which has one button,
        // and 1 on an optional one, whose button 0 is the button to wait.
        QTest::mouseClick(prompt->actionButton(action), Qt::LeftButton);
        // The progress dialog opens under the title "更新" in every case that reaches it.
        return waitForDialog(QStringLiteral("更新"));
    }
    // The updater as it starts: its first line in the log the app named.
    void updaterLogsItsStart() {
        // Launch arguments 7 and 6 are the log path and the process id; writing the start line
        // there lets the app see the updater as started.
        w.p.launcher.onStart = [](const QString&, const QStringList& args) {
            QFile log(args.value(7));
            QVERIFY(log.open(QIODevice::Append));
            log.write("[2026-03-01 09:00:00] updater start; release=r zip=z ppid=" + args.value(6).toUtf8() +
                      "\n");
        };
    }
    QString text(AlertDialog* d, const char* name) {
        auto* label = d->content()->findChild<QLabel*>(QString::fromLatin1(name));
        return label ? label->text() : QStringLiteral("<none>");
    }
};

} // namespace

class TestUpdatePrompts : public QObject {
    Q_OBJECT
private slots:
    // Runs once, before every case.
    void initTestCase() { prepareWidgetTests(); }

    // A stored gate above version 146 alone brings up the forced prompt; loadGate runs before open
    // so the screen already sees the gate.
    void storedGateShowsTheForcedPrompt() {
        MainFixture f;
        f.w.p.prefs().setInt("update_blocked_until_code", 150);
        f.w.p.prefs().setString("update_blocked_version_name", "1.5.0");
        f.w.p.prefs().setString("update_blocked_release_notes", "修好了 <b>粗体</b>");
        runTask(UpdateService::loadGate());
        f.open();
        AlertDialog* d = f.waitForDialog("⚠️ 必须更新到 v1.5.0");
        QVERIFY(d);
        QCOMPARE(f.text(d, "updateNotesHeading"), QString("更新内容："));
        QCOMPARE(f.text(d, "updateNotes"), QString("修好了 <b>粗体</b>"));
        // The notes are plain text, so the markup in the stored notes is shown as written.
        QCOMPARE(d->content()->findChild<QLabel*>("updateNotes")->textFormat(), Qt::PlainText);
        QCOMPARE(f.text(d, "updateForcedLine"), QString("此版本为强制更新"));
        QCOMPARE(d->actionCount(), 1);
        QCOMPARE(d->actionButton(0)->text(), QString("立即更新"));
        // Neither dismissible nor closed by Esc; its one button is the update button.
        QVERIFY(!d->isDismissible());
        QTest::keyClick(d, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(!d->isClosed());
    }

    void gateReachedByThisVersionShowsNothing() {
        MainFixture f;
        // A gate equal to the running version (146) does not block.
        f.w.p.prefs().setInt("update_blocked_until_code", 146);
        runTask(UpdateService::loadGate());
        f.open();
        // spinUntil returns false when 300 ms pass with no dialog open.
        QVERIFY(!TestPlatform::spinUntil([&] { return f.dialog() != nullptr; }, 300));
    }

    // An optional offer with no notes: the default notes line, no forced line, and waiting
    // downloads nothing.
    void offerWithoutNotesCanWait() {
        MainFixture f;
        auto& svc = f.online();
        svc.on("GET", kCheck,
               FakeReply::json(
                   200, R"({"update_available":true,"latest":{"version_name":"1.6.0","version_code":160,
                 "download_url":"/a.zip"}})"));
        f.open();
        AlertDialog* d = f.waitForDialog("发现新版本 v1.6.0");
        QVERIFY(d);
        QCOMPARE(f.text(d, "updateNotes"), QString("有新版本可用，建议尽快更新。"));
        QCOMPARE(f.text(d, "updateForcedLine"), QString("<none>"));
        QCOMPARE(d->actionButton(0)->text(), QString("以后再说"));
        QTest::mouseClick(d->actionButton(0), Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return f.dialog() == nullptr; }));
        QCOMPARE(svc.count("/a.zip"), 0);
    }

    // No route is registered for /missing.zip, so every download of it fails.
    void forcedFailureRetriesAndComesBack() {
        MainFixture f;
        auto& svc = f.online();
        svc.on("GET", kCheck,
               FakeReply::json(200, R"({"update_available":true,"force":true,"latest":{"version_name":"1.5.0",
                 "version_code":150,"download_url":"/missing.zip","sha256":"0000000000000000000000000000000000000000000000000000000000000000"}})"));
        f.open();
        AlertDialog* progress = f.acceptOffer("⚠️ 必须更新到 v1.5.0", 0);
        QVERIFY(progress);
        auto* content = qobject_cast<UpdateProgressDialog*>(progress->content());
        QVERIFY(TestPlatform::spinUntil([&] { return content->done(); }));
        QCOMPARE(content->status(), QString("下载失败，请检查网络后重试"));
        // A forced failure offers only retry, no close.
        QCOMPARE(progress->actionCount(), 1);
        QCOMPARE(progress->actionButton(0)->text(), QString("重试"));
        QTest::mouseClick(progress->actionButton(0), Qt::LeftButton);
        // Two requests: the first attempt and the retry.
        QVERIFY(TestPlatform::spinUntil([&] { return svc.count("/missing.zip") == 2 && content->done(); }));
        QVERIFY(!progress->isClosed());
        // Closed after a failure, a forced update asks again.
        QTest::keyClick(progress->actionButton(0), Qt::Key_Escape);
        QVERIFY(f.waitForDialog("⚠️ 必须更新到 v1.5.0"));
    }

    // A held, chunked download: the bar stays at 0 while pieces arrive, and the dialog has no
    // buttons and ignores Esc until the transfer finishes.
    void unknownSizeKeepsTheBarStill() {
        MainFixture f;
        auto& svc = f.online();
        FakeReply held = FakeReply::chunkedFile(kPackage, 1000);
        held.held = true;
        svc.on("GET", "/a.zip", held);
        svc.on("GET", kCheck,
               FakeReply::json(200, R"({"update_available":true,"latest":{"version_name":"1.6.0",
                 "download_url":"/a.zip","sha256":"0000000000000000000000000000000000000000000000000000000000000000"}})"));
        f.open();
        AlertDialog* progress = f.acceptOffer("发现新版本 v1.6.0", 1);
        QVERIFY(progress);
        // Waits until the download request is actually held before releasing pieces.
        QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 1; }));
        // Three pieces only, so the transfer is still running when the bar and buttons are
        // checked.
        svc.sendPieces(3);
        QCoreApplication::processEvents();
        auto* content = qobject_cast<UpdateProgressDialog*>(progress->content());
        QCOMPARE(content->status(), QString("正在下载..."));
        QCOMPARE(content->findChild<QProgressBar*>("updateBar")->value(), 0);
        QCOMPARE(progress->actionCount(), 0);
        // Not closed by a tap beside it or by Esc while it runs.
        QTest::keyClick(progress, Qt::Key_Escape);
        QVERIFY(!progress->isClosed());
        // Releases the remaining pieces so the download ends; the status then reports that the
        // file check failed.
        svc.sendPieces(1000);
        QVERIFY(TestPlatform::spinUntil([&] { return content->done(); }));
        QCOMPARE(content->status(), QString("文件校验失败，请重新下载"));
    }

    // An offer whose digest cannot be checked, asked for again with the same answer: nothing is
    // downloaded, the dialog says why, and a retry asks again.
    void offerWithoutAUsableDigestDownloadsNothing() {
        // The check count reaches 2 because accepting the offer asks for it again after the
        // screen's own check.
        MainFixture f;
        auto& svc = f.online();
        svc.on("GET", "/a.zip", FakeReply::file(kPackage));
        svc.on("GET", kCheck,
               FakeReply::json(200, R"({"update_available":true,"latest":{"version_name":"1.6.0",
                 "download_url":"/a.zip","sha256":"00"}})"));
        f.open();
        AlertDialog* progress = f.acceptOffer("发现新版本 v1.6.0", 1);
        QVERIFY(progress);
        auto* content = qobject_cast<UpdateProgressDialog*>(progress->content());
        QVERIFY(TestPlatform::spinUntil([&] { return content->done(); }));
        QCOMPARE(content->status(), UpdateService::kNoDigestText);
        QCOMPARE(svc.count(kCheck), 2);
        // Button 1, because an optional failure also has a close button at 0.
        QCOMPARE(progress->actionButton(1)->text(), QString("重试"));
        QTest::mouseClick(progress->actionButton(1), Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return svc.count(kCheck) == 3 && content->done(); }));
        QCOMPARE(content->status(), UpdateService::kNoDigestText);
        // Neither attempt downloaded, and the temporary folder holds no files.
        QCOMPARE(svc.count("/a.zip"), 0);
        QVERIFY(QDir(f.tmp).entryList(QDir::Files).isEmpty());
    }

    // Defined below the class.
    void storedGateAsksForTheOfferOnEveryAttempt();
    void failedUpdateThatCanWaitCanBeClosed();
    void statusWhileTheUpdaterStarts();

    // A matching digest and a logged updater start end in success; the process exits only after
    // the dialog is closed and the clock moves on.
    void successRestarts() {
        MainFixture f;
        auto& svc = f.online();
        svc.on("GET", "/a.zip", FakeReply::file(kPackage));
        Json reply = Json::object();
        reply["update_available"] = true;
        reply["latest"] = {
            {"version_name", "1.6.0"}, {"download_url", "/a.zip"}, {"sha256", toStd(digestOf(kPackage))}};
        svc.on("GET", kCheck, FakeReply::json(200, dumpCompact(reply)));
        // Writes the start line to lumavo_update.log in the fixture's temporary folder rather than
        // to argument 7.
        f.w.p.launcher.onStart = [&f](const QString&, const QStringList& args) {
            QFile log(QDir(f.tmp).filePath("lumavo_update.log"));
            QVERIFY(log.open(QIODevice::Append));
            log.write("[2026-03-01 09:00:00] updater start; release=r zip=z ppid=" + args.value(6).toUtf8() +
                      "\n");
        };
        f.open();
        AlertDialog* progress = f.acceptOffer("发现新版本 v1.6.0", 1);
        QVERIFY(progress);
        auto* content = qobject_cast<UpdateProgressDialog*>(progress->content());
        QVERIFY(TestPlatform::spinUntil([&] { return content->done(); }));
        QVERIFY(content->ok());
        QCOMPARE(content->status(), QString("正在更新，程序即将重启…"));
        // Progress is 1.0 once the package is downloaded and checked.
        QCOMPARE(content->progress(), 1.0);
        QCOMPARE(progress->actionButton(0)->text(), QString("关闭"));
        QTest::mouseClick(progress->actionButton(0), Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return f.dialog() == nullptr; }));
        // The exit does not belong to the dialog that is gone.
        f.w.p.clock.advance(800);
        // One exit, with code 0.
        QCOMPARE(f.w.p.launcher.exits, QList<int>({0}));
    }
};

// Check replies in order: request 1 (the screen's own) gets 500, request 2 stalls and is released
// with 500, request 3 gets 500, and request 4 onward gets the standing offer with its digest.
void TestUpdatePrompts::storedGateAsksForTheOfferOnEveryAttempt() {
    MainFixture f;
    auto& svc = f.online();
    f.w.p.prefs().setInt("update_blocked_until_code", 150);
    f.w.p.prefs().setString("update_blocked_version_name", "1.5.0");
    // The stored gate holds an absolute URL to the fake service, unlike the relative URLs in the
    // offers.
    f.w.p.prefs().setString("update_blocked_download_url", svc.origin() + "/a.zip");
    runTask(UpdateService::loadGate());
    svc.on("GET", "/a.zip", FakeReply::file(kPackage));
    // The screen's own check fails, so the prompt comes from the stored gate, which has no digest.
    svc.once("GET", kCheck, FakeReply::json(500, "{}"));
    svc.once("GET", kCheck, FakeReply::stall());
    svc.once("GET", kCheck, FakeReply::json(500, "{}"));
    Json reply = Json::object();
    reply["update_available"] = true;
    reply["force"] = true;
    reply["latest"] = {{"min_version_code", 150},
                       {"version_name", "1.5.0"},
                       {"download_url", "/a.zip"},
                       {"sha256", toStd(digestOf(kPackage))}};
    svc.on("GET", kCheck, FakeReply::json(200, dumpCompact(reply)));
    // Without this start line the app would not see the updater start and would not report
    // success.
    f.updaterLogsItsStart();
    f.open();
    AlertDialog* prompt = f.waitForDialog("⚠️ 必须更新到 v1.5.0");
    QVERIFY(prompt);
    // So far only the screen's own check has run, and it failed.
    QCOMPARE(svc.count(kCheck), 1);

    // The progress dialog shows at once, while the offer is asked for.
    QTest::mouseClick(prompt->actionButton(0), Qt::LeftButton);
    AlertDialog* progress = f.waitForDialog("更新");
    QVERIFY(progress);
    auto* content = qobject_cast<UpdateProgressDialog*>(progress->content());
    // Request 2 is being held, so the dialog is still preparing, has no buttons and is not done.
    QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
    QCOMPARE(content->status(), QString("准备下载..."));
    QVERIFY(!content->done());
    QCOMPARE(progress->actionCount(), 0);

    // Without the offer nothing is downloaded: the package could not be checked.
    svc.releaseStalled(FakeReply::json(500, "{}"));
    QVERIFY(TestPlatform::spinUntil([&] { return content->done(); }));
    QCOMPARE(content->status(), QString("下载失败，请检查网络后重试"));
    QCOMPARE(svc.count("/a.zip"), 0);
    QCOMPARE(progress->actionCount(), 1);

    // Every retry asks again until an offer with its digest comes.
    for (int attempt = 3; attempt <= 4; ++attempt) {
        QCOMPARE(progress->actionButton(0)->text(), QString("重试"));
        QTest::mouseClick(progress->actionButton(0), Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return svc.count(kCheck) == attempt && content->done(); }));
    }
    // The message shows the status text if the update did not succeed.
    QVERIFY2(content->ok(), qPrintable(content->status()));
    QCOMPARE(content->status(), QString("正在更新，程序即将重启…"));
    // Exactly one download, from the fourth attempt.
    QCOMPARE(svc.count("/a.zip"), 1);
}

// An optional update that fails offers close at 0 and retry at 1; once closed, nothing asks again.
void TestUpdatePrompts::failedUpdateThatCanWaitCanBeClosed() {
    MainFixture f;
    auto& svc = f.online();
    svc.on("GET", kCheck, FakeReply::json(200, R"({"update_available":true,"latest":{"version_name":"1.6.0",
             "download_url":"/missing.zip","sha256":"0000000000000000000000000000000000000000000000000000000000000000"}})"));
    f.open();
    AlertDialog* progress = f.acceptOffer("发现新版本 v1.6.0", 1);
    QVERIFY(progress);
    auto* content = qobject_cast<UpdateProgressDialog*>(progress->content());
    QVERIFY(TestPlatform::spinUntil([&] { return content->done(); }));
    QCOMPARE(content->status(), QString("下载失败，请检查网络后重试"));
    QCOMPARE(progress->actionCount(), 2);
    QCOMPARE(progress->actionButton(0)->text(), QString("关闭"));
    QCOMPARE(progress->actionButton(1)->text(), QString("重试"));
    QTest::mouseClick(progress->actionButton(1), Qt::LeftButton);
    QVERIFY(TestPlatform::spinUntil([&] { return svc.count("/missing.zip") == 2 && content->done(); }));
    QCOMPARE(progress->actionCount(), 2);
    QTest::mouseClick(progress->actionButton(0), Qt::LeftButton);
    // The close click shuts the progress dialog.
    QVERIFY(TestPlatform::spinUntil([&] { return f.dialog() == nullptr; }));
    // Closed, it stays closed: neither a new attempt nor the prompt again.
    QVERIFY(!TestPlatform::spinUntil([&] { return f.dialog() != nullptr; }, 300));
    // The two downloads are the first attempt and the retry; none came after closing.
    QCOMPARE(svc.count("/missing.zip"), 2);
}

// No onStart handler is set, so the launched updater never writes its start line.
void TestUpdatePrompts::statusWhileTheUpdaterStarts() {
    MainFixture f;
    auto& svc = f.online();
    svc.on("GET", "/a.zip", FakeReply::file(kPackage));
    Json reply = Json::object();
    reply["update_available"] = true;
    reply["latest"] = {
        {"version_name", "1.6.0"}, {"download_url", "/a.zip"}, {"sha256", toStd(digestOf(kPackage))}};
    svc.on("GET", kCheck, FakeReply::json(200, dumpCompact(reply)));
    f.open();
    AlertDialog* progress = f.acceptOffer("发现新版本 v1.6.0", 1);
    QVERIFY(progress);
    auto* content = qobject_cast<UpdateProgressDialog*>(progress->content());
    // Downloaded and checked; the updater has not written its first line yet.
    QVERIFY(TestPlatform::spinUntil([&] { return f.w.p.launcher.started.size() == 1; }));
    QCOMPARE(content->status(), QString("正在启动更新…"));
    QCOMPARE(content->progress(), 1.0);
    QVERIFY(!content->done());
    QCOMPARE(content->findChild<QLabel*>("updateStatus")->text(), QString("正在启动更新…"));
    // It never does: the app gives up, says so and keeps running, and the updater is told to stand down.
    for (int i = 0; i < 100 && !content->done(); ++i) {
        f.w.p.clock.advance(250);
        TestPlatform::spinUntil([&] { return content->done(); }, 50);
    }
    QVERIFY(content->done());
    QCOMPARE(content->status(), QString("启动更新器失败"));
    // Argument 8 of the first launch names a file that exists once the app has given up.
    QVERIFY(QFileInfo::exists(f.w.p.launcher.started[0].second.value(8)));
    f.w.p.clock.advance(5000);
    // Another 5000 ms pass with no exit: the app keeps running.
    QVERIFY(f.w.p.launcher.exits.isEmpty());
}

// QTEST_MAIN builds the application object the widgets under test need.
QTEST_MAIN(TestUpdatePrompts)
#include "tst_update_prompts.moc"
