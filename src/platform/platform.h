#pragma once

#include "platform/app_config.h"

#include <QString>
#include <memory>
#include <typeindex>

namespace lumavo {

class PreferencesStore;
class SecureStore;
class HttpClient;
class Clock;
class Assets;
class Clipboard;
class UrlOpener;
class ProcessLauncher;
class SpeechEngineFactory;
class LiveRooms;
class AudioPlayerFactory;
class LiveWebLoader;

// Build settings the services read.
struct AppConfig {
    QString defaultOrigin = QString::fromUtf8(app_config::kApiOrigin);
    int versionCode = app_config::kVersionCode;
    QString versionName = QString::fromUtf8(app_config::kVersionName);
    // The contact page's support address and WeChat official account.
    QString supportEmail = QString::fromUtf8(app_config::kSupportEmail);
    QString wechatAccount = QString::fromUtf8(app_config::kWechatAccount);
    // Plain http to this computer passes where only https is allowed (service origins from a reply, the
    // update package): for tests against the local fake service, never set by the app.
    bool loopbackHttpAllowed = false;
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
    SpeechEngineFactory* speech = nullptr;
    LiveRooms* liveRooms = nullptr;
    LiveWebLoader* liveWebLoader = nullptr; // makes the rooms on first use when `liveRooms` is null
    AudioPlayerFactory* audio = nullptr;
    // The user's documents folder; empty = the system's.
    QString documentsDir;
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
    // Changes the build settings of the installed context and keeps everything else (the services' state).
    static void setConfig(const AppConfig& config);

    static PreferencesStore& prefs();
    static SecureStore& secure();
    static HttpClient& http();
    static Clock& clock();
    static Assets& assets();
    static Clipboard& clipboard();
    static UrlOpener& urlOpener();
    static ProcessLauncher& launcher();
    static SpeechEngineFactory& speech();
    // Null when there is no room backend (the web part did not load).
    static LiveRooms* liveRooms();
    static AudioPlayerFactory& audio();
    static QString documentsDir();
    static const AppConfig& config();

    // The one T of this context, made on first use, on the UI thread only. States go in reverse order of
    // creation when the context is uninstalled, so one may use a state made before it until it goes.
    template <typename T> static T& state() {
        if (void* found = findState(typeid(T)))
            return *static_cast<T*>(found);
        // Made before it is added: a state that T's constructor asks for is made before T and goes after it.
        return *static_cast<T*>(
            addState(typeid(T), std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); })));
    }

private:
    static void* findState(std::type_index type);
    static void* addState(std::type_index type, std::shared_ptr<void> state);
};

} // namespace lumavo
