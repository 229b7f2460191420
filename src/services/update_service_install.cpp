// The installer half of UpdateService: download, digest, and the hand-over to the updater script.
#include "core/update_file_name.h"
#include "core/updater_script.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/process_launcher.h"
#include "services/update_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUuid>

namespace lumavo {

namespace {

const QString kNoAddress = QStringLiteral("下载地址为空");
const QString kInsecure = QStringLiteral("下载地址不安全，已中止（仅允许 https）");
const QString kBadDigest = QStringLiteral("文件校验失败，请重新下载");
const QString kStartFailed = QStringLiteral("启动更新器失败");
const QString kRestarting = QStringLiteral("正在更新，程序即将重启…");

qint64 fileSize(const QString& path) {
    return QFileInfo(path).exists() ? QFileInfo(path).size() : 0;
}

bool writeCancelFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
           f.write("cancelled: the app stopped waiting for the updater\r\n") > 0 && f.flush();
}

QString readFrom(const QString& path, qint64 offset) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(std::min(offset, f.size())))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

QCoro::Task<UpdateResult> UpdateService::performUpdate(UpdateInfo info, Progress onProgress,
                                                       std::function<void()> onStarting) {
    if (!info.downloadUrl || info.downloadUrl->isEmpty())
        co_return UpdateResult{false, kNoAddress};
    const QString address = *info.downloadUrl;
    if (!isSecureAddress(address))
        co_return UpdateResult{false, kInsecure};
    // Without a digest to check the package against, a download could only end in a failed check.
    if (!hasUsableDigest(info.sha256))
        co_return UpdateResult{false, kNoDigestText};
    const auto package = co_await downloadFile(address, std::move(onProgress));
    if (!package)
        co_return UpdateResult{false, kDownloadFailedText};
    // The digest was taken as the bytes went to disk: the file is not read again.
    if (digestMatches(package->sha256, info.sha256)) {
        if (onStarting)
            onStarting();
        co_return co_await _applyWindows(package->path);
    }
    QFile::remove(package->path);
    co_return UpdateResult{false, kBadDigest};
}

QCoro::Task<std::optional<UpdatePackage>> UpdateService::downloadFile(QString url, Progress onProgress) {
    if (!isSecureAddress(url))
        co_return std::nullopt;
    const auto name = UpdateFileName::fromUrl(url);
    if (!name)
        co_return std::nullopt;
    DownloadRequest req;
    req.url = url;
    req.targetPath = QDir(QDir::tempPath()).filePath(*name);
    req.headersTimeout = kDownloadHeadersLimit;
    req.inactivityTimeout = kDownloadSilenceLimit;
    req.totalTimeout.reset();
    req.sha256 = true;
    // Called on every piece, at most ten times a second; only a known size gives a fraction.
    req.onProgress = [onProgress](qint64 received, qint64 total) {
        if (onProgress && total > 0)
            onProgress(std::min(1.0, double(received) / double(total)));
    };
    const DownloadResult r = co_await Platform::http().download(std::move(req));
    // A partial file is removed by the download itself; a 206 cannot come without a Range asked for.
    if (!r.ok() || r.status != 200)
        co_return std::nullopt;
    co_return UpdatePackage{QDir(QDir::tempPath()).filePath(*name), r.sha256};
}

QCoro::Task<QString> UpdateService::sha256Of(QString file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        co_return QString();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // Read in pieces: the package is never held whole.
    if (!hash.addData(&f))
        co_return QString();
    co_return QString::fromLatin1(hash.result().toHex());
}

bool UpdateService::hasUsableDigest(const std::optional<QString>& expected) {
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f]{64}\\z"));
    return expected && hex.match(*expected).hasMatch();
}

bool UpdateService::digestMatches(const QString& actual, const std::optional<QString>& expected) {
    // Never skipped: an offer without a well-formed digest cannot be installed.
    if (!hasUsableDigest(expected))
        return false;
    return !actual.isEmpty() && actual == expected->toLower();
}

QCoro::Task<bool> UpdateService::verifySha256(QString file, std::optional<QString> expected) {
    if (!expected || expected->size() != 64)
        co_return false;
    co_return digestMatches(co_await sha256Of(file), expected);
}

QCoro::Task<UpdateResult> UpdateService::_applyWindows(QString file) {
    ProcessLauncher& launcher = Platform::launcher();
    const QString installDir = QFileInfo(launcher.executablePath()).absolutePath();
    const QString scriptPath = QDir(installDir).filePath(UpdaterScript::kFileName);
    {
        QSaveFile script(scriptPath);
        if (!script.open(QIODevice::WriteOnly) || script.write(UpdaterScript::text().toLatin1()) < 0 ||
            !script.commit())
            co_return UpdateResult{false, kStartFailed};
    }
    const qint64 pid = launcher.processId();
    // Both named to the script: it writes its log where this reads it, and stops when the cancel file is
    // there. The cancel file is this attempt's own, so an earlier one never stops a retry.
    const QDir temp(QDir::tempPath());
    const QString log = temp.filePath(UpdaterScript::kLogName);
    const QString cancel =
        temp.filePath(UpdaterScript::cancelFileName(QUuid::createUuid().toString(QUuid::WithoutBraces)));
    const qint64 logBefore = fileSize(log);
    qint64 updater = 0;
    if (!launcher.startDetached(UpdaterScript::powershellPath(),
                                UpdaterScript::arguments(scriptPath, installDir, file, pid, log, cancel),
                                &updater))
        co_return UpdateResult{false, kStartFailed};

    // Started is not running: only the script's first log line for this process says it took over.
    Clock& clock = Platform::clock();
    const qint64 until = clock.monotonicMs() + kUpdaterStartWaitMs;
    bool started = UpdaterScript::logShowsStart(readFrom(log, logBefore), pid);
    while (!started && clock.monotonicMs() < until) {
        co_await clock.sleep(250);
        started = UpdaterScript::logShowsStart(readFrom(log, logBefore), pid);
    }
    if (!started) {
        // The app goes on running, so an updater that starts late must not install over it.
        // Without its cancel file nothing would stop it: it is ended instead.
        if (!writeCancelFile(cancel)) {
            qDebug().noquote() << "the updater's cancel file could not be written:" << cancel;
            if (!Platform::launcher().endProcess(updater))
                qDebug().noquote() << "the updater could not be ended either, process" << updater;
        }
        co_return UpdateResult{false, kStartFailed};
    }
    // Owned by the application, so closing the progress dialog does not stop the exit.
    clock.callAfter(QCoreApplication::instance(), kExitDelayMs, [] { Platform::launcher().exitProcess(0); });
    co_return UpdateResult{true, kRestarting};
}

} // namespace lumavo
