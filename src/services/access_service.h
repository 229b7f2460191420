#pragma once

#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// The service origin, the device's identity and the bearer token for calls made on the user's behalf.
// There is no user name or password: the device login identifies the user by the device id alone.
class AccessService {
public:
    AccessService() = delete;

    // Time limits of the calls this class makes.
    static constexpr std::chrono::milliseconds kLoginLimit{6000};
    static constexpr std::chrono::milliseconds kDeleteLimit{30000};

    // The stored "api_base_url" when present (even empty), else the built-in origin. Empty = no server.
    static QCoro::Task<QString> getApiBase();
    static QString getApiBaseNow();
    // The device id; made and stored on first use.
    static QCoro::Task<QString> getDeviceId();
    // A usable token, logging in when needed; empty when none could be had.
    static QCoro::Task<QString> getToken();
    static QCoro::Task<std::optional<QString>> _ensureToken(QString base, bool force = false);
    // The payload check: "id" equals the device id and now (whole seconds) < "exp".
    static bool _tokenUsable(const QString& token, const QString& deviceId);
    static QCoro::Task<QString> _readToken();
    // A new device login when an origin is set; nothing otherwise.
    static QCoro::Task<void> forceRelogin();
    // Removes the login from this device; the device id and the dark-mode flag stay.
    static QCoro::Task<void> clearLocalAuth();
    // Asks the service to delete the account; true only on status 200.
    static QCoro::Task<bool> deleteAccountOnServer();
};

} // namespace lumavo
