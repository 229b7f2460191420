/*
 * Runs a local HTTP server for tests. handleRequest records each request and picks a queued
 * once-reply, else the standing route, else a JSON 404. It then answers plainly, parks the request
 * as stalled, or hands it to the streaming path. Streams write their status line and headers by
 * hand. pump() then sends body pieces whenever bytesWritten shows the socket below a high-water
 * mark, or, for held replies, only when sendPieces() asks. finishStream() removes the stream and
 * either closes a cut connection or writes the chunked terminator.
 */
#include "support/fake_service.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>
#include <optional>

namespace lumavo::test {

namespace {
// A streamed answer writes while less than this waits in the socket.
constexpr qint64 kStreamHighWater = 512 * 1024;

// Gives a reason phrase for the status lines that streamed answers write by hand; any status not
// listed gets the word Status.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 206:
        return "Partial Content";
    case 404:
        return "Not Found";
    case 416:
        return "Range Not Satisfiable";
    default:
        return "Status";
    }
}

// "bytes=N-" or "bytes=N-M" (one range); nullopt for anything else, which the service then ignores.
std::optional<std::pair<qint64, qint64>> requestedRange(const QByteArray& header) {
    const QByteArray v = header.trimmed();
    if (!v.startsWith("bytes="))
        return std::nullopt;
    const QByteArray bounds = v.mid(6);
    const qsizetype dash = bounds.indexOf('-');
    // dash <= 0 rejects a missing dash and suffix forms like "bytes=-500"; a comma means several
    // ranges. Either way the whole body is sent.
    if (dash <= 0 || bounds.contains(','))
        return std::nullopt;
    bool okFirst = false;
    const qint64 first = bounds.left(dash).toLongLong(&okFirst);
    const QByteArray lastText = bounds.mid(dash + 1);
    // An empty end means open-ended and is reported as -1, e.g. "bytes=100-" gives (100, -1) and
    // "bytes=100-199" gives (100, 199).
    bool okLast = lastText.isEmpty();
    const qint64 last = lastText.isEmpty() ? -1 : lastText.toLongLong(&okLast);
    if (!okFirst || !okLast || first < 0 || (last >= 0 && last < first))
        return std::nullopt;
    return std::make_pair(first, last);
}

QString routeKey(const QByteArray& method, const QString& path) {
    // Methods are upper-cased, so "get" at registration and GET on a request share one key such as
    // "GET /files/a".
    return QString::fromLatin1(method.toUpper()) + u' ' + path;
}

QByteArray methodName(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Put:
        return "PUT";
    case QHttpServerRequest::Method::Delete:
        return "DELETE";
    case QHttpServerRequest::Method::Patch:
        return "PATCH";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    case QHttpServerRequest::Method::Options:
        return "OPTIONS";
    default:
        return "OTHER";
    }
}
} // namespace

QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// One streamed answer on its socket: the body from pos to end, cut at cutAt when that is set.
struct FakeService::Stream {
    QPointer<QTcpSocket> socket;
    FakeReply reply;
    qint64 pos = 0;
    qint64 end = 0;
    qint64 cutAt = -1;
    QMetaObject::Connection drained;
    bool open() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }
    qint64 stopAt() const { return cutAt >= 0 ? std::min(end, cutAt) : end; }
};

FakeService::FakeService() {
    // Port 0 asks the system for any free port; a result of 0 is treated as failure.
    m_port = listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        qFatal("fake service: cannot listen on 127.0.0.1");
}

FakeService::~FakeService() = default;

QString FakeService::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeService::on(const QByteArray& method, const QString& path, FakeReply reply) {
    // The reply is captured by value, so later changes to the caller's FakeReply do not reach the
    // route; registering the route again replaces it.
    m_routes[routeKey(method, path)] = [reply](const RecordedRequest&) { return reply; };
}

void FakeService::on(const QByteArray& method, const QString& path,
                     std::function<FakeReply(const RecordedRequest&)> fn) {
    m_routes[routeKey(method, path)] = std::move(fn);
}

void FakeService::once(const QByteArray& method, const QString& path, FakeReply reply) {
    // Each call appends, so three calls answer the next three requests to that route in order.
    m_once[routeKey(method, path)].append(std::move(reply));
}

QList<RecordedRequest> FakeService::requestsTo(const QString& path) const {
    QList<RecordedRequest> out;
    for (const auto& r : m_requests)
        if (r.path == path)
            out << r;
    return out;
}

bool FakeService::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    RecordedRequest rec;
    rec.method = methodName(request.method());
    rec.path = request.url().path();
    rec.query = request.url().query(QUrl::FullyEncoded);
    rec.headers = request.headers();
    rec.body = request.body();
    // Every request is recorded before routing, including those that end in 404.
    m_requests << rec;

    const QString key = routeKey(rec.method, rec.path);
    FakeReply reply = FakeReply::json(404, R"({"error":"not found"})");
    // An emptied once-list falls through to the standing route.
    if (auto it = m_once.find(key); it != m_once.end() && !it->isEmpty()) {
        reply = it->takeFirst();
    } else if (auto r = m_routes.find(key); r != m_routes.end()) {
        reply = (*r)(rec);
    }

    // Only Answer mode streams; Stall, CutOff and Close go through a responder even when stream
    // fields are set.
    if (reply.mode == FakeReply::Mode::Answer && reply.streamed()) {
        startStream(socket, reply, rec);
        return true;
    }
    // Shared so that a stalled responder can be kept and answered later by releaseStalled.
    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    if (reply.mode == FakeReply::Mode::Stall) {
        m_stalled.append({responder, socket});
        return true;
    }
    answer(*responder, reply);
    return true;
}

void FakeService::answer(QHttpServerResponder& responder, const FakeReply& reply) {
    switch (reply.mode) {
    case FakeReply::Mode::Answer:
        responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
        responder.writeHeader("Content-Type", reply.contentType);
        for (const auto& [name, value] : reply.headers)
            responder.writeHeader(name, value);
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        responder.writeBody(reply.body);
        break;
    case FakeReply::Mode::CutOff: {
        QTcpSocket* s = responder.socket();
        // Content-Length is the body size plus 1000, so the client sees the connection close
        // short; e.g. a 50-byte partial announces 1050.
        const QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: " + reply.contentType +
                                "\r\nContent-Length: " + QByteArray::number(reply.body.size() + 1000) +
                                "\r\n\r\n";
        s->write(head + reply.body);
        s->flush();
        s->disconnectFromHost();
        break;
    }
    case FakeReply::Mode::Close:
        responder.socket()->abort();
        break;
    case FakeReply::Mode::Stall:
        break;
    }
}

void FakeService::releaseStalled(const FakeReply& reply) {
    // Takes the whole list, so each stalled request is released once; those whose client has gone
    // are dropped without an answer.
    auto stalled = std::move(m_stalled);
    m_stalled.clear();
    for (auto& r : stalled)
        if (r.socket && r.socket->state() == QAbstractSocket::ConnectedState)
            answer(*r.responder, reply);
}

QByteArray FakeService::generatedBytes(qint64 offset, qint64 length) {
    QByteArray out(qsizetype(std::max<qint64>(length, 0)), Qt::Uninitialized);
    char* data = out.data();
    for (qint64 k = 0; k < length; ++k) {
        const quint64 i = quint64(offset + k);
        // Depends on the higher bytes of the position too, so a body shifted by any offset differs.
        data[k] = char(quint8((i ^ (i >> 8) ^ (i >> 16) ^ (i >> 24)) * 31u + 7u));
    }
    return out;
}

void FakeService::startStream(QTcpSocket* socket, const FakeReply& reply, const RecordedRequest& request) {
    auto stream = std::make_shared<Stream>();
    stream->socket = socket;
    stream->reply = reply;
    const qint64 size = reply.bodySize();
    stream->end = size;
    int status = reply.status;
    QList<QPair<QByteArray, QByteArray>> head;
    const auto add = [&head](const QByteArray& name, const QByteArray& value) { head.append({name, value}); };
    add("Content-Type", reply.contentType);
    if (reply.honourRange && status == 200) {
        add("Accept-Ranges", "bytes");
        if (const auto range = requestedRange(request.header("Range"))) {
            if (range->first >= size) {
                status = 416;
                add("Content-Range", "bytes */" + QByteArray::number(size));
                stream->end = 0;
            } else {
                status = 206;
                stream->pos = range->first;
                // An end past the file is clamped: "bytes=900-5000" on 1000 bytes gives end 1000.
                stream->end = range->second >= 0 ? std::min(size, range->second + 1) : size;
                add("Content-Range", "bytes " + QByteArray::number(stream->pos) + '-' +
                                         QByteArray::number(stream->end - 1) + '/' +
                                         QByteArray::number(size));
            }
        }
    }
    if (reply.cutAfter >= 0)
        stream->cutAt = stream->pos + reply.cutAfter;
    for (const auto& h : reply.headers)
        head.append(h);
    // A 416 always gets Content-Length, and with end and pos both 0 that length is 0.
    if (reply.chunked && status != 416)
        add("Transfer-Encoding", "chunked");
    else
        add("Content-Length", QByteArray::number(stream->end - stream->pos));

    QByteArray text = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) + "\r\n";
    for (const auto& [name, value] : head)
        text += name + ": " + value + "\r\n";
    text += "\r\n";
    socket->write(text);
    // A 416 has no body and is never listed; setting end to pos keeps finishStream from treating
    // it as cut.
    if (status == 416) {
        stream->end = stream->pos;
        finishStream(stream);
        return;
    }
    m_streams << stream;
    if (!reply.held) {
        std::weak_ptr<Stream> weak = stream;
        // Each drain of the socket pumps again to top the buffer up; through the weak pointer the
        // handler does nothing once the stream is gone.
        stream->drained = connect(socket, &QTcpSocket::bytesWritten, this, [this, weak] {
            if (auto s = weak.lock())
                pump(s);
        });
    }
    // A held stream gets its headers now and no body (0 pieces) until sendPieces; other streams
    // start filling at once.
    pump(stream, reply.held ? 0 : -1);
}

void FakeService::pump(const std::shared_ptr<Stream>& stream, int pieces) {
    if (!stream->open()) {
        finishStream(stream);
        return;
    }
    QTcpSocket* s = stream->socket;
    const FakeReply& reply = stream->reply;
    const qint64 pieceSize = std::max(reply.pieceSize, 1);
    while (stream->pos < stream->stopAt() &&
           (pieces >= 0 ? pieces > 0 : s->bytesToWrite() < kStreamHighWater)) {
        // The last piece is shorter: a 100,000-byte body in 65,536-byte pieces goes out as 65,536
        // then 34,464.
        const qint64 n = std::min(pieceSize, stream->stopAt() - stream->pos);
        const QByteArray piece =
            reply.generatedSize >= 0 ? generatedBytes(stream->pos, n) : reply.body.mid(stream->pos, n);
        if (reply.chunked)
            s->write(QByteArray::number(n, 16) + "\r\n" + piece + "\r\n");
        else
            s->write(piece);
        stream->pos += n;
        if (pieces > 0)
            --pieces;
    }
    if (stream->pos >= stream->stopAt())
        finishStream(stream);
}

void FakeService::finishStream(const std::shared_ptr<Stream>& stream) {
    m_streams.removeAll(stream);
    QObject::disconnect(stream->drained);
    if (!stream->open())
        return;
    QTcpSocket* s = stream->socket;
    // A cut stream is flushed and closed short of its end with no terminator; a complete chunked
    // stream gets the zero-length last chunk.
    if (stream->cutAt >= 0 && stream->pos < stream->end) {
        s->flush();
        s->disconnectFromHost();
    } else if (stream->reply.chunked) {
        s->write("0\r\n\r\n");
    }
}

int FakeService::sendPieces(int pieces) {
    // Iterates a copy because pump may remove finished streams from m_streams.
    const auto streams = m_streams;
    for (const auto& s : streams)
        if (s->reply.held)
            pump(s, pieces);
    return heldCount();
}

int FakeService::heldCount() const {
    // A held stream whose client left stays listed until the next sendPieces, but is not counted
    // here.
    return int(std::count_if(m_streams.begin(), m_streams.end(),
                             [](const auto& s) { return s->reply.held && s->open(); }));
}

void FakeService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace lumavo::test
