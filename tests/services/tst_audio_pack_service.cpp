/*
 * Tests the audio pack service from manifest to playback. Each case builds a Fixture that writes a
 * one-lesson manifest into the course files, starts a fake HTTP service serving every part at
 * /media/<n>.mp3, and loads the manifest into the AudioPackService singleton before anything else
 * runs. The cases then drive downloads, stops, joins and play/pause, and check the files under
 * documents/audio, the done lists in preferences, request counts and headers, and the debug log. A
 * case that expects a failure registers the exact log line with QTest::ignoreMessage before the
 * call, so a missing or different line fails the test.
 */
#include "core/json.h"
#include "platform/preferences_store.h"
#include "services/audio_pack_join.h"
#include "services/audio_pack_service.h"
#include "support/course_files.h"
#include "support/test_platform.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>
#include <memory>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// Lesson key used by most cases; its '#' turns into '_' in file names, giving the default parts
// stem stage_01_1.1.
const QString kKey = u"stage_01#1.1"_s;

// Builds `size` bytes of the letter 'a'+i with 0xFF as the first byte, e.g. partBytes(1, 3) gives
// FF 'b' 'b'; size must be at least 1 for b[0] to exist.
QByteArray partBytes(int i, int size) {
    QByteArray b(size, char('a' + i));
    b[0] = char(0xFF); // tells parts apart from a shifted join
    return b;
}

// One part as the fake service serves it: `lamp` puts it in the lamp recording, and `listed` lets
// the manifest claim a size other than the body's.
struct Part {
    QByteArray body;
    bool lamp = false;
    qint64 listed = -1; // -1: the body's size
};

// A manifest of one page whose parts the fake service holds under /media/<n>.mp3.
QByteArray manifestOf(const QString& key, const QList<Part>& parts, qint64 bytes = -1,
                      qint64 lampBytes = -1) {
    Json segments = Json::array();
    qint64 sum = 0, lampSum = 0, lampCount = 0;
    for (int i = 0; i < parts.size(); ++i) {
        // A listed size of 0 is kept as 0, which is how a part is given no usable size.
        const qint64 listed = parts[i].listed >= 0 ? parts[i].listed : parts[i].body.size();
        segments.push_back(
            {{"url", toStd(u"media/%1.mp3"_s.arg(i + 1))}, {"bytes", listed}, {"lamp", parts[i].lamp}});
        // Totals add the real body sizes, not the listed ones, so overriding `listed` alone leaves
        // the entry's bytes correct; e.g. bodies 3000, 2000 lamp and 1000 lamp give bytes 6000,
        // lamp_bytes 3000 and lamp_segments 2.
        sum += parts[i].body.size();
        if (parts[i].lamp) {
            lampSum += parts[i].body.size();
            ++lampCount;
        }
    }
    // Passing bytes or lampBytes overrides the totals, so a test can list a size the parts cannot
    // add up to.
    Json entry = {{"key", toStd(key)},
                  {"bytes", bytes >= 0 ? bytes : sum},
                  {"segments", segments},
                  {"lamp_bytes", lampBytes >= 0 ? lampBytes : lampSum},
                  {"lamp_segments", lampCount}};
    return QByteArray::fromStdString(Json({{"lessons", Json::array({entry})}}).dump());
}

// Per-case setup; svc points into the platform that p owns, so it is valid only while p lives.
struct Fixture {
    // The platform reads course files through a pointer, and a later edit to them is seen on
    // reload; declared first, this member is destroyed after p.
    CourseFiles files;
    std::unique_ptr<TestPlatform> p;
    FakeService* svc = nullptr;
    QList<Part> parts;

    explicit Fixture(QList<Part> ps, const QString& key = kKey, qint64 bytes = -1, qint64 lampBytes = -1)
        : parts(std::move(ps)) {
        // The manifest must be in place before the platform and service are built, since
        // loadManifest reads it at the end of the constructor.
        files.files[AudioPackService::kManifestPath] = manifestOf(key, parts, bytes, lampBytes);
        TestPlatform::Options o;
        o.assets = &files;
        p = std::make_unique<TestPlatform>(o);
        svc = &p->startService();
        // These routes answer every request; tests layer once() replies on top to change only the
        // first request to a part.
        for (int i = 0; i < parts.size(); ++i)
            svc->on("GET", u"/media/%1.mp3"_s.arg(i + 1), FakeReply::file(parts[i].body));
        // Run to completion here, so entry() in a test already sees the loaded lesson.
        runTask(service().loadManifest());
    }
    AudioPackService& service() { return AudioPackService::instance(); }
    // Gives a default RecordingEntry when the manifest failed to load.
    RecordingEntry entry() const { return AudioPackService::instance().lessons().value(0); }
    QString audioDir() const { return p->dir.filePath(u"documents/audio"_s); }
    QString partsDir(const QString& stem = u"stage_01_1.1"_s) const {
        return QDir(audioDir()).filePath(stem);
    }
    // Expected recording bytes: all bodies in order for full, only lamp bodies for lamp, e.g.
    // 2000+1000 bytes in theLampRecordingJoinsOnlyItsParts.
    QByteArray joined(AudioDownloadMode mode = AudioDownloadMode::full) const {
        QByteArray all;
        for (const Part& part : parts)
            if (mode == AudioDownloadMode::full || part.lamp)
                all += part.body;
        return all;
    }
    // `part` is the 1-based number used in the URL, not the 0-based index of `parts`.
    int gets(int part) const { return svc->count(u"/media/%1.mp3"_s.arg(part)); }
    std::optional<QString> download(AudioDownloadMode mode = AudioDownloadMode::full) {
        return runTask(service().download(entry(), mode));
    }
    // Runs a download whose part waits on the fake clock to its end, moving the clock on meanwhile.
    std::optional<QString> downloadMovingClock(AudioDownloadMode mode, int stepMs) {
        auto task = service().download(entry(), mode);
        // At most 400 rounds, each spinning the event loop up to 50 ms and then moving the fake
        // clock by stepMs, so time limits fire on the fake clock rather than on wall time.
        for (int i = 0; i < 400 && !task.isReady(); ++i) {
            TestPlatform::spinUntil([&] { return task.isReady(); }, 50);
            if (!task.isReady())
                p->clock.advance(stepMs);
        }
        return runTask(std::move(task));
    }
};

// An empty result for a missing file makes the byte comparisons fail instead of crashing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Builds the exact failure line from key, mode name and cause, as passed to ignoreMessage.
QString failureLog(const QString& key, const QString& mode, const QString& cause) {
    return u"录音下载失败("_s + key + u"/AudioDownloadMode."_s + mode + u")："_s + cause;
}

} // namespace

class TestAudioPackService : public QObject {
    Q_OBJECT
private slots:
    // Three parts with an odd final size, the middle one lamp; only the full recording is joined.
    void downloadJoinsThePartsByteForByte() {
        Fixture f({{partBytes(0, 70000)}, {partBytes(1, 50000), true}, {partBytes(2, 90001)}});
        QList<double> progress;
        // Records progress on every change signal to check that it never leaves 0..1.
        connect(&f.service(), &AudioPackService::changed, this, [&] { progress << f.service().progress(); });
        const std::optional<QString> path = f.download();
        QVERIFY(path);
        QCOMPARE(*path, QDir(f.audioDir()).filePath(u"stage_01_1.1.mp3"_s));
        QCOMPARE(readAll(*path), f.joined());
        // The parts folder is removed once the join succeeds.
        QVERIFY(!QFileInfo::exists(f.partsDir()));
        QVERIFY(f.service().isDone(kKey, AudioDownloadMode::full));
        QVERIFY(!f.service().isDone(kKey, AudioDownloadMode::lamp));
        QCOMPARE(f.p->prefs().getStringList(AudioPackService::kDoneFullKey), QStringList{kKey});
        QCOMPARE(f.service().progress(), 1.0);
        QVERIFY(!f.service().downloadingKey());
        QVERIFY(!f.service().downloadOf(kKey));
        for (double v : progress)
            QVERIFY2(v >= 0 && v <= 1, qPrintable(QString::number(v)));
        // Audio downloads carry no login.
        for (const RecordedRequest& r : f.svc->requests())
            QVERIFY(!r.hasHeader("Authorization"));

        // Done: asked again, the path comes at once.
        f.svc->clearRequests();
        QCOMPARE(f.download(), path);
        // A finished recording is answered from disk without contacting the service.
        QCOMPARE(f.svc->requests().size(), 0);
    }

    void theLampRecordingJoinsOnlyItsParts() {
        Fixture f({{partBytes(0, 3000)}, {partBytes(1, 2000), true}, {partBytes(2, 1000), true}});
        const std::optional<QString> path = f.download(AudioDownloadMode::lamp);
        QVERIFY(path);
        QVERIFY(path->endsWith(u"stage_01_1.1_lamp.mp3"_s));
        QCOMPARE(readAll(*path), f.joined(AudioDownloadMode::lamp));
        // Part 1 is not lamp, so a lamp download never requests it.
        QCOMPARE(f.gets(1), 0);
        QCOMPARE(f.p->prefs().getStringList(AudioPackService::kDoneLampKey), QStringList{kKey});
    }

    void aFailedPartKeepsTheOnesBeforeForTheNextTry() {
        Fixture f({{partBytes(0, 4000)}, {partBytes(1, 5000)}, {partBytes(2, 6000)}, {partBytes(3, 100)}});
        // Only the first request for part 3 gets the 404; the retry receives the real body.
        f.svc->once("GET", u"/media/3.mp3"_s, FakeReply::text(404, "missing"));
        // The cause names the failing part by its 1-based number.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(failureLog(kKey, u"full"_s, u"第3段 HTTP 404"_s)));
        QVERIFY(!f.download());
        // Kept parts are stored under 0-based, zero-padded names, so 000 and 001 are parts 1 and
        // 2.
        QVERIFY(QFileInfo::exists(QDir(f.partsDir()).filePath(u"000.mp3"_s)));
        QVERIFY(QFileInfo::exists(QDir(f.partsDir()).filePath(u"001.mp3"_s)));
        QVERIFY(!f.service().isDone(kKey, AudioDownloadMode::full));
        QVERIFY(!f.service().downloadingKey());
        QVERIFY(!f.service().downloadOf(kKey));
        QVERIFY(f.service().progress() > 0 && f.service().progress() < 1); // kept

        const std::optional<QString> path = f.download();
        QVERIFY(path);
        QCOMPARE(readAll(*path), f.joined());
        // The retry reuses parts 1 and 2 from disk; only part 3 is fetched again, giving counts 1,
        // 1, 2, 1.
        QCOMPARE(f.gets(1), 1);
        QCOMPARE(f.gets(2), 1);
        QCOMPARE(f.gets(3), 2);
        QCOMPARE(f.gets(4), 1);
    }

    void aBodyCutOffGoesOnFromWhereItStopped() {
        Fixture f({{partBytes(0, 3000)}, {partBytes(1, 200000)}});
        // The first reply ends after 70000 of 200000 bytes; later replies honour Range requests.
        f.svc->once("GET", u"/media/2.mp3"_s, FakeReply::cutOffFile(f.parts[1].body, 70000));
        f.svc->on("GET", u"/media/2.mp3"_s, FakeReply::file(f.parts[1].body).ranged());
        QTest::ignoreMessage(
            QtDebugMsg,
            QRegularExpression(u"^录音下载失败\\(stage_01#1.1/AudioDownloadMode.full\\)：第2段"_s));
        QVERIFY(!f.download());
        QVERIFY(!f.service().isDone(kKey, AudioDownloadMode::full));

        const std::optional<QString> path = f.download();
        QVERIFY(path);
        QCOMPARE(readAll(*path), f.joined());
        const QList<RecordedRequest> second = f.svc->requestsTo(u"/media/2.mp3"_s);
        QCOMPARE(second.size(), 2);
        // The second request carries a Range header, so the retry resumes from the bytes kept on
        // disk.
        QVERIFY(second[1].header("Range").startsWith("bytes="));
        QCOMPARE(f.gets(1), 1);
    }

    // Two timeouts: one when no headers ever arrive, one when headers arrive and the body then
    // goes quiet.
    void aSilentPartEndsOnTheClock_data() {
        QTest::addColumn<bool>("headersSent");
        QTest::addColumn<int>("limitMs");
        QTest::newRow("no headers") << false << int(AudioPackService::kConnectLimit.count());
        QTest::newRow("headers, then silence") << true << int(AudioPackService::kSilenceLimit.count());
    }
    void aSilentPartEndsOnTheClock() {
        QFETCH(bool, headersSent);
        QFETCH(int, limitMs);
        Fixture f({{partBytes(0, 1000)}, {partBytes(1, 1000)}});
        // With headers sent, a slow file is used; otherwise the reply stalls before any response.
        f.svc->once("GET", u"/media/2.mp3"_s,
                    headersSent ? FakeReply::slowFile(f.parts[1].body, 100) : FakeReply::stall());
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^录音下载失败.*第2段"_s));
        const qint64 before = f.p->clock.monotonicMs();
        QVERIFY(!f.downloadMovingClock(AudioDownloadMode::full, 1000));
        const qint64 waited = f.p->clock.monotonicMs() - before;
        // The window allows for the fake clock moving in 1000 ms steps, so the failure may be
        // noticed up to two seconds past the limit.
        QVERIFY2(waited >= limitMs && waited <= limitMs + 2000, qPrintable(QString::number(waited)));
        QVERIFY(!f.service().downloadOf(kKey));
    }

    // A stopped download ends without a recording and keeps what it fetched; the next one goes on.
    void aStoppedDownloadKeepsItsPartsForTheNextOne() {
        // Part 2 is large and sent in 100000-byte pieces, so the download can be stopped mid-part.
        Fixture f({{partBytes(0, 1000)}, {partBytes(1, 300000)}, {partBytes(2, 500)}});
        f.svc->once("GET", u"/media/2.mp3"_s, FakeReply::slowFile(f.parts[1].body, 100000));
        f.svc->on("GET", u"/media/2.mp3"_s, FakeReply::file(f.parts[1].body).ranged());
        // Stopping with no download running must not leave a stopped mark.
        f.service().stopDownload(kKey); // nothing running: nothing to stop
        QVERIFY(!f.service().wasStopped(kKey));
        auto first = f.service().download(f.entry(), AudioDownloadMode::full);
        // Waits until the fake service is holding the reply for part 2.
        QVERIFY(TestPlatform::spinUntil([&] { return f.svc->heldCount() == 1; }));
        f.svc->sendPieces(1);
        // The second part has begun to arrive.
        QVERIFY(TestPlatform::spinUntil(
            [&] { return f.service().downloadOf(kKey)->progress > 1001.0 / 301500; }));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(failureLog(kKey, u"full"_s, u"已停止"_s)));
        f.service().stopDownload(kKey);
        QCOMPARE(runTask(std::move(first)), std::nullopt);
        QVERIFY(f.service().wasStopped(kKey));
        QVERIFY(!f.service().downloadOf(kKey));
        QVERIFY(!f.service().isDone(kKey, AudioDownloadMode::full));
        QVERIFY(QFileInfo::exists(QDir(f.partsDir()).filePath(u"000.mp3"_s)));
        // Part 3 is never requested after the stop.
        QCOMPARE(f.gets(3), 0);

        const std::optional<QString> path = f.download();
        QVERIFY(path);
        QCOMPARE(readAll(*path), f.joined());
        // Starting a new download clears the stopped mark.
        QVERIFY(!f.service().wasStopped(kKey));
        QCOMPARE(f.gets(1), 1);
        const QList<RecordedRequest> second = f.svc->requestsTo(u"/media/2.mp3"_s);
        QCOMPARE(second.size(), 2);
        QVERIFY(second[1].header("Range").startsWith("bytes="));
        // The resume asks for a range past zero, so the bytes kept from the stopped run are not
        // fetched again.
        QVERIFY(second[1].header("Range") != "bytes=0-");
    }

    // The join never finishes on the turn it starts: the caller resumes later, from the event loop.
    void theJoinRunsAside() {
        QTemporaryDir dir;
        QStringList parts;
        QByteArray all;
        // Parts of 1000, 1001 and 1002 bytes, 3003 in all, each starting with 0xFF.
        for (int i = 0; i < 3; ++i) {
            parts << dir.filePath(u"%1.mp3"_s.arg(i));
            QFile part(parts.last());
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write(partBytes(i, 1000 + i));
            all += partBytes(i, 1000 + i);
        }
        QThreadPool pool;
        QObject context;
        const QString target = dir.filePath(u"joined.mp3"_s);
        // Resolves to no value on success and to an error text otherwise.
        auto joined = AudioPackJoin::joinAside(&pool, &context, parts, target, all.size());
        QVERIFY(!joined.isReady());
        QCOMPARE(runTask(std::move(joined)), std::nullopt);
        QCOMPARE(readAll(target), all);
        // Expects 3004 bytes against 3003 on disk, so the join must fail with the size-mismatch
        // text.
        auto wrongSize = AudioPackJoin::joinAside(&pool, &context, parts, target, all.size() + 1);
        QVERIFY(!wrongSize.isReady());
        QCOMPARE(runTask(std::move(wrongSize)), u"合并字节数不符"_s);
        QCOMPARE(readAll(target), all); // the earlier file stays whole
    }

    void aPartOfTheWrongSizeNeverCountsAsComplete() {
        // Listed as 1001 bytes while the body has 1000.
        Fixture f({{partBytes(0, 1000), false, 1001}});
        QTest::ignoreMessage(QtDebugMsg, qPrintable(failureLog(kKey, u"full"_s, u"第1段字节数不符"_s)));
        QVERIFY(!f.download());
        // The mismatched part is not kept, so a later try cannot treat it as complete.
        QCOMPARE(QDir(f.partsDir()).entryList(QDir::Files), QStringList());
        QVERIFY(!QFileInfo::exists(QDir(f.audioDir()).filePath(u"stage_01_1.1.mp3"_s)));
    }

    void aJoinOfTheWrongSizeFails() {
        // The manifest's lamp size is one byte more than its parts hold.
        Fixture f({{partBytes(0, 1000), true}, {partBytes(1, 1000), true}}, kKey, -1, 2001);
        QTest::ignoreMessage(QtDebugMsg, qPrintable(failureLog(kKey, u"lamp"_s, u"合并字节数不符"_s)));
        QVERIFY(!f.download(AudioDownloadMode::lamp));
        QVERIFY(!f.service().isDone(kKey, AudioDownloadMode::lamp));
        QVERIFY(!QFileInfo::exists(QDir(f.audioDir()).filePath(u"stage_01_1.1_lamp.mp3"_s)));
        // No lamp download ever finished, so the done key is absent altogether, not an empty list.
        QCOMPARE(f.p->prefs().getStringList(AudioPackService::kDoneLampKey), std::nullopt);
        // The parts stay; the next try joins them again without fetching.
        QCOMPARE(QDir(f.partsDir(u"stage_01_1.1_lamp"_s)).entryList(QDir::Files).size(), 2);
    }

    void aPartWithoutASizeIsAlwaysFetched() {
        // Part 1 is listed with size 0 and the lesson with total 0, so neither can be checked
        // against the manifest.
        Fixture f({{partBytes(0, 1000), false, 0}, {partBytes(1, 500)}}, kKey, 0);
        QDir().mkpath(f.partsDir());
        // Places correct copies of both parts on disk beforehand; the "00%1" name only works for
        // fewer than ten parts.
        for (int i = 0; i < 2; ++i) {
            QFile part(QDir(f.partsDir()).filePath(u"00%1.mp3"_s.arg(i)));
            QVERIFY(part.open(QIODevice::WriteOnly));
            part.write(f.parts[i].body);
        }
        const std::optional<QString> path = f.download();
        QVERIFY(path);
        // Part 1, with no size to check, is fetched anyway, while part 2 is reused from disk.
        QCOMPARE(f.gets(1), 1);
        QCOMPARE(f.gets(2), 0);
        QCOMPARE(readAll(*path), f.joined());
    }

    void aDeletedRecordingCanBeDownloadedAgain() {
        Fixture f({{partBytes(0, 1000)}});
        const std::optional<QString> path = f.download();
        QVERIFY(path);
        QVERIFY(QFile::remove(*path));
        // After the file is deleted, localPath finds nothing and drops the key from the done list,
        // leaving an empty list.
        QCOMPARE(runTask(f.service().localPath(kKey, AudioDownloadMode::full)), std::nullopt);
        QVERIFY(!f.service().isDone(kKey, AudioDownloadMode::full));
        QCOMPARE(f.p->prefs().getStringList(AudioPackService::kDoneFullKey), QStringList());
        QCOMPARE(f.download(), path);
        // The second download fetches the part again instead of trusting the done list.
        QCOMPARE(f.gets(1), 2);
    }

    void aSecondDownloadOfTheSameRecordingIsRefused() {
        Fixture f({{partBytes(0, 1000), true}, {partBytes(1, 4000)}});
        // Part 2 is sent in 1000-byte pieces held by the fake service, keeping the first download
        // running.
        f.svc->once("GET", u"/media/2.mp3"_s, FakeReply::slowFile(f.parts[1].body, 1000));
        auto first = f.service().download(f.entry(), AudioDownloadMode::full);
        QVERIFY(TestPlatform::spinUntil([&] { return f.p->service().heldCount() == 1; }));
        QTest::ignoreMessage(QtDebugMsg, qPrintable(failureLog(kKey, u"full"_s, u"这份录音正在下载"_s)));
        // Refused with a log line and without fetching part 1 again.
        QCOMPARE(f.download(AudioDownloadMode::full), std::nullopt);
        QCOMPARE(f.gets(1), 1);
        // The other mode of the same page may run beside it, each with its own progress.
        QVERIFY(f.download(AudioDownloadMode::lamp));
        const std::optional<AudioPackService::Download> running = f.service().downloadOf(kKey);
        QVERIFY(running);
        QCOMPARE(running->mode, AudioDownloadMode::full);
        // Four 1000-byte pieces release all 4000 bytes of part 2.
        f.svc->sendPieces(4);
        QVERIFY(runTask(std::move(first)));
        QVERIFY(f.service().isDone(kKey, AudioDownloadMode::full));
    }

    void hostileKeysNeverLeaveTheAudioFolder_data() {
        QTest::addColumn<QString>("key");
        // Expected file stem; an empty stem means the key must be refused.
        QTest::addColumn<QString>("stem"); // empty: refused
        QTest::newRow("empty") << u""_s << QString();
        QTest::newRow("dot") << u"."_s << QString();
        QTest::newRow("dot dot") << u".."_s << QString();
        // '/' and '\' become '_' while dots stay, so a key like ../../x becomes one flat name; a
        // bare '.' or '..' key is refused.
        QTest::newRow("up and over") << u"../../x"_s << u".._.._x"_s;
        QTest::newRow("absolute") << u"/etc/passwd"_s << u"_etc_passwd"_s;
        QTest::newRow("backslash") << u"..\\x"_s << u".._x"_s;
        QTest::newRow("chinese kept") << u"stage_02#引言"_s << u"stage_02_引言"_s;
    }
    void hostileKeysNeverLeaveTheAudioFolder() {
        QFETCH(QString, key);
        QFETCH(QString, stem);
        Fixture f({{partBytes(0, 1000)}}, key);
        // A refused key fails before any request is made.
        if (stem.isEmpty()) {
            QTest::ignoreMessage(QtDebugMsg,
                                 qPrintable(failureLog(key, u"full"_s, u"录音键不能用作文件名"_s)));
            QCOMPARE(f.download(), std::nullopt);
            QCOMPARE(f.svc->requests().size(), 0);
            return;
        }
        const std::optional<QString> path = f.download();
        QVERIFY(path);
        // The recording lands directly in the audio folder and nowhere above or below it.
        QCOMPARE(QFileInfo(*path).absolutePath(), QFileInfo(f.audioDir()).absoluteFilePath());
        QCOMPARE(QFileInfo(*path).fileName(), stem + u".mp3"_s);
    }

    void noOriginFailsEveryPart() {
        CourseFiles files;
        files.files[AudioPackService::kManifestPath] = manifestOf(kKey, {{partBytes(0, 10)}});
        TestPlatform::Options o;
        o.assets = &files;
        // No fake service is started, so every part lacks a service address and the first one
        // fails.
        TestPlatform p(o);
        AudioPackService& s = AudioPackService::instance();
        runTask(s.loadManifest());
        QTest::ignoreMessage(QtDebugMsg, qPrintable(failureLog(kKey, u"full"_s, u"第1段没有服务地址"_s)));
        QCOMPARE(runTask(s.download(s.lessons().value(0), AudioDownloadMode::full)), std::nullopt);
    }

    void aBrokenManifestLoadsNothingAndIsTriedAgain() {
        CourseFiles files;
        // "bytes" is a string rather than a number, so the whole manifest is rejected.
        files.files[AudioPackService::kManifestPath] = R"({"lessons":[{"key":"a","bytes":"12"}]})";
        TestPlatform::Options o;
        o.assets = &files;
        TestPlatform p(o);
        AudioPackService& s = AudioPackService::instance();
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^录音清单加载失败："_s));
        runTask(s.loadManifest());
        QVERIFY(!s.loaded());
        QVERIFY(s.lessons().isEmpty());
        // The platform reads the edited files on the next load.
        files.files[AudioPackService::kManifestPath] = manifestOf(u"a#b"_s, {{partBytes(0, 10)}});
        runTask(s.loadManifest());
        QVERIFY(s.loaded());
        // entryFor finds a key from its two halves, here a#b from "a" and "b".
        QVERIFY(s.entryFor(u"a"_s, u"b"_s));
        QVERIFY(!s.entryFor(u"a"_s, u"c"_s));
    }

    void playPausePlaysPausesAndResumes() {
        Fixture f({{partBytes(0, 1000), true}, {partBytes(1, 1000)}});
        AudioPackService& s = f.service();
        QVERIFY(f.download(AudioDownloadMode::full));
        QVERIFY(f.download(AudioDownloadMode::lamp));
        // The player is created lazily; downloads and stopAll do not create one.
        QCOMPARE(f.p->audio.created, 0); // made on first play
        runTask(s.stopAll());
        QCOMPARE(f.p->audio.created, 0);

        runTask(s.playPause(f.entry(), AudioDownloadMode::full));
        FakeAudioPlayer* player = f.p->audio.player();
        QVERIFY(player);
        QCOMPARE(player->played, QStringList{QDir(f.audioDir()).filePath(u"stage_01_1.1.mp3"_s)});
        QVERIFY(s.isPlaying());
        QCOMPARE(s.playingKey(), kKey);
        player->reportDuration(90000);
        player->reportPosition(30000);
        QCOMPARE(s.duration(), 90000);
        QCOMPARE(s.position(), 30000);

        // Play/pause on the loaded recording toggles pause without loading the file again.
        runTask(s.playPause(f.entry(), AudioDownloadMode::full));
        QCOMPARE(player->state(), AudioPlayer::State::Paused);
        runTask(s.playPause(f.entry(), AudioDownloadMode::full));
        QCOMPARE(player->state(), AudioPlayer::State::Playing);
        QCOMPARE(player->played.size(), 1);

        // The other mode starts from zero.
        runTask(s.playPause(f.entry(), AudioDownloadMode::lamp));
        QCOMPARE(player->played.size(), 2);
        QVERIFY(player->played[1].endsWith(u"_lamp.mp3"_s));
        QCOMPARE(s.position(), 0);
        QCOMPARE(s.duration(), 0);
        QCOMPARE(s.playingMode(), AudioDownloadMode::lamp);

        player->reportDuration(40000);
        player->reportPosition(39000);
        player->finish();
        // On finish, the position jumps to the reported duration even though the last reported
        // position was 39000.
        QCOMPARE(s.position(), 40000);
        QVERIFY(!s.playingKey());
        QVERIFY(!s.isPlaying());

        // A file the player cannot play leaves nothing loaded, so the bar offers play again.
        runTask(s.playPause(f.entry(), AudioDownloadMode::full));
        QTest::ignoreMessage(QtDebugMsg, "录音播放失败：bad file");
        // A playback failure clears both the playing and the loaded key.
        player->fail(u"bad file"_s);
        QVERIFY(!s.playingKey());
        QVERIFY(!s.loadedKey());

        runTask(s.playPause(f.entry(), AudioDownloadMode::lamp));
        runTask(s.stopAll());
        QVERIFY(!s.playingKey());
        QCOMPARE(s.position(), 0);
        QCOMPARE(player->state(), AudioPlayer::State::Stopped);
        // The same player instance served every play in this case.
        QCOMPARE(f.p->audio.created, 1);
    }

    void aPartLongerThanListedStopsAtItsSize() {
        // Listed at 1,000 bytes, its body goes on as long as the service sends pieces.
        Fixture f({{partBytes(0, 1000)}, {partBytes(1, 700)}});
        // Part 1 is listed at 1000 bytes but its reply has a 1,000,000-byte body sent in 400-byte
        // pieces, released one at a time.
        FakeReply endless = FakeReply::chunkedFile(QByteArray(1'000'000, 'x'), 400);
        endless.held = true;
        f.svc->on("GET", u"/media/1.mp3"_s, endless);
        QTest::ignoreMessage(
            QtDebugMsg,
            QRegularExpression(u"^录音下载失败\\(stage_01#1.1/AudioDownloadMode.full\\)：第1段"_s));
        auto task = f.service().download(f.entry(), AudioDownloadMode::full);
        QVERIFY(TestPlatform::spinUntil([&] { return f.svc->heldCount() == 1; }));
        // With 400-byte pieces, the third piece brings the total to 1200 bytes, past the listed
        // 1000, so twenty pieces leave ample room for the download to fail.
        for (int piece = 0; piece < 20 && !task.isReady(); ++piece) {
            f.svc->sendPieces(1);
            TestPlatform::spinUntil([&] { return task.isReady(); }, 50);
        }
        QVERIFY2(task.isReady(), "the part went on past its listed size");
        QCOMPARE(runTask(std::move(task)), std::nullopt);
        // Nothing of the part stays, not even for a resume.
        QCOMPARE(QDir(f.partsDir()).entryList(QDir::Files), QStringList());
        QVERIFY(!f.service().isDone(kKey, AudioDownloadMode::full));
        // The download stops at part 1, so part 2 is never requested.
        QCOMPARE(f.gets(2), 0);
    }
};

// Runs the tests with a core application only, without a GUI.
QTEST_GUILESS_MAIN(TestAudioPackService)
#include "tst_audio_pack_service.moc"
