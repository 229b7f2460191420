#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace lumavo::test {

// LiveKit's own server for one test case or fixture: a config of its own (its API key and secret,
// 127.0.0.1 only, free ports for signalling and for media over TCP and UDP, a loopback STUN address so it
// names no public one, no Redis), its log in the test's temporary folder, printed when the test failed,
// and the process ended by its pid (terminated, then killed after a bounded wait).
//
// The binary is the one `./dev test` installs in the build folder, named by LUMAVO_LIVEKIT_SERVER; the
// tests that use it run in a network namespace of their own with only loopback up (see tests/CMakeLists).
//
//     LiveKitServer server;
//     QVERIFY2(server.start(), qPrintable(server.log()));
class LiveKitServer {
public:
    LiveKitServer();
    ~LiveKitServer();
    LiveKitServer(const LiveKitServer&) = delete;
    LiveKitServer& operator=(const LiveKitServer&) = delete;

    static QString binary();
    // Starts the server and waits until its signalling port answers; false when it did not.
    bool start(int limitMs = 60000);
    // Ends it now, as a server that goes away in the middle of a class; waits for the process.
    void stop();
    // Kills it (SIGKILL), as a server that crashes: it says goodbye to nobody. Waits for the process.
    void crash();
    bool running() const { return m_process.state() != QProcess::NotRunning; }

    QString wsUrl() const; // "ws://127.0.0.1:<port>"
    quint16 port() const { return m_port; }
    const QString& apiKey() const { return m_key; }
    const QByteArray& apiSecret() const { return m_secret; }
    QString log() const;

    // A port on 127.0.0.1 that nothing listens on now.
    static quint16 freeTcpPort();
    static quint16 freeUdpPort();

private:
    bool answers() const;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_key = QStringLiteral("lumavo-test-key");
    QByteArray m_secret;
    quint16 m_port = 0;
};

} // namespace lumavo::test
