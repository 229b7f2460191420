#pragma once

#include <QByteArray>
#include <QString>

#include <arpa/inet.h>
#include <atomic>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace bench {

// An HTTP server on 127.0.0.1 that answers every request with one fixed 200 reply from a thread of its
// own, as a service on another machine would: writing a long reply costs the app's UI thread nothing,
// unlike the fake service, which runs on it.
class ThreadedReplyServer {
public:
    explicit ThreadedReplyServer(QByteArray body) {
        m_reply = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                  QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(m_socket, 8);
        socklen_t len = sizeof addr;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~ThreadedReplyServer() {
        m_stop = true;
        ::shutdown(m_socket, SHUT_RDWR);
        ::close(m_socket);
        m_thread.join();
    }
    ThreadedReplyServer(const ThreadedReplyServer&) = delete;
    ThreadedReplyServer& operator=(const ThreadedReplyServer&) = delete;

    QString origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }

private:
    void serve() {
        while (!m_stop) {
            const int client = ::accept(m_socket, nullptr, nullptr);
            if (client < 0)
                return;
            // The whole request (its head and the body it announces), then the whole reply.
            QByteArray request;
            char buf[65536];
            qsizetype headEnd = -1;
            qsizetype wanted = -1;
            while (wanted < 0 || request.size() < wanted) {
                const ssize_t n = ::read(client, buf, sizeof buf);
                if (n <= 0)
                    break;
                request.append(buf, n);
                if (headEnd < 0 && (headEnd = request.indexOf("\r\n\r\n")) >= 0) {
                    qsizetype length = 0;
                    for (const QByteArray& line : request.left(headEnd).split('\n'))
                        if (line.toLower().startsWith("content-length:"))
                            length = line.mid(15).trimmed().toLongLong();
                    wanted = headEnd + 4 + length;
                }
            }
            qsizetype sent = 0;
            while (sent < m_reply.size()) {
                const ssize_t n =
                    ::send(client, m_reply.constData() + sent, size_t(m_reply.size() - sent), MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += n;
            }
            ::shutdown(client, SHUT_WR);
            while (::read(client, buf, sizeof buf) > 0) {
            }
            ::close(client);
        }
    }

    QByteArray m_reply;
    int m_socket = -1;
    quint16 m_port = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace bench
