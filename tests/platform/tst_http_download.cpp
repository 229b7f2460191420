/*
 * Checks Platform::http().download: the body streams into target + ".part", which replaces the
 * target only when complete, alongside progress throttling, clock-driven limits, Range resume,
 * redirect rules, a byte limit and a SHA-256 of the finished file. start() launches the download
 * coroutine, which fills a shared Pending, so a test can feed pieces, move p.clock and look at the
 * part file while the call runs. finish() then spins the event loop until Pending is done. Tests
 * that time limits pair p.clock.advance with settle() so only work that is due fires.
 */
#include "platform/platform.h"
#include "support/test_platform.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace std::chrono_literals;

namespace {

// Shared between the running coroutine and the test; result is meaningful only once done is true.
struct Pending {
    bool done = false;
    DownloadResult result;
};

// pending is taken by value, so the coroutine frame holds its own reference and Pending outlives
// whichever side finishes last.
QCoro::Task<void> runInto(DownloadRequest request, std::shared_ptr<Pending> pending) {
    pending->result = co_await Platform::http().download(std::move(request));
    pending->done = true;
}

// The returned Task is dropped; the test follows the download only through Pending.
std::shared_ptr<Pending> start(DownloadRequest request) {
    auto pending = std::make_shared<Pending>();
    runInto(std::move(request), pending);
    return pending;
}

// Waits up to 20 s of real time; a download that never finishes aborts the run with qFatal instead
// of handing back an unset result.
DownloadResult finish(const std::shared_ptr<Pending>& pending) {
    if (!TestPlatform::spinUntil([&] { return pending->done; }, 20000))
        qFatal("download did not finish");
    return pending->result;
}

// Lets queued work run without moving the clock: what is due now happens, nothing else.
void settle() {
    // Twenty rounds of at most 5 ms each give timers and socket work a chance to run; since the
    // clock is not moved, a limit not yet reached cannot fire here.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A missing file reads as empty, so a comparison with expected content fails instead of erroring.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Truncate makes sure shorter content fully replaces any longer earlier file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// -1 for a missing file keeps "no file" apart from "empty file" in the size waits below.
qint64 sizeOf(const QString& path) {
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// A fixed seed makes the same size yield the same bytes in the test and in the fake.
QByteArray someBody(int size) {
    return FakeService::generatedBytes(12345, size);
}

QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// Each progress call is logged with the platform clock's time, so throttling can be checked
// against the clock the test moves.
struct ProgressLog {
    struct Call {
        qint64 atMs, received, total;
    };
    QList<Call> calls;
};

// The callback captures the shared log, so the log stays alive for as long as the request's
// callback does.
DownloadRequest requestFor(const QString& url, const QString& target,
                           std::shared_ptr<ProgressLog> log = nullptr) {
    DownloadRequest r;
    r.url = url;
    r.targetPath = target;
    if (log)
        r.onProgress = [log](qint64 received, qint64 total) {
            log->calls.append({Platform::clock().monotonicMs(), received, total});
        };
    return r;
}

} // namespace

class TestHttpDownload : public QObject {
    Q_OBJECT
private slots:
    void wholeFileArrives_data();
    void wholeFileArrives();
    void progressIsThrottledOnTheClock();
    void cancelMidwayRemovesThePart();
    void limitsRunOnTheClock_data();
    void limitsRunOnTheClock();
    void inactivityCountsFromTheLastByte();
    void cutOffBody_data();
    void cutOffBody();
    void resumeAsksForTheRest();
    void serverIgnoringRangeStartsOver();
    void unsatisfiableRange_data();
    void unsatisfiableRange();
    void errorStatusLeavesNoFile_data();
    void errorStatusLeavesNoFile();
    void unwritableTargetIsADiskFailure();
    void previousTargetStaysUntilTheNewOneIsComplete();
    void sameOriginRedirectsOnly();
    void badRequestsFailAtOnce_data();
    void badRequestsFailAtOnce();
    void byteLimit_data();
    void byteLimit();
    void digestOfTheFinishedFile_data();
    void digestOfTheFinishedFile();
};

// kind 0 serves a known length, kind 1 sends 7000-byte chunks with no length (progress total -1),
// and kind 2 has the fake generate several MB itself. The empty row checks a zero-byte download.
void TestHttpDownload::wholeFileArrives_data() {
    QTest::addColumn<int>("kind");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<qint64>("announced");
    QTest::newRow("announced length") << 0 << qint64(300'000) << qint64(300'000);
    QTest::newRow("chunked, length unknown") << 1 << qint64(100'000) << qint64(-1);
    QTest::newRow("generated, several MB") << 2 << qint64(5'000'000) << qint64(5'000'000);
    QTest::newRow("empty") << 0 << qint64(0) << qint64(0);
}

void TestHttpDownload::wholeFileArrives() {
    QFETCH(int, kind);
    QFETCH(qint64, size);
    QFETCH(qint64, announced);
    TestPlatform p;
    auto& svc = p.startService();
    // For generated replies the test holds no body; the expected bytes are rebuilt below with
    // generatedBytes(0, size).
    const QByteArray body = kind == 2 ? QByteArray() : someBody(int(size));
    svc.on("GET", "/f.bin",
           kind == 0   ? FakeReply::file(body)
           : kind == 1 ? FakeReply::chunkedFile(body, 7000)
                       : FakeReply::generated(size));
    const QString target = p.dir.filePath("f.bin");
    auto log = std::make_shared<ProgressLog>();

    const DownloadResult r = finish(start(requestFor(svc.origin() + "/f.bin", target, log)));
    QVERIFY2(r.ok(), qPrintable(r.errorText));
    QCOMPARE(r.status, 200);
    QCOMPARE(r.bytes, size);
    QVERIFY(!r.resumed);
    QCOMPARE(sizeOf(target), size);
    QVERIFY(readFile(target) == (kind == 2 ? FakeService::generatedBytes(0, size) : body));
    QVERIFY(!QFileInfo::exists(target + ".part"));
    // Every progress call reports the announced total, -1 when chunked, and never more bytes than
    // the file has.
    for (const auto& c : log->calls) {
        QCOMPARE(c.total, announced);
        QVERIFY(c.received <= size);
    }
    // An empty body may give no progress at all; any real body must give at least one report.
    if (size > 0)
        QVERIFY(!log->calls.isEmpty());
    const auto req = svc.requestsTo("/f.bin").value(0);
    // Accept-Encoding identity keeps the bytes on disk equal to the bytes served. A fresh download
    // sends no Range, and no Authorization because no token was set.
    QCOMPARE(req.header("Accept-Encoding"), QByteArray("identity"));
    QVERIFY(!req.hasHeader("Range"));
    QVERIFY(!req.hasHeader("Authorization"));
}

// 20 pieces of 1000 bytes, 30 ms of clock apart, span 19 × 30 = 570 ms. Reports must be at least
// 100 ms apart, so at most 1 + 570/100 = 6, and at least 5 are required.
void TestHttpDownload::progressIsThrottledOnTheClock() {
    TestPlatform p;
    auto& svc = p.startService();
    const QByteArray body = someBody(20 * 1000);
    svc.on("GET", "/slow.bin", FakeReply::slowFile(body, 1000));
    const QString target = p.dir.filePath("slow.bin");
    auto log = std::make_shared<ProgressLog>();
    const qint64 t0 = p.clock.monotonicMs();
    auto pending = start(requestFor(svc.origin() + "/slow.bin", target, log));
    // The fake holds the reply and releases only what sendPieces lets out, so each piece arrives
    // at a clock time the test picks.
    QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 1; }));
    // A piece every 30 ms of the clock: 20 pieces in 600 ms.
    for (int k = 1; k <= 20; ++k) {
        svc.sendPieces(1);
        QVERIFY(TestPlatform::spinUntil(
            [&] { return pending->done || sizeOf(target + ".part") == qint64(k) * 1000; }));
        // The clock is not moved after the last piece, so the elapsed time stays 570 ms.
        if (k < 20)
            p.clock.advance(30);
    }
    const DownloadResult r = finish(pending);
    QVERIFY2(r.ok(), qPrintable(r.errorText));
    QCOMPARE(readFile(target), body);

    QVERIFY(log->calls.size() >= 5);
    QVERIFY(log->calls.size() <= 1 + (p.clock.monotonicMs() - t0) / 100);
    for (int i = 0; i < log->calls.size(); ++i) {
        const auto& c = log->calls[i];
        QCOMPARE(c.total, qint64(body.size()));
        QVERIFY(c.received > 0 && c.received <= c.total);
        if (i > 0) {
            QVERIFY2(c.atMs - log->calls[i - 1].atMs >= 100, "two reports within 100 ms");
            QVERIFY(c.received > log->calls[i - 1].received);
        }
    }
}

// Cancelling after 1000 bytes must end as Cancelled, remove the part, create no target, and
// release the held connection at the fake.
void TestHttpDownload::cancelMidwayRemovesThePart() {
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("GET", "/slow.bin", FakeReply::slowFile(someBody(4000), 1000));
    const QString target = p.dir.filePath("slow.bin");
    DownloadRequest req = requestFor(svc.origin() + "/slow.bin", target);
    // The copied token is still tied to the request's: cancelling it here stops the request that
    // start() received by value.
    CancelToken token = req.cancel;
    auto pending = start(req);
    QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 1; }));
    svc.sendPieces(1);
    QVERIFY(TestPlatform::spinUntil([&] { return sizeOf(target + ".part") == 1000; }));

    token.cancel();
    const DownloadResult r = finish(pending);
    QCOMPARE(r.failure, DownloadResult::Failure::Cancelled);
    QVERIFY(!QFileInfo::exists(target + ".part"));
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 0; }));

    // A token cancelled before the start sends nothing.
    const int before = svc.count("/slow.bin");
    const DownloadResult again = finish(start(req));
    QCOMPARE(again.failure, DownloadResult::Failure::Cancelled);
    QCOMPARE(svc.count("/slow.bin"), before);
}

// which 0 stalls before headers and sets headersTimeout; which 1 streams slowly under totalTimeout
// alone.
void TestHttpDownload::limitsRunOnTheClock_data() {
    QTest::addColumn<int>("which"); // 0 headers, 1 total
    QTest::addColumn<int>("limitMs");
    QTest::newRow("headers, audio part") << 0 << 25'000;
    QTest::newRow("headers, update package") << 0 << 900'000;
    QTest::newRow("total, with the body trickling") << 1 << 60'000;
}

void TestHttpDownload::limitsRunOnTheClock() {
    QFETCH(int, which);
    QFETCH(int, limitMs);
    TestPlatform p;
    auto& svc = p.startService();
    const QString target = p.dir.filePath("x.bin");
    DownloadRequest req = requestFor(svc.origin() + "/x.bin", target);
    if (which == 0) {
        svc.on("GET", "/x.bin", FakeReply::stall());
        req.headersTimeout = std::chrono::milliseconds(limitMs);
    } else {
        svc.on("GET", "/x.bin", FakeReply::slowFile(someBody(3000), 1000));
        // The headers limit is cleared so only the total limit can end this call.
        req.headersTimeout.reset();
        req.totalTimeout = std::chrono::milliseconds(limitMs);
    }
    auto pending = start(req);
    if (which == 0) {
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
    } else {
        QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 1; }));
        svc.sendPieces(1);
        QVERIFY(TestPlatform::spinUntil([&] { return sizeOf(target + ".part") == 1000; }));
    }
    // The clock stops 1 ms short of the limit, e.g. 24 999 of 25 000, and the call must still run;
    // the last millisecond then ends it.
    p.clock.advance(limitMs - 1);
    settle();
    QVERIFY(!pending->done);
    if (which == 1) {
        // Bytes still arriving do not stretch a total limit.
        svc.sendPieces(1);
        QVERIFY(TestPlatform::spinUntil([&] { return sizeOf(target + ".part") == 2000; }));
    }
    p.clock.advance(1);
    const DownloadResult r = finish(pending);
    QCOMPARE(r.failure, DownloadResult::Failure::TimedOut);
    // A timed-out download leaves neither part nor target.
    QVERIFY(!QFileInfo::exists(target + ".part"));
    QVERIFY(!QFileInfo::exists(target));
}

// With a 5000 ms inactivity limit, 4999 ms of quiet after each piece is allowed. The call runs
// 9999 ms in all and ends only 5000 ms after the second piece, so the count starts from the last
// byte, not the first. Status 200 stays set because headers had arrived.
void TestHttpDownload::inactivityCountsFromTheLastByte() {
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("GET", "/x.bin", FakeReply::slowFile(someBody(3000), 1000));
    const QString target = p.dir.filePath("x.bin");
    DownloadRequest req = requestFor(svc.origin() + "/x.bin", target);
    req.inactivityTimeout = 5000ms;
    auto pending = start(req);
    QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 1; }));
    svc.sendPieces(1);
    QVERIFY(TestPlatform::spinUntil([&] { return sizeOf(target + ".part") == 1000; }));
    p.clock.advance(4999);
    settle();
    QVERIFY(!pending->done);
    // A byte restarts the silence: 4999 ms after it the call still runs, 5000 ms after it ends.
    svc.sendPieces(1);
    QVERIFY(TestPlatform::spinUntil([&] { return sizeOf(target + ".part") == 2000; }));
    p.clock.advance(4999);
    settle();
    QVERIFY(!pending->done);
    p.clock.advance(1);
    const DownloadResult r = finish(pending);
    QCOMPARE(r.failure, DownloadResult::Failure::TimedOut);
    QCOMPARE(r.status, 200);
    QVERIFY(!QFileInfo::exists(target + ".part"));
}

void TestHttpDownload::cutOffBody_data() {
    QTest::addColumn<bool>("resume");
    QTest::newRow("fresh: part removed") << false;
    QTest::newRow("resuming: part kept") << true;
}

// The fake cuts the 100 000-byte body after 40 000 bytes. A fresh download removes its part and
// reports 0 bytes; a resumable one keeps the 40 000 bytes. Either way the earlier target stays
// untouched.
void TestHttpDownload::cutOffBody() {
    QFETCH(bool, resume);
    TestPlatform p;
    auto& svc = p.startService();
    const QByteArray body = someBody(100'000);
    svc.on("GET", "/cut.bin", FakeReply::cutOffFile(body, 40'000));
    const QString target = p.dir.filePath("cut.bin");
    writeFile(target, "the earlier file");
    DownloadRequest req = requestFor(svc.origin() + "/cut.bin", target);
    req.resume = resume;

    const DownloadResult r = finish(start(req));
    QCOMPARE(r.failure, DownloadResult::Failure::Network);
    QCOMPARE(r.status, 200);
    QCOMPARE(readFile(target), QByteArray("the earlier file"));
    if (!resume) {
        QVERIFY(!QFileInfo::exists(target + ".part"));
        QCOMPARE(r.bytes, qint64(0));
        return;
    }
    QCOMPARE(r.bytes, qint64(40'000));
    QCOMPARE(readFile(target + ".part"), body.left(40'000));

    // The next attempt goes on where the cut left off.
    svc.on("GET", "/cut.bin", FakeReply::file(body).ranged());
    const DownloadResult again = finish(start(req));
    QVERIFY2(again.ok(), qPrintable(again.errorText));
    QCOMPARE(again.status, 206);
    QVERIFY(again.resumed);
    QCOMPARE(readFile(target), body);
    QCOMPARE(svc.requestsTo("/cut.bin").last().header("Range"), QByteArray("bytes=40000-"));
}

// 30 000 of 200 000 bytes sit in the part. One request with Range bytes=30000- must finish the
// file, and bytes counts the whole 200 000, kept bytes included.
void TestHttpDownload::resumeAsksForTheRest() {
    TestPlatform p;
    auto& svc = p.startService();
    const QByteArray body = someBody(200'000);
    svc.on("GET", "/r.bin", FakeReply::file(body).ranged());
    const QString target = p.dir.filePath("r.bin");
    writeFile(target + ".part", body.left(30'000));
    auto log = std::make_shared<ProgressLog>();
    DownloadRequest req = requestFor(svc.origin() + "/r.bin", target, log);
    req.resume = true;

    const DownloadResult r = finish(start(req));
    QVERIFY2(r.ok(), qPrintable(r.errorText));
    QCOMPARE(r.status, 206);
    QVERIFY(r.resumed);
    QCOMPARE(r.bytes, qint64(body.size()));
    QCOMPARE(readFile(target), body);
    QVERIFY(!QFileInfo::exists(target + ".part"));
    QCOMPARE(svc.requestsTo("/r.bin").size(), 1);
    QCOMPARE(svc.requestsTo("/r.bin").value(0).header("Range"), QByteArray("bytes=30000-"));
    // Progress counts the kept bytes and the whole file's size from Content-Range.
    QVERIFY(!log->calls.isEmpty());
    // The total comes from Content-Range (the whole file), and received starts above the 30 000
    // kept bytes.
    for (const auto& c : log->calls) {
        QCOMPARE(c.total, qint64(body.size()));
        QVERIFY(c.received > 30'000 && c.received <= c.total);
    }

    // Without resume an old part is neither asked for nor kept.
    writeFile(target + ".part", body.left(30'000));
    req.resume = false;
    const DownloadResult fresh = finish(start(req));
    QVERIFY(fresh.ok());
    QCOMPARE(fresh.status, 200);
    QVERIFY(!svc.requests().last().hasHeader("Range"));
    QCOMPARE(readFile(target), body);
}

// The fake ignores Range and answers 200 with the whole body, so the 5000 'x' bytes must be
// dropped and the file written from its start, with resumed false.
void TestHttpDownload::serverIgnoringRangeStartsOver() {
    TestPlatform p;
    auto& svc = p.startService();
    const QByteArray body = someBody(50'000);
    svc.on("GET", "/r.bin", FakeReply::file(body));
    const QString target = p.dir.filePath("r.bin");
    writeFile(target + ".part", QByteArray(5000, 'x'));
    DownloadRequest req = requestFor(svc.origin() + "/r.bin", target);
    req.resume = true;

    const DownloadResult r = finish(start(req));
    QVERIFY2(r.ok(), qPrintable(r.errorText));
    QCOMPARE(r.status, 200);
    QVERIFY(!r.resumed);
    QCOMPARE(svc.requestsTo("/r.bin").value(0).header("Range"), QByteArray("bytes=5000-"));
    QCOMPARE(readFile(target), body);
}

// With extra 0 the part already holds the whole 10 000 bytes: the fake answers 416 to bytes=10000-
// and the part becomes the file in one request. With 700 extra bytes the part cannot be the file,
// so a second request without Range fetches it again (200).
void TestHttpDownload::unsatisfiableRange_data() {
    QTest::addColumn<int>("extra"); // bytes the part holds beyond the file
    QTest::addColumn<int>("requests");
    QTest::addColumn<int>("status");
    QTest::newRow("part already whole: kept as the file") << 0 << 1 << 416;
    QTest::newRow("part longer than the file: fetched again") << 700 << 2 << 200;
}

void TestHttpDownload::unsatisfiableRange() {
    QFETCH(int, extra);
    QFETCH(int, requests);
    QFETCH(int, status);
    TestPlatform p;
    auto& svc = p.startService();
    const QByteArray body = someBody(10'000);
    svc.on("GET", "/r.bin", FakeReply::file(body).ranged());
    const QString target = p.dir.filePath("r.bin");
    writeFile(target + ".part", body + QByteArray(extra, 'z'));
    DownloadRequest req = requestFor(svc.origin() + "/r.bin", target);
    req.resume = true;

    const DownloadResult r = finish(start(req));
    QVERIFY2(r.ok(), qPrintable(r.errorText));
    QCOMPARE(r.status, status);
    QCOMPARE(r.bytes, qint64(body.size()));
    QCOMPARE(readFile(target), body);
    QVERIFY(!QFileInfo::exists(target + ".part"));
    const auto sent = svc.requestsTo("/r.bin");
    QCOMPARE(sent.size(), requests);
    // Only a download that needed a single request may have Range on its last request.
    QVERIFY(!sent.last().hasHeader("Range") || requests == 1);
}

// Any error status is an Http failure with no files left. The streamed row sends a 100 000-byte
// body under 403 to show a large error body is not saved either.
void TestHttpDownload::errorStatusLeavesNoFile_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("streamed");
    QTest::newRow("404") << 404 << false;
    QTest::newRow("500") << 500 << false;
    QTest::newRow("403, streamed body") << 403 << true;
}

void TestHttpDownload::errorStatusLeavesNoFile() {
    QFETCH(int, status);
    QFETCH(bool, streamed);
    TestPlatform p;
    auto& svc = p.startService();
    // The status is overwritten afterwards so a file reply can carry an error status.
    FakeReply reply = streamed ? FakeReply::file(someBody(100'000)) : FakeReply::text(status, "no such file");
    reply.status = status;
    svc.on("GET", "/e.bin", reply);
    const QString target = p.dir.filePath("e.bin");
    const DownloadResult r = finish(start(requestFor(svc.origin() + "/e.bin", target)));
    QCOMPARE(r.failure, DownloadResult::Failure::Http);
    QCOMPARE(r.status, status);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(target + ".part"));
}

// The part file's folder is a plain file, so creating it fails. Status 200 shows the failure is
// reported after the reply's headers, with error text, and the blocking file is left as it was.
void TestHttpDownload::unwritableTargetIsADiskFailure() {
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("GET", "/f.bin", FakeReply::file(someBody(50'000)));
    // A plain file where the folder should be: no one, root included, can create the part file.
    writeFile(p.dir.filePath("not-a-folder"), "x");
    const QString target = p.dir.filePath("not-a-folder/f.bin");
    const DownloadResult r = finish(start(requestFor(svc.origin() + "/f.bin", target)));
    QCOMPARE(r.failure, DownloadResult::Failure::Disk);
    QCOMPARE(r.status, 200);
    QVERIFY(!r.errorText.isEmpty());
    QCOMPARE(readFile(p.dir.filePath("not-a-folder")), QByteArray("x"));
}

// While pieces arrive only the part grows; the old target keeps its content until the download
// completes and replaces it.
void TestHttpDownload::previousTargetStaysUntilTheNewOneIsComplete() {
    TestPlatform p;
    auto& svc = p.startService();
    const QByteArray body = someBody(3000);
    svc.on("GET", "/u.zip", FakeReply::slowFile(body, 1000));
    const QString target = p.dir.filePath("u.zip");
    writeFile(target, "the old package");
    auto pending = start(requestFor(svc.origin() + "/u.zip", target));
    QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 1; }));
    for (int k = 1; k <= 2; ++k) {
        svc.sendPieces(1);
        QVERIFY(TestPlatform::spinUntil([&] { return sizeOf(target + ".part") == k * 1000; }));
        QCOMPARE(readFile(target), QByteArray("the old package"));
    }
    svc.sendPieces(1);
    const DownloadResult r = finish(pending);
    QVERIFY2(r.ok(), qPrintable(r.errorText));
    QCOMPARE(readFile(target), body);
    QVERIFY(!QFileInfo::exists(target + ".part"));
}

// With sameOriginRedirectsOnly a cross-origin redirect is a Network failure that reaches nothing
// at the other service and leaves no files, while a same-origin redirect is followed. Without the
// option the cross-origin one is followed.
void TestHttpDownload::sameOriginRedirectsOnly() {
    TestPlatform p;
    auto& svc = p.startService();
    FakeService other;
    const QByteArray body = someBody(20'000);
    other.on("GET", "/elsewhere.bin", FakeReply::file(body));
    svc.on("GET", "/here.bin", FakeReply::file(body));
    svc.on("GET", "/moved-away", FakeReply::redirect(other.origin() + "/elsewhere.bin"));
    svc.on("GET", "/moved-near", FakeReply::redirect(svc.origin() + "/here.bin"));
    const QString target = p.dir.filePath("d.bin");

    DownloadRequest away = requestFor(svc.origin() + "/moved-away", target);
    away.sameOriginRedirectsOnly = true;
    const DownloadResult refused = finish(start(away));
    QCOMPARE(refused.failure, DownloadResult::Failure::Network);
    QCOMPARE(other.requests().size(), 0);
    QVERIFY(!QFileInfo::exists(target));
    QVERIFY(!QFileInfo::exists(target + ".part"));

    DownloadRequest near = requestFor(svc.origin() + "/moved-near", target);
    near.sameOriginRedirectsOnly = true;
    const DownloadResult nearResult = finish(start(near));
    QVERIFY2(nearResult.ok(), qPrintable(nearResult.errorText));
    QCOMPARE(readFile(target), body);

    // Without the option a redirect to another origin is followed.
    QFile::remove(target);
    const DownloadResult open = finish(start(requestFor(svc.origin() + "/moved-away", target)));
    QVERIFY2(open.ok(), qPrintable(open.errorText));
    QCOMPARE(other.requests().size(), 1);
    QCOMPARE(readFile(target), body);
}

// A missing host or a non-HTTP scheme fails as Network; an empty target fails as Disk even though
// the URL is well formed. Each fails before any reply, so status stays 0 and the temp folder stays
// empty.
void TestHttpDownload::badRequestsFailAtOnce_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("target");
    QTest::addColumn<int>("failure");
    QTest::newRow("no host") << "/api/x.bin" << true << int(DownloadResult::Failure::Network);
    QTest::newRow("other scheme") << "ftp://127.0.0.1/x.bin" << true << int(DownloadResult::Failure::Network);
    QTest::newRow("no target") << "http://127.0.0.1:1/x.bin" << false << int(DownloadResult::Failure::Disk);
}

void TestHttpDownload::badRequestsFailAtOnce() {
    QFETCH(QString, url);
    QFETCH(bool, target);
    QFETCH(int, failure);
    TestPlatform p;
    const DownloadResult r = finish(start(requestFor(url, target ? p.dir.filePath("x.bin") : QString())));
    QCOMPARE(int(r.failure), failure);
    QCOMPARE(r.status, 0);
    QVERIFY(!r.errorText.isEmpty());
    QVERIFY(QDir(p.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

// maxBytes is 1000 in every row. kind 0 announces its length, kind 1 is chunked in 300-byte pieces
// the test feeds, and kind 2 keeps 600 bytes in a part and resumes a 2000-byte file, whose whole
// size is over the limit.
void TestHttpDownload::byteLimit_data() {
    QTest::addColumn<int>("kind"); // 0 announced, 1 chunked and never ending, 2 resumed
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("ok");
    QTest::newRow("announced, at the limit") << 0 << 1000 << true;
    QTest::newRow("announced, one byte above") << 0 << 1001 << false;
    QTest::newRow("announced, far above") << 0 << 5'000'000 << false;
    QTest::newRow("no length, at the limit") << 1 << 1000 << true;
    QTest::newRow("no length, a body that never ends") << 1 << 1'000'000 << false;
    QTest::newRow("resumed, the whole above the limit") << 2 << 2000 << false;
}

void TestHttpDownload::byteLimit() {
    QFETCH(int, kind);
    QFETCH(int, size);
    QFETCH(bool, ok);
    TestPlatform p;
    auto& svc = p.startService();
    // Announced bodies above 100 000 bytes are generated by the fake, so the test does not build 5
    // MB itself.
    const QByteArray body = kind == 0 && size > 100'000 ? QByteArray() : someBody(size);
    FakeReply reply = kind == 0 ? (body.isEmpty() ? FakeReply::generated(size) : FakeReply::file(body))
                                : FakeReply::chunkedFile(body, 300);
    // A held chunked reply sends a piece only when the test asks for one.
    if (kind == 1)
        reply.held = true; // a piece only when the test sends one: the body goes on as long as it is fed
    if (kind == 2)
        reply = FakeReply::file(body).ranged();
    svc.on("GET", "/l.bin", reply);
    const QString target = p.dir.filePath("l.bin");
    if (kind == 2)
        writeFile(target + ".part", body.left(600));
    DownloadRequest req = requestFor(svc.origin() + "/l.bin", target);
    req.maxBytes = 1000;
    req.resume = kind == 2;
    auto pending = start(req);
    if (kind == 1) {
        QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 1; }));
        // The call ends as soon as the bytes pass the limit: within the piece that passes it.
        for (int piece = 0; piece < 20 && !pending->done; ++piece) {
            svc.sendPieces(1);
            TestPlatform::spinUntil(
                [&] { return pending->done || sizeOf(target + ".part") >= (piece + 1) * 300; });
        }
        // Releases whatever is left of a body that fits, so it can finish.
        if (ok)
            svc.sendPieces(100);
        QVERIFY2(pending->done, "the download went on past its limit");
    }
    const DownloadResult r = finish(pending);
    if (ok) {
        QVERIFY2(r.ok(), qPrintable(r.errorText));
        QCOMPARE(readFile(target), body);
        return;
    }
    // Beyond the limit the download is TooLarge: the resumed 600-byte part is removed as well,
    // bytes is 0, and the held connection is released.
    QCOMPARE(r.failure, DownloadResult::Failure::TooLarge);
    QVERIFY(!r.errorText.isEmpty());
    // Nothing of it is kept, not even for a resume.
    QVERIFY(!QFileInfo::exists(target + ".part"));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(r.bytes, qint64(0));
    QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 0; }));
}

// The digest must equal SHA-256 of the whole body in every row: kept bytes of a resumed download
// are hashed too, a part already whole is hashed as the file, and a stale 'z' part that the
// server's full reply replaces must not enter the hash.
void TestHttpDownload::digestOfTheFinishedFile_data() {
    QTest::addColumn<int>("kept"); // bytes of the body already in the part file; -1: none, no resume
    QTest::addColumn<bool>("ranged");
    QTest::newRow("fresh") << -1 << false;
    QTest::newRow("resumed: the kept bytes count") << 70'000 << true;
    QTest::newRow("part already whole") << 300'000 << true;
    QTest::newRow("server ignores the range: starts over") << 5000 << false;
}

void TestHttpDownload::digestOfTheFinishedFile() {
    QFETCH(int, kept);
    QFETCH(bool, ranged);
    TestPlatform p;
    auto& svc = p.startService();
    const QByteArray body = someBody(300'000);
    svc.on("GET", "/d.bin", ranged ? FakeReply::file(body).ranged() : FakeReply::chunkedFile(body, 7000));
    const QString target = p.dir.filePath("d.bin");
    // A stale part that is not the body's start, when the server starts over.
    if (kept >= 0)
        writeFile(target + ".part", ranged ? body.left(kept) : QByteArray(kept, 'z'));
    DownloadRequest req = requestFor(svc.origin() + "/d.bin", target);
    req.sha256 = true;
    req.resume = kept >= 0;
    const DownloadResult r = finish(start(req));
    QVERIFY2(r.ok(), qPrintable(r.errorText));
    QCOMPARE(readFile(target), body);
    QCOMPARE(r.sha256, digestOf(body));

    // Not asked for: none.
    QFile::remove(target);
    const DownloadResult plain = finish(start(requestFor(svc.origin() + "/d.bin", target)));
    QVERIFY(plain.ok());
    QVERIFY(plain.sha256.isEmpty());
}

QTEST_GUILESS_MAIN(TestHttpDownload)
#include "tst_http_download.moc"
