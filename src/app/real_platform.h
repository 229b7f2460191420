#pragma once

#include "platform/assets.h"
#include "platform/audio_player_loader.h"
#include "platform/clipboard.h"
#include "platform/clock.h"
#include "platform/keychain_secure_store.h"
#include "platform/live_web_loader.h"
#include "platform/preferences_store.h"
#include "platform/process_launcher.h"
#include "platform/qt_http_client.h"
#include "platform/speech_engine_loader.h"
#include "platform/url_opener.h"

#include <QNetworkAccessManager>
#include <memory>

namespace lumavo {

// The real platform parts of a run, installed as the process's platform while this object lives.
class RealPlatform {
public:
    // `dataDir` holds the preferences file and the keyring fallback; empty = the app-data folder. `prefs`
    // is the preferences store main opened (and asked about); without one the folder's file is opened.
    // `secure` is the store openSecureStore made; without one the folder's is opened.
    explicit RealPlatform(const QString& dataDir = {}, std::unique_ptr<PreferencesStore> prefs = {},
                          std::unique_ptr<KeychainSecureStore> secure = {});
    // The secure store of the data folder, already reading the dark-mode flag, whose answer start-up waits
    // for.
    static std::unique_ptr<KeychainSecureStore> openSecureStore(const QString& dataDir);
    ~RealPlatform();
    // Maps the audio and speech libraries on worker threads, so that the first page that plays or reads
    // aloud finds them loaded; start-up itself maps neither.
    void readAhead();
    RealPlatform(const RealPlatform&) = delete;
    RealPlatform& operator=(const RealPlatform&) = delete;

private:
    SystemClock m_clock;
    QNetworkAccessManager m_network;
    QtHttpClient m_http;
    std::unique_ptr<KeychainSecureStore> m_secure;
    std::unique_ptr<PreferencesStore> m_prefs;
    ResourceAssets m_assets;
    SystemClipboard m_clipboard;
    SystemUrlOpener m_urlOpener;
    SystemProcessLauncher m_launcher;
    // Beside the app, each loaded on first use.
    SpeechEngineLoader m_speech;
    AudioPlayerLoader m_audio;
    LiveWebLoader m_liveWeb;
};

} // namespace lumavo
