/*
 * Gathers the process's real platform services and opens the preferences and secure stores in the
 * data folder when main has not supplied them. It then installs pointers to all of them as the
 * global Platform for as long as this object lives.
 */
#include "app/real_platform.h"

#include "platform/platform.h"
#include "platform/qt_keychain_keyring.h"
#include "platform/sqlite_preferences_store.h"
#include "services/dark_mode_flag.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace lumavo {

namespace {
QDir dataFolder(const QString& dataDir) {
    // An empty dataDir falls back to Qt's writable app-data location. The keyring fallback file
    // and the preferences database are both resolved under this same folder.
    return QDir(dataDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                  : dataDir);
}

std::unique_ptr<KeychainSecureStore> makeSecureStore(const QString& dataDir, Clock& clock) {
    return std::make_unique<KeychainSecureStore>(
        std::make_unique<QtKeychainKeyring>(QStringLiteral("Lumavo")),
        dataFolder(dataDir).filePath(QStringLiteral("secrets.json")), clock);
}
} // namespace

std::unique_ptr<KeychainSecureStore> RealPlatform::openSecureStore(const QString& dataDir) {
    // Stateless; outlives every store, which main ends before returning.
    static SystemClock clock;
    auto store = makeSecureStore(dataDir, clock);
    // The first frame waits for this flag: its keyring round trip runs while the rest of start-up does.
    store->readAhead(DarkModeFlag::kKey);
    return store;
}

RealPlatform::RealPlatform(const QString& dataDir, std::unique_ptr<PreferencesStore> prefs,
                           std::unique_ptr<KeychainSecureStore> secure)
    : m_http(&m_network, m_clock), m_secure(std::move(secure)), m_prefs(std::move(prefs)),
      m_speech(QCoreApplication::applicationDirPath(), m_clock),
      m_audio(QCoreApplication::applicationDirPath()), m_liveWeb(QCoreApplication::applicationDirPath()) {
    const QDir dir = dataFolder(dataDir);
    if (!m_secure)
        m_secure = makeSecureStore(dataDir, m_clock);
    if (!m_prefs) // throws StoreOpenError when the file cannot be used
        m_prefs =
            std::make_unique<SqlitePreferencesStore>(dir.filePath(QStringLiteral("preferences.sqlite")));

    // Every part is a raw pointer into this object's members, valid only until the destructor
    // uninstalls them.
    PlatformParts parts;
    parts.prefs = m_prefs.get();
    parts.secure = m_secure.get();
    parts.http = &m_http;
    parts.clock = &m_clock;
    parts.assets = &m_assets;
    parts.clipboard = &m_clipboard;
    parts.urlOpener = &m_urlOpener;
    parts.launcher = &m_launcher;
    parts.speech = &m_speech;
    parts.audio = &m_audio;
    parts.liveWebLoader = &m_liveWeb;
    Platform::install(parts);
}

RealPlatform::~RealPlatform() {
    // Runs before any member is destroyed, so nothing can reach a part through Platform after the
    // part is gone.
    Platform::uninstall();
}

void RealPlatform::readAhead() {
    m_speech.readAhead();
    m_audio.readAhead();
}

} // namespace lumavo
