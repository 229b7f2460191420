/*
 * Holds the updater's PowerShell text and builds what the app needs around it: the full path of
 * PowerShell, the command line, the cancel file name for each attempt and the test for the
 * script's first log line. The order of the arguments list matches the script's param block
 * (release, zip, ppid, logPath, cancel), so the two must change together. logShowsStart looks for
 * the exact line the script logs after its first cancel check, so its wording must match that
 * Write-Log call.
 */
#include "core/updater_script.h"

#include <QDir>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace lumavo {

namespace {

// Errors continue: every step runs even when one before failed, and the app is always restarted.
const char kScript[] = R"ps1(param(
    [string]$release,
    [string]$zip,
    [string]$ppid,
    [string]$logPath,
    [string]$cancel
)
$ErrorActionPreference = 'Continue'
# The log is where the app reads it; TEMP only when the app named none.
if ($logPath) { $log = $logPath } else { $log = Join-Path $env:TEMP 'lumavo_update.log' }
$utf8 = New-Object System.Text.UTF8Encoding($false)

function Write-Log([string]$message) {
    $line = '[' + (Get-Date -Format 'yyyy-MM-dd HH:mm:ss') + '] ' + $message + "`r`n"
    try { [System.IO.File]::AppendAllText($log, $line, $utf8) } catch { }
}

# The app writes this file when it gave up waiting for this updater and went on running: then nothing
# may be installed over it, and it is not started a second time.
function Stop-IfCancelled([string]$when) {
    if ($cancel -and (Test-Path -LiteralPath $cancel)) {
        Write-Log "cancelled by the app $when; nothing installed"
        Remove-Item -LiteralPath $cancel -Force -ErrorAction SilentlyContinue
        exit 0
    }
}

Stop-IfCancelled 'before the start'
Write-Log "updater start; release=$release zip=$zip ppid=$ppid"

# The files of a running installation are locked: wait for the app itself, not a fixed time.
if ($ppid -and $ppid -ne '0') {
    try {
        $proc = Get-Process -Id ([int]$ppid) -ErrorAction SilentlyContinue
        if ($proc) {
            Write-Log "waiting for main process $ppid to exit..."
            $null = $proc.WaitForExit(60000)
        }
    } catch {
        Write-Log ('wait failed: ' + $_.Exception.Message)
    }
}
Start-Sleep -Seconds 1
Stop-IfCancelled 'while waiting'

# Releasing file locks often takes a few seconds more.
$ok = $false
$err = ''
for ($i = 1; $i -le 5; $i++) {
    try {
        Expand-Archive -LiteralPath $zip -DestinationPath $release -Force -ErrorAction Stop
        $ok = $true
        break
    } catch {
        $err = $_.Exception.Message
        Write-Log "extract attempt $i failed: $err"
        if ($i -lt 5) { Start-Sleep -Seconds 2 }
    }
}

$marker = Join-Path $release '_update_failed.txt'
if ($ok) {
    Write-Log 'extract OK; restarting'
    Remove-Item -LiteralPath $zip -Force -ErrorAction SilentlyContinue
    Remove-Item -LiteralPath $marker -Force -ErrorAction SilentlyContinue
} else {
    # A failed update must never pass silently.
    Write-Log "EXTRACT FAILED after retries: $err"
    try {
        $when = Get-Date -Format 'yyyy-MM-dd HH:mm:ss'
        $text = "last update failed: $err`r`nzip: $zip`r`nat: $when`r`n"
        [System.IO.File]::WriteAllText($marker, $text, $utf8)
    } catch { }
}

try {
    Start-Process -FilePath (Join-Path $release 'lumavo.exe') -WorkingDirectory $release
} catch {
    Write-Log ('restart failed: ' + $_.Exception.Message)
}
)ps1";

} // namespace

QString UpdaterScript::text() {
    // The script text is ASCII, so Latin-1 decoding keeps it as written.
    return QString::fromLatin1(kScript);
}

QString UpdaterScript::powershellPath() {
    // The usual system folder is the fallback when the real one cannot be asked for or the
    // platform is not Windows.
    QString system = QStringLiteral("C:\\Windows\\System32");
#ifdef Q_OS_WIN
    wchar_t buffer[MAX_PATH];
    const UINT n = GetSystemDirectoryW(buffer, MAX_PATH);
    // GetSystemDirectoryW returns 0 on failure and the needed size when the buffer is too small,
    // so only a length between 1 and MAX_PATH - 1 is a usable path.
    if (n > 0 && n < MAX_PATH)
        system = QString::fromWCharArray(buffer, int(n));
#endif
    return system + QStringLiteral("\\WindowsPowerShell\\v1.0\\powershell.exe");
}

QStringList UpdaterScript::arguments(const QString& scriptPath, const QString& installDir,
                                     const QString& zipPath, qint64 processId, const QString& logPath,
                                     const QString& cancelPath) {
    // -File passes the five values after the script path as its positional parameters, in order:
    // release, zip, ppid, logPath and cancel. -ExecutionPolicy Bypass lets the script run for this
    // one call.
    return {QStringLiteral("-ExecutionPolicy"),
            QStringLiteral("Bypass"),
            QStringLiteral("-File"),
            QDir::toNativeSeparators(scriptPath),
            QDir::toNativeSeparators(installDir),
            QDir::toNativeSeparators(zipPath),
            QString::number(processId),
            QDir::toNativeSeparators(logPath),
            QDir::toNativeSeparators(cancelPath)};
}

QString UpdaterScript::cancelFileName(const QString& attemptId) {
    // The attempt id sits between a fixed prefix and the ".cancel" extension, so "abc" gives
    // "lumavo_update_abc.cancel".
    return QStringLiteral("lumavo_update_") + attemptId + QStringLiteral(".cancel");
}

bool UpdaterScript::logShowsStart(const QString& logText, qint64 processId) {
    const QString tail = QStringLiteral(" ppid=") + QString::number(processId);
    // The script ends its lines with CRLF, so each line loses its trailing "\r" before its end is
    // compared.
    for (QString line : logText.split(u'\n')) {
        if (line.endsWith(u'\r'))
            line.chop(1);
        // The line must end with " ppid=" and this id; the leading space keeps id 23 from matching
        // a line that ends " ppid=123".
        if (line.contains(QStringLiteral("] updater start; release=")) && line.endsWith(tail))
            return true;
    }
    return false;
}

} // namespace lumavo
