#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QtGlobal>

namespace lumavo {

// One running copy per data folder. Two copies would each keep their own write-through cache over the
// same preferences file, and the last writer would win key by key. The first start holds a lock on a file
// in the folder and listens on a per-user local socket; a later start finds the lock taken, asks the
// running copy to come forward and is told to exit. A copy that crashed or was killed holds nothing: on
// Unix the lock is the system's own on the open file (flock), which ends with the process and needs no
// write to the disk, so taking it costs start-up no wait on a busy disk.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    explicit SingleInstance(const QString& dataDir, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this process is now the running copy (also when the folder cannot hold a lock: nothing
    // else could then run either). False when another copy runs; it has been asked to come forward.
    bool claim();

signals:
    // A later start asked this copy to bring its window to the front.
    void activationRequested();

private:
    void acceptConnections();

    enum class Lock { Taken, Held, Unavailable };
    Lock takeLock();
    bool holdsLock() const;

    QString m_dataDir;
    QString m_serverName;
#ifdef Q_OS_UNIX
    QString m_lockPath;
    int m_lockFd = -1; // open, and locked, while this copy holds the folder
#else
    QLockFile m_lock;
#endif
    QLocalServer m_server;
};

} // namespace lumavo
