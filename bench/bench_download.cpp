// A 200 MB download from the fake service to disk, hashed on the way as the update package is: resident
// memory growth (the largest seen while it runs), the time it takes and the longest the event loop was held.
#include "bench_util.h"
#include "platform/platform.h"
#include "support/test_platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <cstdio>

using namespace lumavo;
using namespace lumavo::test;

namespace {
// VmRSS of this process in MB, 0 where unknown.
double vmRssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

DownloadResult fetch(TestPlatform& p, const QString& path, const QString& name, bool sha256) {
    DownloadRequest req;
    req.sha256 = sha256;
    req.url = p.service().origin() + path;
    req.targetPath = p.dir.filePath(name);
    req.headersTimeout = std::chrono::seconds(900);
    req.onProgress = [](qint64, qint64) {};
    return runTask(Platform::http().download(std::move(req)), 600000);
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr qint64 kSize = 200LL * 1000 * 1000;
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("GET", "/warm.zip", FakeReply::generated(2 * 1000 * 1000));
    svc.on("GET", "/update.zip", FakeReply::generated(kSize));

    // A small download first, so the network thread and the connection are in the baseline.
    if (!fetch(p, "/warm.zip", "warm.zip", false).ok()) {
        std::fprintf(stderr, "warm-up download failed\n");
        return 1;
    }
    const double before = vmRssMb();
    double peak = before;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&peak] { peak = std::max(peak, vmRssMb()); });
    sampler.start(20);
    // A tick every 5 ms: the longest gap between two is the longest the loop could not answer.
    QElapsedTimer sinceTick;
    qint64 longestGapNs = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        longestGapNs = std::max(longestGapNs, sinceTick.nsecsElapsed());
        sinceTick.restart();
    });
    sinceTick.start();
    ticker.start(5);

    QElapsedTimer timer;
    timer.start();
    const DownloadResult r = fetch(p, "/update.zip", "update.zip", true);
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    ticker.stop();
    sampler.stop();
    peak = std::max(peak, vmRssMb());
    if (!r.ok() || QFileInfo(p.dir.filePath("update.zip")).size() != kSize || r.sha256.size() != 64) {
        std::fprintf(stderr, "download failed: %s\n", qPrintable(r.errorText));
        return 1;
    }
    bench::report("download 200 MB resident growth", peak - before, "MB");
    bench::report("download 200 MB time", ms, "ms");
    bench::report("download 200 MB throughput", double(kSize) / 1e6 / (ms / 1000.0), "MB/s");
    bench::report("download 200 MB longest event-loop stall", double(longestGapNs) / 1e6, "ms");
    return 0;
}
