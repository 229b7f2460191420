#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class QHttpServerResponder;

namespace lumavo::test {

// One request as the service received it.
struct RecordedRequest {
    QByteArray method;
    QString path;  // without the query
    QString query; // as sent, percent-encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    QByteArray header(const QByteArray& name) const; // case-insensitive; empty when absent
    bool hasHeader(const QByteArray& name) const;
};

// How the service answers one route.
struct FakeReply {
    enum class Mode {
        Answer, // status and body
        Stall,  // never answers; the client's limit ends the call
        CutOff, // announces more bytes than it sends, then closes
        Close,  // closes the connection without a word
    };
    Mode mode = Mode::Answer;
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers; // sent besides Content-Type and Content-Length

    static FakeReply make(Mode mode, int status, const QByteArray& body,
                          const QByteArray& contentType = "application/json") {
        FakeReply r;
        r.mode = mode;
        r.status = status;
        r.body = body;
        r.contentType = contentType;
        return r;
    }
    static FakeReply json(int status, const QByteArray& body) { return make(Mode::Answer, status, body); }
    static FakeReply text(int status, const QByteArray& body) {
        return make(Mode::Answer, status, body, "text/plain; charset=utf-8");
    }
    static FakeReply stall() { return make(Mode::Stall, 0, {}); }
    static FakeReply cutOff(const QByteArray& partial) { return make(Mode::CutOff, 200, partial); }
    static FakeReply close() { return make(Mode::Close, 0, {}); }
    static FakeReply redirect(const QString& location, int status = 302) {
        FakeReply r = make(Mode::Answer, status, {});
        r.headers.append({"Location", location.toUtf8()});
        return r;
    }
};

// The service on 127.0.0.1 at a free port: answers each "METHOD /path" as told (404 for anything else)
// and records every request it gets.
class FakeService : public QAbstractHttpServer {
public:
    FakeService();
    ~FakeService() override;

    QString origin() const; // "http://127.0.0.1:<port>"

    // Sets the answer for a route, e.g. on("POST", "/api/v1/auth/device-login", FakeReply::json(200, ...)).
    void on(const QByteArray& method, const QString& path, FakeReply reply);
    // Answers by a function of the request (for answers that change between calls).
    void on(const QByteArray& method, const QString& path,
            std::function<FakeReply(const RecordedRequest&)> fn);
    // Queues answers used once each, before the standing one.
    void once(const QByteArray& method, const QString& path, FakeReply reply);

    QList<RecordedRequest> requests() const { return m_requests; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    int count(const QString& path) const { return int(requestsTo(path).size()); }
    void clearRequests() { m_requests.clear(); }

    // Answers every stalled request now with the given reply.
    void releaseStalled(const FakeReply& reply);
    int stalledCount() const { return int(m_stalled.size()); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void answer(QHttpServerResponder& responder, const FakeReply& reply);
    quint16 m_port = 0;
    QMap<QString, std::function<FakeReply(const RecordedRequest&)>> m_routes;
    QMap<QString, QList<FakeReply>> m_once;
    QList<RecordedRequest> m_requests;
    QList<std::shared_ptr<QHttpServerResponder>> m_stalled;
};

} // namespace lumavo::test
