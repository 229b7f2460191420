#include "app/real_platform.h"

#include "platform/platform.h"
#include "platform/sqlite_preferences_store.h"
#include "platform/volatile_preferences_store.h"

#include <QDebug>
#include <QDir>
#include <QStandardPaths>

namespace lumavo {

namespace {
std::unique_ptr<PreferencesStore> openPreferences(const QString& path) {
    try {
        return std::make_unique<SqlitePreferencesStore>(path);
    } catch (const StoreError& e) {
        // The app stays usable; this session's changes are then not kept.
        qDebug().noquote() << "preferences unavailable, running without saving:" << e.what();
        return std::make_unique<VolatilePreferencesStore>();
    }
}
} // namespace

RealPlatform::RealPlatform(const QString& dataDir) : m_http(&m_network, m_clock) {
    const QDir dir(dataDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                     : dataDir);
    m_secure = std::make_unique<KeychainSecureStore>(QStringLiteral("Lumavo"),
                                                     dir.filePath(QStringLiteral("secrets.json")));
    m_prefs = openPreferences(dir.filePath(QStringLiteral("preferences.sqlite")));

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
