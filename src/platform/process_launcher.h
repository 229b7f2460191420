#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace lumavo {

class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;
    virtual QString executablePath() const = 0;
    virtual qint64 processId() const = 0;
    // Starts a detached process; false when it could not be started. `pid`, when given, gets its id.
    virtual bool startDetached(const QString& program, const QStringList& arguments, qint64* pid) = 0;
    // Ends a process this one started, at once; false when it could not be ended (or was gone).
    virtual bool endProcess(qint64 pid) = 0;
    virtual void exitProcess(int code) = 0;
};

class SystemProcessLauncher : public ProcessLauncher {
public:
    QString executablePath() const override;
    qint64 processId() const override;
    bool startDetached(const QString& program, const QStringList& arguments, qint64* pid) override;
    bool endProcess(qint64 pid) override;
    void exitProcess(int code) override;
};

} // namespace lumavo
