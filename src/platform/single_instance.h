#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>

namespace lumavo {

// One running copy per data folder. Two copies would each keep their own write-through cache over the
// same preferences file, and the last writer would win key by key. The first start holds a lock file in
// the folder and listens on a per-user local socket; a later start finds the lock taken, asks the running
// copy to come forward and is told to exit. A lock left by a copy that crashed is taken over.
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

    QString m_dataDir;
    QString m_serverName;
    QLockFile m_lock;
    QLocalServer m_server;
};

} // namespace lumavo
