#include "services/audio_pack_join.h"

#include <QFile>
#include <QMetaObject>
#include <QObject>
#include <QSaveFile>
#include <QThreadPool>
#include <coroutine>
#include <utility>
#include <vector>

namespace lumavo {

namespace {

// Suspends the coroutine, joins on a pool thread and resumes it through a queued call to `context`.
class AsideJoin {
public:
    AsideJoin(QThreadPool* pool, QObject* context, QStringList parts, QString target, qint64 expected)
        : m_pool(pool), m_context(context), m_parts(std::move(parts)), m_target(std::move(target)),
          m_expected(expected) {}

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiting) {
        // The awaiter lives in the suspended coroutine's frame until it is resumed, after the thread's
        // last touch of it.
        m_pool->start([this, waiting] {
            m_result = AudioPackJoin::join(m_parts, m_target, m_expected);
            QMetaObject::invokeMethod(
                m_context, [waiting] { waiting.resume(); }, Qt::QueuedConnection);
        });
    }
    std::optional<QString> await_resume() { return std::move(m_result); }

private:
    QThreadPool* m_pool;
    QObject* m_context;
    QStringList m_parts;
    QString m_target;
    qint64 m_expected;
    std::optional<QString> m_result;
};

} // namespace

QCoro::Task<std::optional<QString>> AudioPackJoin::joinAside(QThreadPool* pool, QObject* context,
                                                             QStringList parts, QString target,
                                                             qint64 expectedBytes) {
    std::optional<QString> error =
        co_await AsideJoin(pool, context, std::move(parts), std::move(target), expectedBytes);
    co_return error;
}

std::optional<QString> AudioPackJoin::join(const QStringList& parts, const QString& target,
                                           qint64 expectedBytes) {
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
    if (!out.commit())
        return out.errorString();
    return std::nullopt;
}

} // namespace lumavo
