/*
 * Concatenates downloaded parts into one target file through QSaveFile. QSaveFile writes to a
 * temporary file and replaces the target only on commit. joinAside runs the same join on a pool
 * thread through RunAside, and a worker that gives no value is reported with the generic join
 * failure text.
 */
#include "services/audio_pack_join.h"

#include "core/run_aside.h"

#include <QFile>
#include <QSaveFile>
#include <utility>
#include <vector>

namespace lumavo {

QCoro::Task<std::optional<QString>> AudioPackJoin::joinAside(QThreadPool* pool, QObject* context,
                                                             QStringList parts, QString target,
                                                             qint64 expectedBytes) {
    // Named first: g++ 12 destroys a closure temporary of an awaited call twice.
    RunAside<std::optional<QString>> joining(pool, context,
                                             [parts = std::move(parts), target = std::move(target),
                                              expectedBytes] { return join(parts, target, expectedBytes); });
    // A join that threw failed too.
    const std::optional<std::optional<QString>> done = co_await joining;
    // An empty outer optional is turned into the failure text. An inner nullopt means the join
    // succeeded and is passed through as it is.
    std::optional<QString> error = done ? *done : std::optional<QString>(QStringLiteral("合并失败"));
    co_return error;
}

std::optional<QString> AudioPackJoin::join(const QStringList& parts, const QString& target,
                                           qint64 expectedBytes) {
    // Every part is checked before the target is opened, so a missing part fails before any
    // temporary file exists. Parts are numbered from 1 in the message.
    for (qsizetype i = 0; i < parts.size(); ++i)
        if (!QFile::exists(parts[i]))
            return QStringLiteral("第%1段落盘缺失").arg(i + 1);
    QSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    std::vector<char> buffer(kChunk);
    qint64 sum = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QFile in(parts[i]);
        if (!in.open(QIODevice::ReadOnly)) {
            out.cancelWriting();
            return QStringLiteral("第%1段落盘缺失").arg(i + 1);
        }
        // The sum uses each part's size when it is opened. The later comparison with out.size()
        // catches a part that read short or changed while it was being copied.
        sum += in.size();
        for (;;) {
            const qint64 n = in.read(buffer.data(), kChunk);
            if (n < 0) {
                out.cancelWriting();
                return in.errorString();
            }
            if (n == 0)
                break;
            if (out.write(buffer.data(), n) != n) {
                const QString error = out.errorString();
                out.cancelWriting();
                return error;
            }
        }
    }
    if (!out.flush()) {
        const QString error = out.errorString();
        out.cancelWriting();
        return error;
    }
    // Byte-exact: what was written is what the parts hold, and what the manifest says when it says.
    const qint64 written = out.size();
    if (written != sum || (expectedBytes > 0 && written != expectedBytes)) {
        out.cancelWriting();
        return QStringLiteral("合并字节数不符");
    }
    // Only commit moves the temporary file onto the target. Every failure after the open calls
    // cancelWriting, so an existing target stays as it was.
    if (!out.commit())
        return out.errorString();
    return std::nullopt;
}

} // namespace lumavo
