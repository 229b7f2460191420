#include "platform/single_instance.h"

#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLocalSocket>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace lumavo {

namespace {
// A socket path in the data folder itself is private to the user; Unix limits such paths to about 100
// bytes, and Windows names pipes in one namespace, so both fall back to a name hashed from the folder.
QString serverNameFor(const QString& dataDir) {
    const QByteArray hash =
        QCryptographicHash::hash(QDir(dataDir).absolutePath().toUtf8(), QCryptographicHash::Sha256).toHex();
    const QString hashed = QStringLiteral("lumavo-") + QString::fromLatin1(hash.left(24));
#ifdef Q_OS_WIN
    return hashed;
#else
    const QString inFolder = QDir(dataDir).absoluteFilePath(QStringLiteral(".instance.sock"));
    return inFolder.toUtf8().size() < 100 ? inFolder : hashed;
#endif
}
} // namespace

SingleInstance::SingleInstance(const QString& dataDir, QObject* parent)
    : QObject(parent), m_dataDir(dataDir), m_serverName(serverNameFor(dataDir)),
#ifdef Q_OS_UNIX
      m_lockPath(QDir(dataDir).absoluteFilePath(QStringLiteral(".instance.lock"))) {
#else
      m_lock(QDir(dataDir).absoluteFilePath(QStringLiteral(".instance.lock"))) {
    m_lock.setStaleLockTime(0); // stale only when its process is gone, however long it has run
#endif
    connect(&m_server, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
}

SingleInstance::~SingleInstance() {
    m_server.close();
#ifdef Q_OS_UNIX
    // The file stays: removing it could let a start that has just opened it lock a file nobody else sees.
    if (m_lockFd >= 0)
        ::close(m_lockFd);
#endif
}

#ifdef Q_OS_UNIX
bool SingleInstance::holdsLock() const {
    return m_lockFd >= 0;
}

SingleInstance::Lock SingleInstance::takeLock() {
    const int fd = ::open(QFile::encodeName(m_lockPath).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return Lock::Unavailable;
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        m_lockFd = fd;
        return Lock::Taken;
    }
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? Lock::Held : Lock::Unavailable;
}
#else
bool SingleInstance::holdsLock() const {
    return m_lock.isLocked();
}

SingleInstance::Lock SingleInstance::takeLock() {
    if (m_lock.tryLock(0))
        return Lock::Taken;
    return m_lock.error() == QLockFile::LockFailedError ? Lock::Held : Lock::Unavailable;
}
#endif

bool SingleInstance::claim() {
    if (holdsLock())
        return true;
    QDir().mkpath(m_dataDir);
    switch (takeLock()) {
    case Lock::Taken:
        QLocalServer::removeServer(m_serverName); // a socket left by a copy that crashed
        m_server.setSocketOptions(QLocalServer::UserAccessOption);
        if (!m_server.listen(m_serverName))
            qDebug().noquote() << "single instance: cannot listen, a second start will not find this one:"
                               << m_server.errorString();
        return true;
    case Lock::Unavailable:
        qDebug().noquote() << "single instance: no lock file in" << m_dataDir << "- running without one";
        return true;
    case Lock::Held:
        break;
    }
    QLocalSocket socket;
    socket.connectToServer(m_serverName);
    // A local connection is made or refused at once; the bounds only guard against a stuck peer.
    if (socket.waitForConnected(2000)) {
        socket.write("raise\n");
        socket.waitForBytesWritten(2000);
        socket.disconnectFromServer();
    } else {
        qDebug().noquote() << "single instance: the running copy did not answer:" << socket.errorString();
    }
    return false;
}

void SingleInstance::acceptConnections() {
    while (QLocalSocket* socket = m_server.nextPendingConnection()) {
        if (socket->state() == QLocalSocket::UnconnectedState) {
            socket->deleteLater();
            continue;
        }
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        socket->disconnectFromServer();
    }
    emit activationRequested();
}

} // namespace lumavo
