#include "app/real_platform.h"

#include "platform/platform.h"
#include "platform/qt_keychain_keyring.h"
#include "platform/sqlite_preferences_store.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace lumavo {

RealPlatform::RealPlatform(const QString& dataDir, std::unique_ptr<PreferencesStore> prefs)
    : m_http(&m_network, m_clock), m_prefs(std::move(prefs)) {
    const QDir dir(dataDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                     : dataDir);
    m_secure =
        std::make_unique<KeychainSecureStore>(std::make_unique<QtKeychainKeyring>(QStringLiteral("Lumavo")),
                                              dir.filePath(QStringLiteral("secrets.json")), m_clock);
    if (!m_prefs) // throws StoreOpenError when the file cannot be used
        m_prefs =
            std::make_unique<SqlitePreferencesStore>(dir.filePath(QStringLiteral("preferences.sqlite")));

    PlatformParts parts;
    parts.prefs = m_prefs.get();
    parts.secure = m_secure.get();
    parts.http = &m_http;
    parts.clock = &m_clock;
    parts.assets = &m_assets;
    parts.clipboard = &m_clipboard;
    parts.urlOpener = &m_urlOpener;
    parts.launcher = &m_launcher;
    Platform::install(parts);
}

RealPlatform::~RealPlatform() {
    Platform::uninstall();
}

} // namespace lumavo
