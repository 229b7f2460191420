#pragma once

#include <QString>
#include <memory>
#include <typeindex>
#include <unordered_map>

namespace lumavo {

class PreferencesStore;
class SecureStore;
class HttpClient;
class Clock;
class Assets;
class Clipboard;
class UrlOpener;
class ProcessLauncher;

// Build settings the services read.
struct AppConfig {
    QString defaultOrigin = QStringLiteral(LUMAVO_API_ORIGIN);
    int versionCode = LUMAVO_VERSION_CODE;
    QString versionName = QStringLiteral(LUMAVO_VERSION_NAME);
};

// The platform objects the services reach, not owned here.
struct PlatformParts {
    PreferencesStore* prefs = nullptr;
    SecureStore* secure = nullptr;
    HttpClient* http = nullptr;
    Clock* clock = nullptr;
    Assets* assets = nullptr;
    Clipboard* clipboard = nullptr;
    UrlOpener* urlOpener = nullptr;
    ProcessLauncher* launcher = nullptr;
    AppConfig config;
};

// The process-wide context: `main` installs the real parts once, a test installs fakes through a scoped
// guard. The services' static caches and single instances live in it too (`state<T>()`), so installing a
// new context gives every service a fresh start.
class Platform {
public:
    static void install(const PlatformParts& parts);
    static void uninstall();
    static bool installed();

    static PreferencesStore& prefs();
    static SecureStore& secure();
    static HttpClient& http();
    static Clock& clock();
    static Assets& assets();
    static Clipboard& clipboard();
    static UrlOpener& urlOpener();
    static ProcessLauncher& launcher();
    static const AppConfig& config();

    // The one T of this context, made on first use.
    template <typename T> static T& state() {
        auto& slot = states()[std::type_index(typeid(T))];
        if (!slot)
            slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }

private:
    static std::unordered_map<std::type_index, std::shared_ptr<void>>& states();
};

} // namespace lumavo
