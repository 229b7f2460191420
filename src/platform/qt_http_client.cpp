#include "platform/qt_http_client.h"

#include "platform/download_file.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

namespace lumavo {

namespace {
struct InFlight {
    std::shared_ptr<int> count;
    explicit InFlight(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
    ~InFlight() { --*count; }
};

bool usableUrl(const QUrl& url) {
    return url.isValid() && !url.host().isEmpty() &&
           (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// Qt keeps at most this much of a download's body in memory; the rest waits in the socket.
constexpr qint64 kReadBufferBytes = 256 * 1024;
constexpr qint64 kProgressIntervalMs = 100;

// "bytes 100-199/1000", "bytes 100-199/*" or "bytes */1000"; -1 for what is not given.
struct ContentRange {
    qint64 first = -1;
    qint64 last = -1;
    qint64 total = -1;
};

std::optional<qint64> digitsValue(const QByteArray& text) {
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    for (char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    return text.toLongLong();
}

std::optional<ContentRange> parseContentRange(const QByteArray& value) {
    const QByteArray v = value.trimmed();
    if (!v.startsWith("bytes "))
        return std::nullopt;
    const QByteArray rest = v.mid(6).trimmed();
    const qsizetype slash = rest.indexOf('/');
    if (slash < 0)
        return std::nullopt;
    ContentRange out;
    const QByteArray span = rest.left(slash);
    const QByteArray total = rest.mid(slash + 1);
    if (total != "*") {
        const auto t = digitsValue(total);
        if (!t)
            return std::nullopt;
        out.total = *t;
    }
    if (span == "*")
        return out;
    const qsizetype dash = span.indexOf('-');
    const auto first = digitsValue(span.left(dash));
    const auto last = digitsValue(span.mid(dash + 1));
    if (dash < 0 || !first || !last || *last < *first)
        return std::nullopt;
    out.first = *first;
    out.last = *last;
    return out;
}

// What one exchange of a download has seen; shared by the reply's handlers, the clock's checks and the
// coroutine, which may each outlive the others.
struct DownloadRun {
    enum class Stop { None, TimedOut, Cancelled, Disk, Http, Network, RangeUnsatisfiable, TooLarge };
    QPointer<QNetworkReply> reply;
    std::shared_ptr<DownloadFile> file;
    Stop stop = Stop::None;
    QString why;
    bool headers = false;
    bool begun = false;
    bool resumed = false;
    int status = 0;
    qint64 offset = 0;   // bytes kept from the part file, asked for with Range
    qint64 received = 0; // bytes in the part file
    qint64 total = -1;   // announced size of the whole file
    qint64 rangeTotal = -1;
    qint64 limit = -1; // the most bytes the file may hold; -1: no limit
    qint64 lastActivityMs = 0;

    void haltTooLarge() { halt(Stop::TooLarge, QStringLiteral("more than %1 bytes").arg(limit)); }

    // The first reason to stop wins. After an unwanted answer the rest of its body is read and dropped, so
    // the reply ends by itself (aborting it then races Qt's own error report). Otherwise the reply is
    // aborted, queued, so no handler ends the call (and resumes its awaiter) inside the reply's signals.
    void halt(Stop reason, QString text) {
        if (stop != Stop::None)
            return;
        stop = reason;
        why = std::move(text);
        if (reason == Stop::Http || reason == Stop::RangeUnsatisfiable) {
            discarding = true;
            return;
        }
        if (reply)
            QMetaObject::invokeMethod(
                reply,
                [r = reply] {
                    if (r && !r->isFinished())
                        r->abort();
                },
                Qt::QueuedConnection);
    }
    bool discarding = false;
};

struct ProgressThrottle {
    std::function<void(qint64, qint64)> fn;
    bool reported = false;
    qint64 lastMs = 0;
    void report(const DownloadRun& run, qint64 nowMs) {
        if (!fn || (reported && nowMs - lastMs < kProgressIntervalMs))
            return;
        reported = true;
        lastMs = nowMs;
        fn(run.total >= 0 ? std::min(run.received, run.total) : run.received, run.total);
    }
};

bool isRedirect(int status) {
    return status >= 300 && status < 400 && status != 304;
}

qint64 announcedLength(QNetworkReply* reply) {
    const QVariant v = reply->header(QNetworkRequest::ContentLengthHeader);
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    return v.isValid() && ok && n >= 0 ? n : -1;
}

// Decides from the status what the body is and opens the part file for it. False when the body is not
// to be kept.
bool beginBody(DownloadRun& run) {
    if (run.begun)
        return run.stop == DownloadRun::Stop::None;
    QNetworkReply* reply = run.reply;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return false;
    run.begun = true;
    run.status = status.toInt();
    const auto range = parseContentRange(reply->rawHeader("Content-Range"));
    bool append = false;
    if (run.status == 416 && run.offset > 0) {
        run.rangeTotal = range ? range->total : -1;
        run.halt(DownloadRun::Stop::RangeUnsatisfiable, QStringLiteral("HTTP 416"));
        return false;
    }
    if (run.status == 206) {
        if (run.offset == 0 || !range || range->first != run.offset) {
            run.halt(DownloadRun::Stop::Network,
                     QStringLiteral("the partial answer does not go on from the part file"));
            return false;
        }
        const qint64 length = announcedLength(reply);
        run.total = range->total >= 0 ? range->total : (length >= 0 ? run.offset + length : -1);
        append = true;
        run.resumed = true;
    } else if (isRedirect(run.status)) {
        // One that Qt followed never gets here; this one was refused by the redirect policy.
        run.halt(DownloadRun::Stop::Network,
                 QStringLiteral("redirect not followed (HTTP %1)").arg(run.status));
        return false;
    } else if (run.status == 200) {
        // The server ignored the Range (or none was sent): the whole body follows, from the start.
        run.offset = 0;
        run.total = announcedLength(reply);
    } else {
        run.halt(DownloadRun::Stop::Http, QStringLiteral("HTTP %1").arg(run.status));
        return false;
    }
    // An announced size above the limit ends the call before a byte is written.
    if (run.limit >= 0 && run.total > run.limit) {
        run.haltTooLarge();
        return false;
    }
    if (!run.file->open(append)) {
        run.halt(DownloadRun::Stop::Disk, run.file->errorText());
        return false;
    }
    run.received = append ? run.file->size() : 0;
    return true;
}

// Moves what the reply holds into the part file.
void takeBody(DownloadRun& run) {
    if (!run.reply)
        return;
    if (run.stop == DownloadRun::Stop::None)
        beginBody(run);
    if (run.discarding)
        run.reply->readAll();
    if (run.stop != DownloadRun::Stop::None || !run.begun)
        return;
    while (run.reply->bytesAvailable() > 0) {
        const QByteArray piece = run.reply->read(kReadBufferBytes);
        if (piece.isEmpty())
            break;
        if (run.limit >= 0 && run.received + piece.size() > run.limit) {
            run.haltTooLarge();
            return;
        }
        if (!run.file->write(piece)) {
            run.halt(DownloadRun::Stop::Disk, run.file->errorText());
            return;
        }
        run.received += piece.size();
    }
}

// Checks for silence every time the limit could have run out since the last byte.
void armInactivity(Clock* clock, QNetworkReply* reply, std::shared_ptr<DownloadRun> run, qint64 limitMs,
                   qint64 afterMs) {
    clock->callAfter(reply, int(std::max<qint64>(afterMs, 1)), [clock, reply, run, limitMs] {
        if (run->stop != DownloadRun::Stop::None || !reply->isRunning())
            return;
        const qint64 idle = clock->monotonicMs() - run->lastActivityMs;
        if (idle >= limitMs)
            run->halt(DownloadRun::Stop::TimedOut, QStringLiteral("no data in time"));
        else
            armInactivity(clock, reply, run, limitMs, limitMs - idle);
    });
}

DownloadResult::Failure failureOf(DownloadRun::Stop stop) {
    using S = DownloadRun::Stop;
    using F = DownloadResult::Failure;
    switch (stop) {
    case S::None:
        return F::None;
    case S::TimedOut:
        return F::TimedOut;
    case S::Cancelled:
        return F::Cancelled;
    case S::Disk:
        return F::Disk;
    case S::Http:
    case S::RangeUnsatisfiable:
        return F::Http;
    case S::TooLarge:
        return F::TooLarge;
    case S::Network:
        break;
    }
    return F::Network;
}
} // namespace

QtHttpClient::QtHttpClient(QNetworkAccessManager* manager, Clock& clock)
    : m_manager(manager), m_clock(clock) {}

QCoro::Task<HttpResponse> QtHttpClient::send(HttpRequest request) {
    InFlight inFlight(m_inFlight);
    HttpResponse out;
    const QUrl url(request.url, QUrl::StrictMode);
    if (!usableUrl(url)) {
        out.failure = HttpResponse::Failure::Network;
        out.errorText = QStringLiteral("invalid URL");
        co_return out;
    }
    QNetworkRequest req(url);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.sameOriginRedirectsOnly ? QNetworkRequest::SameOriginRedirectPolicy
                                                     : QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply* raw = m_manager->sendCustomRequest(req, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        raw, [](QNetworkReply* r) { r->deleteLater(); });
    // An abort and a transfer time-out both report OperationCanceledError: keep our own flag.
    auto timedOut = std::make_shared<bool>(false);
    m_clock.callAfter(raw, int(request.timeout.count()), [raw, timedOut] {
        *timedOut = true;
        if (raw->isRunning())
            raw->abort();
    });
    co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));

    if (*timedOut) {
        out.failure = HttpResponse::Failure::TimedOut;
        out.errorText = QStringLiteral("timed out");
        co_return out;
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        out.status = status.toInt();
    const auto err = raw->error();
    // HTTP error statuses are answers; anything else at transport level is a failure.
    const bool contentOrServer =
        (err >= QNetworkReply::ContentAccessDenied && err <= QNetworkReply::UnknownContentError) ||
        (err >= QNetworkReply::InternalServerError && err <= QNetworkReply::UnknownServerError) ||
        // Qt reports a 400 answer as a protocol error; with a status it is still an answer.
        (err == QNetworkReply::ProtocolInvalidOperationError && status.isValid());
    const bool transport = err != QNetworkReply::NoError && !contentOrServer;
    if (transport || out.status == 0) {
        out.failure = HttpResponse::Failure::Network;
        out.errorText = raw->errorString();
        out.status = 0;
        co_return out;
    }
    out.body = raw->readAll();
    co_return out;
}

QCoro::Task<DownloadResult> QtHttpClient::download(DownloadRequest request) {
    InFlight inFlight(m_inFlight);
    DownloadResult out;
    const QUrl url(request.url, QUrl::StrictMode);
    if (!usableUrl(url)) {
        out.failure = DownloadResult::Failure::Network;
        out.errorText = QStringLiteral("invalid URL");
        co_return out;
    }
    if (request.targetPath.isEmpty()) {
        out.failure = DownloadResult::Failure::Disk;
        out.errorText = QStringLiteral("no target file");
        co_return out;
    }
    if (request.cancel.isCancelled()) {
        out.failure = DownloadResult::Failure::Cancelled;
        out.errorText = QStringLiteral("cancelled");
        co_return out;
    }
    auto file = std::make_shared<DownloadFile>(request.targetPath);
    if (request.sha256)
        file->hashSha256();
    auto progress = std::make_shared<ProgressThrottle>();
    progress->fn = std::move(request.onProgress);
    const qint64 startMs = m_clock.monotonicMs();
    qint64 offset = request.resume ? file->existingPartSize() : 0;
    bool startedOver = false;

    std::shared_ptr<DownloadRun> run;
    for (;;) {
        run = std::make_shared<DownloadRun>();
        run->file = file;
        run->offset = offset;
        run->limit = request.maxBytes ? std::max<qint64>(0, *request.maxBytes) : -1;
        run->lastActivityMs = m_clock.monotonicMs();

        QNetworkRequest req(url);
        for (const auto& [name, value] : request.headers)
            req.setRawHeader(name, value);
        // Bytes as stored: Qt would otherwise ask for gzip and count Range and lengths in unpacked bytes.
        req.setRawHeader("Accept-Encoding", "identity");
        if (offset > 0)
            req.setRawHeader("Range", "bytes=" + QByteArray::number(offset) + '-');
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         request.sameOriginRedirectsOnly ? QNetworkRequest::SameOriginRedirectPolicy
                                                         : QNetworkRequest::NoLessSafeRedirectPolicy);
        QNetworkReply* raw = m_manager->get(req);
        std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
            raw, [](QNetworkReply* r) { r->deleteLater(); });
        raw->setReadBufferSize(kReadBufferBytes);
        run->reply = raw;

        Clock* clock = &m_clock;
        QObject::connect(raw, &QNetworkReply::metaDataChanged, raw, [run, clock] {
            run->lastActivityMs = clock->monotonicMs();
            const QVariant status = run->reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            if (status.isValid() && !isRedirect(status.toInt())) {
                run->headers = true;
                beginBody(*run);
            }
        });
        QObject::connect(raw, &QNetworkReply::readyRead, raw, [run, progress, clock] {
            run->lastActivityMs = clock->monotonicMs();
            run->headers = true;
            takeBody(*run);
            if (run->stop == DownloadRun::Stop::None && run->begun)
                progress->report(*run, clock->monotonicMs());
        });
        if (request.headersTimeout)
            clock->callAfter(raw, int(request.headersTimeout->count()), [run] {
                if (!run->headers)
                    run->halt(DownloadRun::Stop::TimedOut, QStringLiteral("no answer in time"));
            });
        if (request.inactivityTimeout)
            armInactivity(clock, raw, run, request.inactivityTimeout->count(),
                          request.inactivityTimeout->count());
        if (request.totalTimeout) {
            const qint64 left = request.totalTimeout->count() - (clock->monotonicMs() - startMs);
            if (left <= 0)
                run->halt(DownloadRun::Stop::TimedOut, QStringLiteral("timed out"));
            else
                clock->callAfter(raw, int(left), [run] {
                    run->halt(DownloadRun::Stop::TimedOut, QStringLiteral("timed out"));
                });
        }
        const int cancelId = request.cancel.subscribe(
            [run] { run->halt(DownloadRun::Stop::Cancelled, QStringLiteral("cancelled")); });

        co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));
        request.cancel.unsubscribe(cancelId);

        if (run->stop == DownloadRun::Stop::None) {
            if (raw->error() == QNetworkReply::NoError) {
                takeBody(*run);
                if (run->stop == DownloadRun::Stop::None && !run->begun)
                    run->halt(DownloadRun::Stop::Network, QStringLiteral("no answer"));
            } else {
                // Qt reports error statuses as errors: an answer that never began is still an answer.
                if (!run->begun)
                    beginBody(*run);
                run->halt(DownloadRun::Stop::Network, raw->errorString());
            }
        }
        if (run->stop == DownloadRun::Stop::None && run->total >= 0 && run->received != run->total)
            run->halt(DownloadRun::Stop::Network, QStringLiteral("the body ended early"));

        if (run->stop == DownloadRun::Stop::RangeUnsatisfiable) {
            file->close();
            // The part already holds the whole file.
            if (run->rangeTotal == offset) {
                run->stop = DownloadRun::Stop::None;
                run->received = offset;
                run->resumed = true;
                if (run->limit >= 0 && offset > run->limit)
                    run->haltTooLarge();
                break;
            }
            // The part does not fit the file on the server (longer, or the file changed): start over once.
            if (!startedOver) {
                startedOver = true;
                file->removePart();
                offset = 0;
                continue;
            }
        }
        break;
    }

    out.status = run->status;
    out.resumed = run->resumed;
    if (run->stop == DownloadRun::Stop::None) {
        if (file->commit()) {
            out.bytes = run->received;
            out.sha256 = file->sha256();
            co_return out;
        }
        run->stop = DownloadRun::Stop::Disk;
        run->why = file->errorText();
    }
    out.failure = failureOf(run->stop);
    out.errorText = run->why;
    file->close();
    // A part file is worth keeping only for a later resume, and never one that outgrew its limit.
    if (request.resume && run->stop != DownloadRun::Stop::TooLarge && file->existingPartSize() > 0)
        out.bytes = file->existingPartSize();
    else
        file->removePart();
    co_return out;
}

} // namespace lumavo
