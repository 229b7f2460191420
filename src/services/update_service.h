#pragma once

#include <QString>
#include <chrono>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>
#include <utility>

namespace lumavo {

// The answer of an update check; the default value means no update.
struct UpdateInfo {
    bool available = false;
    bool force = false;
    std::optional<QString> versionName;
    std::optional<qint64> versionCode;
    std::optional<QString> downloadUrl; // absolute
    std::optional<QString> releaseNotes;
    std::optional<qint64> sizeBytes;
    std::optional<QString> serverApiBase;
    std::optional<QString> sha256; // the expected digest, hex
};

// One installation attempt: whether it went through, and the text the progress dialog shows.
using UpdateResult = std::pair<bool, QString>;

// A downloaded package: its path and the SHA-256 of its bytes (lower-case hex), taken as they arrived.
struct UpdatePackage {
    QString path;
    QString sha256;
};

// Asks the service for a newer version, keeps a forced update until the installed version reaches it, keeps
// the user's update settings, and downloads and hands over a package (the installer half, in
// update_service_install.cpp). The version code compared everywhere is the build's own.
class UpdateService {
public:
    UpdateService() = delete;

    static inline const QString kBlockedCodeKey = QStringLiteral("update_blocked_until_code");
    static inline const QString kBlockedNameKey = QStringLiteral("update_blocked_version_name");
    static inline const QString kBlockedUrlKey = QStringLiteral("update_blocked_download_url");
    static inline const QString kBlockedNotesKey = QStringLiteral("update_blocked_release_notes");
    static inline const QString kFrequencyKey = QStringLiteral("update_frequency");
    static inline const QString kOnlyWifiKey = QStringLiteral("update_only_wifi");
    static inline const QString kAutoInstallKey = QStringLiteral("update_auto_install");
    static inline const QString kLastCheckKey = QStringLiteral("update_last_check_ts");

    static constexpr std::chrono::milliseconds kCheckLimit{10000};
    // The package's reply must begin within this, and a body that falls silent as long ends the call too
    // (the download counts silence from the start, so a shorter one would cut the wait for the reply).
    static constexpr std::chrono::milliseconds kDownloadHeadersLimit{900000};
    static constexpr std::chrono::milliseconds kDownloadSilenceLimit{900000};
    // How long the updater has to write its first log line before its start counts as failed.
    static constexpr int kUpdaterStartWaitMs = 15000;
    static constexpr int kExitDelayMs = 800;
    static inline const QString kDownloadFailedText = QStringLiteral("下载失败，请检查网络后重试");
    // An offer without a digest that could be checked: nothing is downloaded.
    static inline const QString kNoDigestText =
        QStringLiteral("更新缺少有效的校验码，无法确认安装包完整，未下载");

    // --- The check and the forced-update gate.

    // Never fails: every failure is the empty UpdateInfo.
    static QCoro::Task<UpdateInfo> checkForUpdate(bool force = false);
    // The same check, telling a failure (no origin, no answer, a status other than 200, a malformed reply)
    // from an answer without an update.
    struct CheckOutcome {
        UpdateInfo info;
        bool failed = false;
    };
    static QCoro::Task<CheckOutcome> check(bool force);
    static QCoro::Task<bool> shouldCheck(bool force);
    // Loads the gate once at start-up; a failure leaves it unknown, which counts as no gate.
    static QCoro::Task<void> loadGate();
    static QCoro::Task<void> _applyGate(bool forced, qint64 code, std::optional<QString> name,
                                        std::optional<QString> url, std::optional<QString> notes);
    // A download address made absolute against `base`.
    static std::optional<QString> _absoluteUrl(const std::optional<QString>& url, const QString& base);
    // An origin a reply may move the app to: https with a host and nothing but a path; trailing "/" removed.
    static std::optional<QString> acceptedOrigin(const QString& text);

    static qint64 blockedCode();
    static QString blockedVersionName();
    static QString blockedDownloadUrl();
    static QString blockedReleaseNotes();
    // Whether a forced update above this build's version is pending.
    static bool gatePending();
    // The offer made from the stored gate (it carries no digest).
    static UpdateInfo gateInfo();
    // The offer to install: `info` itself when it has a usable digest; otherwise the service is asked again
    // (forced), and its offer is taken when it has an address, else `info` stays. None when that check
    // failed: without a digest nothing can be installed, so nothing is downloaded.
    static QCoro::Task<std::optional<UpdateInfo>> offerToInstall(UpdateInfo info);

    // --- Settings; a failing store reaches the caller.
    static QCoro::Task<QString> getFrequency();
    static QCoro::Task<bool> getOnlyWifi();
    static QCoro::Task<bool> getAutoInstall();
    static QCoro::Task<void> setFrequency(QString value);
    static QCoro::Task<void> setOnlyWifi(bool value);
    static QCoro::Task<void> setAutoInstall(bool value);

    // --- The installer. Never fails: every failure is a pair with false.
    using Progress = std::function<void(double fraction)>;
    // `onStarting` is called once the package is checked, as the hand-over to the updater begins.
    static QCoro::Task<UpdateResult> performUpdate(UpdateInfo info, Progress onProgress,
                                                   std::function<void()> onStarting = {});
    // The package in the temporary folder with its digest, none when it could not be had.
    static QCoro::Task<std::optional<UpdatePackage>> downloadFile(QString url, Progress onProgress);
    // False unless `expected` is 64 hex digits equal (in any case) to the file's digest.
    static QCoro::Task<bool> verifySha256(QString file, std::optional<QString> expected);
    // The same test on a digest already taken (lower-case hex).
    static bool digestMatches(const QString& actual, const std::optional<QString>& expected);
    // Whether `expected` is 64 hex digits, the only digest a package can be checked against.
    static bool hasUsableDigest(const std::optional<QString>& expected);
    // Lower-case hex; empty when the file cannot be read.
    static QCoro::Task<QString> sha256Of(QString file);
    static QCoro::Task<UpdateResult> _applyWindows(QString file);
    // https, or http to this computer where the build setting allows it; the scheme in any case.
    static bool isSecureAddress(const QString& url);

    struct Gate {
        std::optional<qint64> code; // none: not loaded
        QString name, url, notes;
    };
};

} // namespace lumavo
