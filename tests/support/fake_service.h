#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPointer>
#include <QString>
#include <QTcpSocket>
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

    // Streamed answers (files): with any of these set the body goes out in pieces as the socket drains.
    bool stream = false;
    bool chunked = false;      // Transfer-Encoding: chunked, one chunk a piece, length not announced
    bool honourRange = false;  // "Range: bytes=N-" gets 206 with Content-Range, or 416 past the end
    bool held = false;         // headers at once, each piece only on FakeService::sendPieces()
    int pieceSize = 64 * 1024; // bytes a piece (a chunk when chunked)
    qint64 generatedSize = -1; // >= 0: the body is that many bytes of generatedBytes(), never held whole
    qint64 cutAfter = -1;      // >= 0: the connection closes after this many bytes of the body sent
    bool streamed() const {
        return stream || chunked || honourRange || held || generatedSize >= 0 || cutAfter >= 0;
    }
    qint64 bodySize() const { return generatedSize >= 0 ? generatedSize : body.size(); }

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

    // A file answer: 200 with the body as application/octet-stream, written piece by piece.
    static FakeReply file(const QByteArray& body) {
        FakeReply r = make(Mode::Answer, 200, body, "application/octet-stream");
        r.stream = true;
        return r;
    }
    // A file of `size` bytes of generatedBytes(), written piece by piece.
    static FakeReply generated(qint64 size) {
        FakeReply r = file({});
        r.generatedSize = size;
        return r;
    }
    // The file in chunks of `chunkSize` bytes.
    static FakeReply chunkedFile(const QByteArray& body, int chunkSize) {
        FakeReply r = file(body);
        r.chunked = true;
        r.pieceSize = chunkSize;
        return r;
    }
    // The file's headers at once, then a piece of `pieceSize` bytes each time the test calls sendPieces().
    static FakeReply slowFile(const QByteArray& body, int pieceSize) {
        FakeReply r = file(body);
        r.held = true;
        r.pieceSize = pieceSize;
        return r;
    }
    // Announces the whole file, sends its first `sent` bytes and closes.
    static FakeReply cutOffFile(const QByteArray& body, qint64 sent) {
        FakeReply r = file(body);
        r.cutAfter = sent;
        return r;
    }
    FakeReply ranged() const {
        FakeReply r = *this;
        r.honourRange = true;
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

    // Sends the next `pieces` pieces of every held answer (FakeReply::held), ending those that are
    // complete; returns how many held answers are still open.
    int sendPieces(int pieces = 1);
    // Held answers still open (their connection alive, bytes left to send).
    int heldCount() const;
    // The bytes of a generated body (FakeReply::generatedSize) from `offset`: the same for every call.
    static QByteArray generatedBytes(qint64 offset, qint64 length);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void answer(QHttpServerResponder& responder, const FakeReply& reply);
    struct Stream;
    void startStream(QTcpSocket* socket, const FakeReply& reply, const RecordedRequest& request);
    // Writes pieces while the socket has room (or `pieces` pieces of a held stream).
    void pump(const std::shared_ptr<Stream>& stream, int pieces = -1);
    void finishStream(const std::shared_ptr<Stream>& stream);
    QList<std::shared_ptr<Stream>> m_streams;
    quint16 m_port = 0;
    QMap<QString, std::function<FakeReply(const RecordedRequest&)>> m_routes;
    QMap<QString, QList<FakeReply>> m_once;
    QList<RecordedRequest> m_requests;
    struct Stalled {
        std::shared_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket; // the responder's own pointer dangles once the client has gone
    };
    QList<Stalled> m_stalled;
};

} // namespace lumavo::test
