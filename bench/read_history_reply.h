#pragma once

#include <QByteArray>

namespace bench {

// A read-history reply of `items` distinct sections, as the service sends it.
inline QByteArray historyReply(int items) {
    QByteArray out = R"({"items":[)";
    out.reserve(items * 80);
    for (int i = 0; i < items; ++i) {
        if (i)
            out += ',';
        out += R"({"stage":"stage_)" + QByteArray::number(i % 24 + 1) + R"(","section":")" +
               QByteArray::number(i) + R"(.2","read_at":"2026-03-01T09:00:00.)" +
               QByteArray::number(i % 1000) + R"(Z"})";
    }
    out += "]}";
    return out;
}

} // namespace bench
