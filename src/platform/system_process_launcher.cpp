/*
 * Reports the running executable and process id, starts detached child processes, force-ends a
 * process by id, and asks the Qt event loop to exit with a code.
 */
#include "platform/process_launcher.h"

#include <QCoreApplication>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <csignal>
#include <sys/types.h>
#endif

namespace lumavo {

QString SystemProcessLauncher::executablePath() const {
    return QCoreApplication::applicationFilePath();
}
qint64 SystemProcessLauncher::processId() const {
    return QCoreApplication::applicationPid();
}
bool SystemProcessLauncher::startDetached(const QString& program, const QStringList& arguments, qint64* pid) {
    return QProcess::startDetached(program, arguments, QString(), pid);
}
bool SystemProcessLauncher::endProcess(qint64 pid) {
    // Ids of zero or below are refused, because kill treats them as process groups.
    if (pid <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, DWORD(pid));
    if (!process)
        return false;
    // The ended process exits with code 1.
    const bool ended = TerminateProcess(process, 1) != 0;
    CloseHandle(process);
    return ended;
#else
    return ::kill(pid_t(pid), SIGKILL) == 0;
#endif
}
void SystemProcessLauncher::exitProcess(int code) {
    // Returns at once; the loop stops once control gets back to it.
    QCoreApplication::exit(code);
}

} // namespace lumavo
