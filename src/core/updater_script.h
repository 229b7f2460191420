#pragma once

#include <QString>
#include <QStringList>

namespace lumavo {

// The PowerShell script that installs an update once the app has exited, and the command line that starts
// it. The script is fixed text: the installation folder, the package, the app's process id, the log the app
// reads and the cancel file reach it as parameters, never inside its text. Once the cancel file exists the
// script installs nothing: the app writes it when it stops waiting for the script's first log line.
class UpdaterScript {
public:
    UpdaterScript() = delete;

    static inline const QString kFileName = QStringLiteral("updater.ps1");
    static inline const QString kLogName = QStringLiteral("lumavo_update.log");
    static inline const QString kMarkerName = QStringLiteral("_update_failed.txt");

    static QString text();
    // Windows PowerShell by its full path in the system folder, never looked up on PATH.
    static QString powershellPath();
    static QStringList arguments(const QString& scriptPath, const QString& installDir, const QString& zipPath,
                                 qint64 processId, const QString& logPath, const QString& cancelPath);
    // A cancel file's name of its own for each attempt, so that writing one never stops a later attempt.
    static QString cancelFileName(const QString& attemptId);
    // Whether the log text holds the line the script writes first for the process `processId`.
    static bool logShowsStart(const QString& logText, qint64 processId);
};

} // namespace lumavo
