// Joining a 30 MB recording from 30 parts with its size check, as a finished download does: the median
// time, and the resident memory the join adds at its peak (the peak counter is reset before each join).
#include "bench_util.h"
#include "services/audio_pack_join.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>

using namespace lumavo;

namespace {

constexpr int kParts = 30;
constexpr qint64 kPartBytes = 1024 * 1024;

double statusMb(const char* field) {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void resetPeak() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    QStringList parts;
    const QByteArray chunk(int(kPartBytes), 'x');
    for (int i = 0; i < kParts; ++i) {
        parts << dir.filePath(QStringLiteral("%1.mp3").arg(i, 3, 10, QChar(u'0')));
        QFile f(parts.back());
        f.open(QIODevice::WriteOnly);
        f.write(chunk);
    }
    const QString target = dir.filePath(QStringLiteral("joined.mp3"));
    double peakGrowth = 0;
    const double ms = bench::medianMs(7, [&] {
        resetPeak();
        const double before = statusMb("VmRSS:");
        if (AudioPackJoin::join(parts, target, kParts * kPartBytes))
            qFatal("the join failed");
        peakGrowth = std::max(peakGrowth, statusMb("VmHWM:") - before);
    });
    bench::report("audio pack join 30 MB", ms, "ms");
    bench::report("audio pack join memory", peakGrowth, "MB");
    return 0;
}
