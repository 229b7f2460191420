/*
 * Tests the update installer: how a download URL becomes a local file name, refusal of unusable
 * addresses, download with SHA-256 checking, writing the PowerShell updater script beside the
 * executable, and launching it with a log path and a cancel file. Each test builds an
 * InstallerFixture, which moves TMPDIR and the executable's path into the test's folder and allows
 * loopback http. It then registers fake replies on the FakeService and drives
 * UpdateService::performUpdate to its end by spinning the event loop and advancing the fake clock.
 * Results are judged by the returned UpdateResult, the requests the service saw, the files left in
 * the temporary folder, and what the fake launcher recorded as started, ended or exited.
 */
#include "core/update_file_name.h"
#include "core/updater_script.h"
#include "services/update_service.h"
#include "support/test_platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// A fixed package body: a short header followed by 200,000 filler bytes. Offers that should pass
// quote its digest from digestOf.
const QByteArray kPackage = QByteArray("PK\x03\x04 a small update package ") + QByteArray(200000, 'x');

// Lower-case hex SHA-256, so always 64 characters. Tests upper-case it to show that digest
// comparison ignores case.
QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The temporary folder and the installation folder inside the test's own folder; plain http to the fake
// service counts as secure here.
struct InstallerFixture {
    TestPlatform p;
    // The fake service started by the platform; the reference is valid only as long as p lives.
    FakeService& svc = p.startService();
    // Saved before the constructor changes TMPDIR, so the destructor can put it back for the next
    // test.
    QByteArray oldTmp = qgetenv("TMPDIR");
    QString tmp = p.dir.filePath("tmp");
    QString install = p.dir.filePath("install");

    InstallerFixture() {
        QDir().mkpath(tmp);
        QDir().mkpath(install);
        // Qt's temporary path follows TMPDIR on Unix-like systems, so the downloaded zip, the
        // updater log and the cancel files land in tmp, where the tests list and open them.
        qputenv("TMPDIR", tmp.toLocal8Bit());
        AppConfig c = Platform::config();
        c.loopbackHttpAllowed = true;
        p.setConfig(c);
        // The executable's folder decides where updater.ps1 is written and which release folder
        // the updater receives, as args[4] in installsAVerifiedPackage shows.
        p.launcher.exePath = QDir(install).filePath("lumavo.exe");
    }
    ~InstallerFixture() { qputenv("TMPDIR", oldTmp); }

    // The updater as it behaves when it starts: its first log line for the app's process, in the log it
    // was given.
    void updaterLogsItsStart() {
        // Argument positions follow the launch line checked in installsAVerifiedPackage: 4 release
        // folder, 5 zip, 6 parent process id, 7 log path. The line is written with CRLF to the log
        // the service polls.
        p.launcher.onStart = [](const QString&, const QStringList& args) {
            QFile log(args.value(7));
            QVERIFY(log.open(QIODevice::Append));
            log.write("[2026-03-01 09:00:00] updater start; release=" + args.value(4).toUtf8() +
                      " zip=" + args.value(5).toUtf8() + " ppid=" + args.value(6).toUtf8() + "\r\n");
        };
    }

    // A nullopt sha gives an offer with no digest at all, which checksumFailures expects to be
    // refused before any download.
    UpdateInfo offer(const QString& path, std::optional<QString> sha) {
        UpdateInfo info;
        info.available = true;
        info.downloadUrl = svc.origin() + path;
        info.sha256 = std::move(sha);
        return info;
    }

    // Runs an attempt to its end, moving the fake clock on while it waits for the updater.
    UpdateResult attempt(const UpdateInfo& info, QList<double>* progress = nullptr,
                         std::function<void()> onStarting = {}) {
        // The first callback receives progress fractions; onStarting is called just before the
        // updater is launched.
        auto task = UpdateService::performUpdate(
            info,
            [progress](double f) {
                if (progress)
                    progress->append(f);
            },
            std::move(onStarting));
        // At most 200 rounds. Each round waits up to 200 ms of real time for the task, then moves
        // the fake clock 250 ms, so at most 200 × 250 = 50,000 ms of fake time passes. runTask
        // then collects the result.
        for (int i = 0; i < 200 && !task.isReady(); ++i) {
            TestPlatform::spinUntil([&] { return task.isReady(); }, 200);
            if (!task.isReady())
                p.clock.advance(250);
        }
        return runTask(std::move(task));
    }
};

} // namespace

// Qt Test cases for UpdateService, UpdateFileName and UpdaterScript. Each slot that ends in _data
// supplies rows to the slot of the same name.
class TestUpdateInstaller : public QObject {
    Q_OBJECT
private slots:
    // Rows show the naming rules. Query and fragment are dropped. A name that is empty or ".."
    // gives none. Backslashes split segments too, so only "evil.zip" is kept. ".zip" is added when
    // absent. A colon becomes "_". Device names get a leading "_" in any case. Trailing dots go.
    // ".ZIP" already counts as a zip extension.
    void fileNames_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("name"); // empty: none
        QTest::newRow("plain") << "https://d.example/r/lumavo-1.5.zip"
                               << "lumavo-1.5.zip";
        QTest::newRow("query and fragment cut") << "https://d.example/a.zip?sig=1/2#x"
                                                << "a.zip";
        QTest::newRow("ends with a slash") << "https://d.example/r/"
                                           << "";
        QTest::newRow("dot dot") << "https://d.example/r/.."
                                 << "";
        QTest::newRow("backslash segment") << "https://d.example/r/..\\..\\evil.zip"
                                           << "evil.zip";
        QTest::newRow("zip added") << "https://d.example/r/update.exe"
                                   << "update.exe.zip";
        QTest::newRow("colon, a stream") << "https://d.example/a.zip:evil"
                                         << "a.zip_evil.zip";
        QTest::newRow("device name") << "https://d.example/NUL.zip"
                                     << "_NUL.zip";
        QTest::newRow("device in lower case") << "https://d.example/com1"
                                              << "_com1.zip";
        QTest::newRow("trailing dots") << "https://d.example/a.zip..."
                                       << "a.zip";
        QTest::newRow("zip in capitals") << "https://d.example/A.ZIP"
                                         << "A.ZIP";
    }
    void fileNames() {
        QFETCH(QString, url);
        QFETCH(QString, name);
        // An empty expected name stands for nullopt, meaning no usable name.
        QCOMPARE(UpdateFileName::fromUrl(url), name.isEmpty() ? std::nullopt : std::optional(name));
    }

    // An empty address and a non-https address give different messages; both rows share the same
    // https message for http and ftp.
    void refusedAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<QString>("message");
        QTest::newRow("none") << ""
                              << "下载地址为空";
        QTest::newRow("plain http") << "http://dl.example/a.zip"
                                    << "下载地址不安全，已中止（仅允许 https）";
        QTest::newRow("ftp") << "ftp://dl.example/a.zip"
                             << "下载地址不安全，已中止（仅允许 https）";
    }
    void refusedAddresses() {
        QFETCH(QString, url);
        QFETCH(QString, message);
        InstallerFixture f;
        UpdateInfo info;
        // For the empty row downloadUrl stays unset, since it is an optional, as the dereference
        // in installsAVerifiedPackage shows.
        if (!url.isEmpty())
            info.downloadUrl = url;
        QCOMPARE(f.attempt(info), UpdateResult(false, message));
        // Refusal happens before any request reaches the service.
        QCOMPARE(f.svc.requests().size(), 0);
        // Loopback http is allowed in the fixture, yet an http address on another host stays
        // insecure; the scheme is compared without regard to case.
        QVERIFY(!UpdateService::isSecureAddress("http://dl.example/a.zip"));
        QVERIFY(UpdateService::isSecureAddress("HTTPS://dl.example/a.zip"));
    }

    void installsAVerifiedPackage() {
        InstallerFixture f;
        f.svc.on("GET", "/dl/update.zip", FakeReply::file(kPackage));
        f.updaterLogsItsStart();
        QList<double> progress;
        // An upper-case digest matches; the scheme's case does not matter.
        UpdateInfo info = f.offer("/dl/update.zip", digestOf(kPackage).toUpper());
        // Upper-cases the scheme of the loopback http address, which must still pass the check.
        info.downloadUrl = info.downloadUrl->replace("http://", "HTTP://");
        int starting = 0;
        // onStarting runs once, before the launcher has started anything, so the app can react
        // before the updater runs.
        QCOMPARE(f.attempt(info, &progress,
                           [&] {
                               QCOMPARE(f.p.launcher.started.size(), 0);
                               ++starting;
                           }),
                 UpdateResult(true, "正在更新，程序即将重启…"));
        QCOMPARE(starting, 1);

        // The local name is the URL's last segment, placed in the redirected temporary folder.
        const QString zip = QDir(f.tmp).filePath("update.zip");
        QCOMPARE(QFile(zip).size(), kPackage.size());
        // At most ten a second on the clock, rising, never above the whole.
        QVERIFY(!progress.isEmpty());
        // Progress fractions never fall.
        QVERIFY(std::is_sorted(progress.begin(), progress.end()));
        QVERIFY(progress.first() > 0 && progress.last() <= 1.0);

        // The command line: PowerShell by its full path, the paths as separate arguments, then the log the
        // app reads and this attempt's cancel file, both in the app's temporary folder.
        QCOMPARE(f.p.launcher.started.size(), 1);
        const auto& [program, args] = f.p.launcher.started[0];
        // PowerShell is launched by its absolute system path rather than looked up by name.
        QCOMPARE(program, QString("C:\\Windows\\System32\\WindowsPowerShell\\v1.0\\powershell.exe"));
        const QString script = QDir(f.install).filePath("updater.ps1");
        // Nine arguments: the eight checked next, then the cancel file.
        QCOMPARE(args.size(), 9);
        QCOMPARE(args.mid(0, 8),
                 QStringList({"-ExecutionPolicy", "Bypass", "-File", QDir::toNativeSeparators(script),
                              QDir::toNativeSeparators(f.install), QDir::toNativeSeparators(zip), "4242",
                              QDir::toNativeSeparators(QDir(f.tmp).filePath("lumavo_update.log"))}));
        QCOMPARE(QFileInfo(args[8]).absolutePath(), QFileInfo(f.tmp).absoluteFilePath());
        // The cancel file's name carries 36 characters of hex digits and dashes, a UUID form, so
        // every attempt gets a cancel file of its own.
        QVERIFY(QRegularExpression("^lumavo_update_[0-9a-f-]{36}\\.cancel\\z")
                    .match(QFileInfo(args[8]).fileName())
                    .hasMatch());
        // Taken over in time: nothing is cancelled.
        QVERIFY(!QFileInfo::exists(args[8]));
        QFile written(script);
        QVERIFY(written.open(QIODevice::ReadOnly));
        // The script on disk must equal UpdaterScript::text() exactly. Reading it as Latin-1 works
        // because scriptIsFixedAsciiText proves the text is ASCII.
        QCOMPARE(QString::fromLatin1(written.readAll()), UpdaterScript::text());

        // The app ends itself 800 ms later, whatever becomes of the dialog.
        f.p.clock.advance(799);
        QVERIFY(f.p.launcher.exits.isEmpty());
        f.p.clock.advance(1);
        // The single exit is with code 0.
        QCOMPARE(f.p.launcher.exits, QList<int>({0}));
    }

    // A package whose digest differs from the offer's is deleted; an offer without a digest that could
    // be checked downloads nothing, since its package could never pass.
    void checksumFailures_data() {
        QTest::addColumn<QString>("sha");
        QTest::addColumn<QString>("message");
        // How many GET requests the service should see for the package: 1 when a real digest fails
        // to match, 0 when the digest itself is unusable.
        QTest::addColumn<int>("downloads");
        const QString bad = QStringLiteral("文件校验失败，请重新下载");
        QTest::newRow("another file's digest") << digestOf("other") << bad << 1;
        QTest::newRow("another file's digest in capitals") << digestOf("other").toUpper() << bad << 1;
        const QString none = UpdateService::kNoDigestText;
        QTest::newRow("no digest") << "<none>" << none << 0;
        QTest::newRow("empty digest") << "" << none << 0;
        // Still 64 characters long, but the final "g" is not a hex digit.
        QTest::newRow("not 64 hex digits") << digestOf(kPackage).left(63) + "g" << none << 0;
        QTest::newRow("a prefix of the digest") << digestOf(kPackage).left(32) << none << 0;
        // A trailing blank is not trimmed away; the digest is refused as malformed.
        QTest::newRow("digest with a blank") << digestOf(kPackage) + " " << none << 0;
    }
    void checksumFailures() {
        QFETCH(QString, sha);
        QFETCH(QString, message);
        QFETCH(int, downloads);
        InstallerFixture f;
        f.svc.on("GET", "/a.zip", FakeReply::file(kPackage));
        const auto info = f.offer("/a.zip", sha == "<none>" ? std::nullopt : std::optional(sha));
        QCOMPARE(f.attempt(info), UpdateResult(false, message));
        QCOMPARE(f.svc.count("/a.zip"), downloads);
        // A package that fails its check is deleted, leaving the temporary folder empty.
        QVERIFY(QDir(f.tmp).entryList(QDir::Files).isEmpty());
        QVERIFY(f.p.launcher.started.isEmpty());
    }

    void downloadFailures_data() {
        QTest::addColumn<QString>("path");
        // Selects how the download fails: 0 no file name, 1 not found, 2 connection cut, 3 no
        // answer, 4 answer stops.
        QTest::addColumn<int>("how");
        // The reply registered for "/dl/" would succeed; the attempt still fails because the
        // address yields no file name.
        QTest::newRow("no name in the address") << "/dl/" << 0;
        QTest::newRow("404") << "/missing.zip" << 1;
        QTest::newRow("cut off") << "/cut.zip" << 2;
        QTest::newRow("never answers") << "/stall.zip" << 3;
        QTest::newRow("falls silent") << "/silent.zip" << 4;
    }
    void downloadFailures() {
        QFETCH(QString, path);
        QFETCH(int, how);
        InstallerFixture f;
        f.svc.on("GET", "/dl/", FakeReply::file(kPackage));
        // Sends the first 1000 bytes of the package, then drops the connection.
        f.svc.on("GET", "/cut.zip", FakeReply::cutOffFile(kPackage, 1000));
        f.svc.on("GET", "/stall.zip", FakeReply::stall());
        f.svc.on("GET", "/silent.zip", FakeReply::slowFile(kPackage, 1000));
        auto pieces = std::make_shared<int>(0);
        auto task =
            UpdateService::performUpdate(f.offer(path, digestOf(kPackage)), [pieces](double) { ++*pieces; });
        // The download is given up after 900,000 ms of fake clock without an answer: 899,999 ms
        // leaves it running, one more millisecond ends it.
        if (how == 3) {
            QVERIFY(TestPlatform::spinUntil([&] { return f.svc.stalledCount() == 1; }));
            f.p.clock.advance(899999);
            QCoreApplication::processEvents();
            QVERIFY(!task.isReady());
            f.p.clock.advance(1);
        } else if (how == 4) {
            // A first piece arrives, then nothing more.
            QVERIFY(TestPlatform::spinUntil([&] { return f.svc.heldCount() == 1; }));
            f.svc.sendPieces(1);
            QVERIFY(TestPlatform::spinUntil([&] { return *pieces == 1; }));
            // The same 900,000 ms limit holds after a first piece arrives and nothing follows.
            f.p.clock.advance(899999);
            QCoreApplication::processEvents();
            QVERIFY(!task.isReady());
            f.p.clock.advance(1);
        }
        QCOMPARE(runTask(std::move(task)), UpdateResult(false, "下载失败，请检查网络后重试"));
        // No partial download is left behind.
        QVERIFY(QDir(f.tmp).entryList(QDir::Files).isEmpty());
        QVERIFY(f.p.launcher.started.isEmpty());
    }

    void unknownSizeGivesNoProgress() {
        InstallerFixture f;
        // A chunked reply carries no total length, so no fraction can be computed.
        f.svc.on("GET", "/a.zip", FakeReply::chunkedFile(kPackage, 4096));
        f.updaterLogsItsStart();
        QList<double> progress;
        // first is the success flag of the UpdateResult.
        QCOMPARE(f.attempt(f.offer("/a.zip", digestOf(kPackage)), &progress).first, true);
        QVERIFY(progress.isEmpty());
    }

    void updaterThatNeverStartsFails_data() {
        QTest::addColumn<bool>("launches");
        QTest::addColumn<bool>("logsOtherProcess");
        QTest::newRow("cannot be started") << false << false;
        QTest::newRow("started, never logs") << true << false;
        QTest::newRow("logs for another process") << true << true;
    }
    void updaterThatNeverStartsFails() {
        QFETCH(bool, launches);
        QFETCH(bool, logsOtherProcess);
        InstallerFixture f;
        f.svc.on("GET", "/a.zip", FakeReply::file(kPackage));
        // false makes the fake launcher report that the process could not be started.
        f.p.launcher.startResult = launches;
        if (logsOtherProcess) {
            f.p.launcher.onStart = [&f](const QString&, const QStringList&) {
                QFile log(QDir(f.tmp).filePath("lumavo_update.log"));
                QVERIFY(log.open(QIODevice::Append));
                // 42420 begins with this app's 4242; a prefix match must not count as this app's
                // updater starting.
                log.write("[2026-03-01 09:00:00] updater start; release=x zip=y ppid=42420\r\n");
            };
        }
        QCOMPARE(f.attempt(f.offer("/a.zip", digestOf(kPackage))), UpdateResult(false, "启动更新器失败"));
        // Unlike success, where the app exits 800 ms later, a failed start never ends the app.
        f.p.clock.advance(5000);
        QVERIFY(f.p.launcher.exits.isEmpty());

        // An updater that was started and is given up on finds its cancel file, whenever it gets going,
        // and installs nothing; a retry has a cancel file of its own, which the first one does not stop.
        const QStringList cancels = QDir(f.tmp).entryList({"*.cancel"}, QDir::Files);
        if (!launches) {
            QVERIFY(cancels.isEmpty());
            return;
        }
        QCOMPARE(f.p.launcher.started.size(), 1);
        // Argument 8 is the cancel file of the first, abandoned attempt.
        const QString first = f.p.launcher.started[0].second.value(8);
        QCOMPARE(cancels, QStringList({QFileInfo(first).fileName()}));
        // Its cancel file was written, so the updater is left running, not ended.
        QVERIFY(f.p.launcher.ended.isEmpty());
        f.updaterLogsItsStart();
        QCOMPARE(f.attempt(f.offer("/a.zip", digestOf(kPackage))).first, true);
        const QString second = f.p.launcher.started.value(1).second.value(8);
        QVERIFY(!second.isEmpty() && second != first);
        // The first attempt's cancel file stays; the second attempt succeeded and wrote none.
        QVERIFY(QFileInfo::exists(first));
        QVERIFY(!QFileInfo::exists(second));
    }

    // An updater given up on whose cancel file cannot be written would install whenever it got going:
    // it is ended instead.
    void updaterWithoutACancelFileIsEnded() {
        InstallerFixture f;
        f.svc.on("GET", "/a.zip", FakeReply::file(kPackage));
        // A folder where the cancel file should go: the file cannot be written.
        f.p.launcher.onStart = [](const QString&, const QStringList& args) {
            // A directory at the cancel path makes writing the file fail.
            QVERIFY(QDir().mkpath(args.value(8)));
        };
        // The failure to write the cancel file is expected as a debug message.
        QTest::ignoreMessage(QtDebugMsg,
                             QRegularExpression("^the updater's cancel file could not be written"));
        auto task = UpdateService::performUpdate(f.offer("/a.zip", digestOf(kPackage)), {});
        QVERIFY(TestPlatform::spinUntil([&] { return !f.p.launcher.started.isEmpty(); }));
        // Past the wait for the updater's first line, without the real-time pace of attempt().
        for (int i = 0; i < 100 && !task.isReady(); ++i) {
            f.p.clock.advance(250);
            QCoreApplication::processEvents();
        }
        QCOMPARE(runTask(std::move(task)), UpdateResult(false, "启动更新器失败"));
        QCOMPARE(f.p.launcher.started.size(), 1);
        // The launcher recorded one end, with value 5000.
        QCOMPARE(f.p.launcher.ended, QList<qint64>({5000}));
        f.p.clock.advance(5000);
        QVERIFY(f.p.launcher.exits.isEmpty());
    }

    void unwritableInstallFolderFails() {
        InstallerFixture f;
        f.svc.on("GET", "/a.zip", FakeReply::file(kPackage));
        // The folder does not exist, so the script cannot be written and nothing is launched.
        f.p.launcher.exePath = QDir(f.install).filePath("missing/folder/lumavo.exe");
        QCOMPARE(f.attempt(f.offer("/a.zip", digestOf(kPackage))), UpdateResult(false, "启动更新器失败"));
        QVERIFY(f.p.launcher.started.isEmpty());
    }

    void scriptIsFixedAsciiText() {
        const QString s = UpdaterScript::text();
        // Every character must be below 0x80.
        for (QChar c : s)
            QVERIFY2(c.unicode() < 0x80, "the script is ASCII");
        // The parameter order matches the launch arguments after the script path: release, zip,
        // ppid, logPath, cancel.
        QVERIFY(s.startsWith("param(\n    [string]$release,\n    [string]$zip,\n    [string]$ppid,\n"
                             "    [string]$logPath,\n    [string]$cancel\n)"));
        // The log goes where the app reads it; the system's TEMP only when no path came.
        QVERIFY(s.contains("if ($logPath) { $log = $logPath } else { $log = Join-Path $env:TEMP"));
        // A cancel file stops the script before its start line and again after the wait, before anything
        // is extracted; it then ends at once, so the running app is not started a second time either.
        const qsizetype check = s.indexOf("if ($cancel -and (Test-Path -LiteralPath $cancel)) {");
        // The cancel block ends at the first closing of both braces after it.
        const qsizetype checkEnd = s.indexOf("\n    }\n}\n", check);
        QVERIFY(check > 0 && checkEnd > check);
        const QString cancelled = s.mid(check, checkEnd - check);
        QVERIFY(cancelled.contains("nothing installed"));
        QVERIFY(cancelled.contains("exit 0"));
        const qsizetype early = s.indexOf("\nStop-IfCancelled 'before the start'\n");
        const qsizetype startLine = s.indexOf("Write-Log \"updater start;");
        const qsizetype wait = s.indexOf("WaitForExit(60000)");
        const qsizetype late = s.indexOf("\nStop-IfCancelled 'while waiting'\n");
        const qsizetype extract = s.indexOf("Expand-Archive");
        // Order in the text: the cancel check defined, the early check, the start line, the wait,
        // the late check, then extraction.
        QVERIFY(check < early && early < startLine && startLine < wait && wait < late && late < extract);
        QCOMPARE(s.count("Expand-Archive"), 1);
        QCOMPARE(s.count("Stop-IfCancelled '"), 2);
        QVERIFY(s.contains(
            "Expand-Archive -LiteralPath $zip -DestinationPath $release -Force -ErrorAction Stop"));
        QVERIFY(s.contains("Remove-Item -LiteralPath $zip"));
        QVERIFY(s.contains("\"updater start; release=$release zip=$zip ppid=$ppid\""));
        QVERIFY(s.contains("\"waiting for main process $ppid to exit...\""));
        QVERIFY(s.contains("WaitForExit(60000)"));
        // The test asserts only the presence of this text.
        QVERIFY(s.contains("$ppid -ne '0'"));
        QVERIFY(s.contains("\"extract attempt $i failed: $err\""));
        QVERIFY(s.contains("\"EXTRACT FAILED after retries: $err\""));
        QVERIFY(s.contains("'lumavo_update.log'"));
        QVERIFY(s.contains("'_update_failed.txt'"));
        QVERIFY(s.contains("'lumavo.exe') -WorkingDirectory $release"));
        // $PID is PowerShell's own and read-only.
        QVERIFY(!s.contains(QRegularExpression("\\$pid\\b", QRegularExpression::CaseInsensitiveOption)));
    }

    void logStartLine_data() {
        QTest::addColumn<QString>("log");
        QTest::addColumn<bool>("started");
        QTest::newRow("ours")
            << "[2026-03-01 09:00:00] updater start; release=C:\\a zip=C:\\b.zip ppid=4242\r\n"
            << true;
        // 42421 is not 4242: the process id must match whole.
        QTest::newRow("another pid") << "[t] updater start; release=a zip=b ppid=42421\n" << false;
        // Only the updater's start line counts, not other lines naming the same process id.
        QTest::newRow("other lines only") << "[t] extract OK; restarting ppid=4242\n" << false;
        QTest::newRow("empty") << "" << false;
    }
    void logStartLine() {
        QFETCH(QString, log);
        QFETCH(bool, started);
        QCOMPARE(UpdaterScript::logShowsStart(log, 4242), started);
    }

    void twoHundredMegabytesStreamToDisk() {
        InstallerFixture f;
        // 200,000,000 bytes, generated rather than held in memory.
        constexpr qint64 kSize = 200LL * 1000 * 1000;
        f.svc.on("GET", "/big.zip", FakeReply::generated(kSize));
        QCryptographicHash hash(QCryptographicHash::Sha256);
        // The expected digest is built in 1 MiB slices. After 190 full slices (199,229,440 bytes)
        // the last one is 770,560 bytes.
        for (qint64 at = 0; at < kSize; at += 1 << 20)
            hash.addData(FakeService::generatedBytes(at, std::min<qint64>(1 << 20, kSize - at)));
        // No progress callback; runTask waits up to 300,000 ms for this large download.
        const auto package = runTask(UpdateService::downloadFile(f.svc.origin() + "/big.zip", {}), 300000);
        QVERIFY(package);
        QCOMPARE(QFileInfo(package->path).size(), kSize);
        // The digest comes with the download, taken as the bytes went to disk.
        const QString expected = QString::fromLatin1(hash.result().toHex());
        QCOMPARE(package->sha256, expected);
        QVERIFY(runTask(UpdateService::verifySha256(package->path, expected)));
        // The file lives in the redirected temporary folder; it is removed so the large file does
        // not stay on disk.
        QFile::remove(package->path);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc include that follows supplies
// the meta-object code for this Q_OBJECT class.
QTEST_GUILESS_MAIN(TestUpdateInstaller)
#include "tst_update_installer.moc"
