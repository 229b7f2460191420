/*
 * Runs a LiveKit server binary as a child process for a test. The constructor makes a random hex
 * API secret. start() finds the binary through an environment variable, picks free loopback ports,
 * writes a YAML config into the temporary folder and launches the process, merging its output into
 * livekit.log. It then polls the log and the signalling port until both show the server is ready.
 * stop() asks the process to end twice, then kills it, while crash() kills it at once. The
 * destructor stops the process and, when the current test failed, prints the log.
 */
#include "support/livekit/livekit_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <cstdio>

namespace lumavo::test {

namespace {

// A wait on the event loop that a process's output or a timer ends.
void turn(int ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, ms);
}

} // namespace

LiveKitServer::LiveKitServer() {
    // A fresh secret per server: long enough for the server's minimum, and no test can lean on another's.
    QByteArray bytes(24, Qt::Uninitialized);
    // Fills 24 / 4 = 6 quint32 words, which is all 24 bytes, so the hex secret has 48 characters.
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    m_secret = bytes.toHex();
}

LiveKitServer::~LiveKitServer() {
    stop();
    // Printed after stop(), so the log holds everything the process wrote.
    if (QTest::currentTestFailed()) {
        const QByteArray text = log().toUtf8();
        std::fprintf(stderr, "---- LiveKit server log ----\n%s---- end of the server log ----\n",
                     text.constData());
    }
}

QString LiveKitServer::binary() {
    return qEnvironmentVariable("LUMAVO_LIVEKIT_SERVER");
}

// The system picks the port. The probe closes when it goes out of scope, so the port stays free
// only until something else takes it.
quint16 LiveKitServer::freeTcpPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

quint16 LiveKitServer::freeUdpPort() {
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

QString LiveKitServer::wsUrl() const {
    return QStringLiteral("ws://127.0.0.1:%1").arg(m_port);
}

QString LiveKitServer::log() const {
    QFile file(m_dir.filePath(QStringLiteral("livekit.log")));
    // Empty before the first start() or when the log file cannot be read.
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

bool LiveKitServer::answers() const {
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, m_port);
    // Counts as answering only when a TCP connection succeeds within 1 s.
    return probe.waitForConnected(1000);
}

bool LiveKitServer::start(int limitMs) {
    const QString path = binary();
    // Fails without launching anything when LUMAVO_LIVEKIT_SERVER is unset, names no existing
    // file, or the temporary folder could not be made.
    if (path.isEmpty() || !QFile::exists(path) || !m_dir.isValid())
        return false;
    // Three different ports: each probe holds its port until the next is taken.
    QTcpServer signalling;
    signalling.listen(QHostAddress::LocalHost, 0);
    QTcpServer media;
    media.listen(QHostAddress::LocalHost, 0);
    // Both ports are read while both listeners are open, so the signalling and TCP media ports
    // differ. Both are closed before launch so the server can bind them.
    m_port = signalling.serverPort();
    const quint16 tcpPort = media.serverPort();
    const quint16 udpPort = freeUdpPort();
    signalling.close();
    media.close();
    // Each arg() fills the lowest placeholders left: the first three give the ports for %1 to %3,
    // the two-argument arg() gives the key and secret for %4 and %5, then come the STUN port for
    // %6 and the log level for %7.
    const QString config = QStringLiteral("port: %1\n"
                                          "bind_addresses: [127.0.0.1]\n"
                                          "rtc:\n"
                                          "  tcp_port: %2\n"
                                          "  udp_port: %3\n"
                                          "  node_ip: 127.0.0.1\n"
                                          "  use_external_ip: false\n"
                                          "  enable_loopback_candidate: true\n"
                                          "  stun_servers: [\"127.0.0.1:%6\"]\n"
                                          "keys:\n"
                                          "  %4: %5\n"
                                          "logging:\n"
                                          "  level: %7\n")
                               .arg(m_port)
                               .arg(tcpPort)
                               .arg(udpPort)
                               .arg(m_key, QString::fromLatin1(m_secret))
                               .arg(freeUdpPort()) // nothing answers there
                               // debug, to see the ICE candidates
                               .arg(qEnvironmentVariable("LUMAVO_LIVEKIT_LOG_LEVEL", QStringLiteral("info")));
    QFile file(m_dir.filePath(QStringLiteral("livekit.yaml")));
    // write() returns -1 on error, which also counts as failure.
    if (!file.open(QIODevice::WriteOnly) || file.write(config.toUtf8()) < 0)
        return false;
    file.close();
    m_process.setProgram(path);
    m_process.setArguments({QStringLiteral("--config"), file.fileName()});
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // The log file is truncated on each start, so log() reflects only this run.
    m_process.setStandardOutputFile(m_dir.filePath(QStringLiteral("livekit.log")));
    m_process.start();
    if (!m_process.waitForStarted(10000))
        return false;
    // Its log says when it listens; the port is then tried until it answers.
    QDeadlineTimer limit(limitMs);
    // The loop also ends as soon as the process exits, so a server that dies at once, for example
    // on a bad config, fails fast rather than after limitMs.
    while (!limit.hasExpired() && running()) {
        // The log line alone is not taken as ready: the signalling port must also accept a
        // connection.
        if (log().contains(QStringLiteral("starting LiveKit server")) && answers())
            return true;
        turn(50);
    }
    return false;
}

void LiveKitServer::stop() {
    // Returns at once when the process is not running, so stop() after crash() or a second stop()
    // does nothing.
    if (m_process.state() == QProcess::NotRunning)
        return;
    // A second end signal makes it leave its rooms at once rather than wait for them to empty.
    m_process.terminate();
    if (m_process.waitForFinished(1000))
        return;
    // The second terminate comes only when the process is still running after 1 s. A kill follows
    // after 5 more seconds.
    m_process.terminate();
    if (!m_process.waitForFinished(5000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

void LiveKitServer::crash() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    // Killed without a terminate first, then waited for up to 5 s.
    m_process.kill();
    m_process.waitForFinished(5000);
}

} // namespace lumavo::test
