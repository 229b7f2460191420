#include "platform/process_launcher.h"

#include <QCoreApplication>
#include <QProcess>

namespace lumavo {

QString SystemProcessLauncher::executablePath() const {
    return QCoreApplication::applicationFilePath();
}
qint64 SystemProcessLauncher::processId() const {
    return QCoreApplication::applicationPid();
}
bool SystemProcessLauncher::startDetached(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}
void SystemProcessLauncher::exitProcess(int code) {
    QCoreApplication::exit(code);
}

} // namespace lumavo
