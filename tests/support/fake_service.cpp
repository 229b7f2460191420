#include "support/fake_service.h"

#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpSocket>

namespace lumavo::test {

namespace {
QString routeKey(const QByteArray& method, const QString& path) {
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

FakeService::FakeService() {
    m_port = listen(QHostAddress::LocalHost, 0);
    if (m_port == 0)
        qFatal("fake service: cannot listen on 127.0.0.1");
}

FakeService::~FakeService() = default;

QString FakeService::origin() const {
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void FakeService::on(const QByteArray& method, const QString& path, FakeReply reply) {
    m_routes[routeKey(method, path)] = [reply](const RecordedRequest&) { return reply; };
}

void FakeService::on(const QByteArray& method, const QString& path,
                     std::function<FakeReply(const RecordedRequest&)> fn) {
    m_routes[routeKey(method, path)] = std::move(fn);
}

void FakeService::once(const QByteArray& method, const QString& path, FakeReply reply) {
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
    m_requests << rec;

    const QString key = routeKey(rec.method, rec.path);
    FakeReply reply = FakeReply::json(404, R"({"error":"not found"})");
    if (auto it = m_once.find(key); it != m_once.end() && !it->isEmpty()) {
        reply = it->takeFirst();
    } else if (auto r = m_routes.find(key); r != m_routes.end()) {
        reply = (*r)(rec);
    }

    auto responder = std::make_shared<QHttpServerResponder>(makeResponder(request, socket));
    if (reply.mode == FakeReply::Mode::Stall) {
        m_stalled << responder;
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
    auto stalled = std::move(m_stalled);
    m_stalled.clear();
    for (auto& r : stalled)
        if (r->socket() && r->socket()->state() == QAbstractSocket::ConnectedState)
            answer(*r, reply);
}

void FakeService::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace lumavo::test
