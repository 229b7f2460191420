#pragma once

#include <QFile>
#include <QString>
#include <cstdio>

namespace bench {

// One figure on a line of its own: "name: value unit".
inline void report(const char* name, double value, const char* unit) {
    std::printf("%s: %.3g %s\n", name, value, unit);
    std::fflush(stdout);
}

// Resident memory of this process in MB (Linux), 0 where unknown.
inline double residentMb() {
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> parts = f.readAll().split(' ');
    if (parts.size() < 2)
        return 0;
    return parts[1].toDouble() * 4096.0 / (1024.0 * 1024.0);
}

} // namespace bench
