#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <qcoro/qcorotask.h>

class QObject;
class QThreadPool;

namespace lumavo {

// Joins a recording's parts into one file, byte for byte and in order, and checks its size. The file is
// written under a temporary name and moved onto the target only once it is whole and checked, so a
// failed join never leaves a short recording (or loses an earlier one).
class AudioPackJoin {
public:
    // The error text on failure: "第" + n + "段落盘缺失" for a missing part, "合并字节数不符" when the
    // joined size differs from `expectedBytes` (0: no check) or from the parts' sum, else the file error.
    static std::optional<QString> join(const QStringList& parts, const QString& target, qint64 expectedBytes);
    // The same join on a thread of `pool`, so the window paints and answers meanwhile. The caller always
    // resumes on a later turn of the event loop of `context`'s thread; `context` must outlive the join
    // (the pool's owner waits for it before it goes).
    static QCoro::Task<std::optional<QString>>
    joinAside(QThreadPool* pool, QObject* context, QStringList parts, QString target, qint64 expectedBytes);

    static constexpr qint64 kChunk = 1 << 20; // bytes copied at a time
};

} // namespace lumavo
