#include "live_web/live_web_rooms.h"

#include "live_web/live_web_room.h"

#include <QByteArray>
#include <QWebEngineProfile>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace lumavo {

void LiveWebRooms::prepareEngine() {
#ifdef Q_OS_UNIX
    // Chromium refuses to run its sandbox as root; the engine reads these flags as it starts.
    if (::geteuid() != 0)
        return;
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains("--no-sandbox"))
        return;
    flags = flags.isEmpty() ? QByteArray("--no-sandbox") : flags + " --no-sandbox";
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
#endif
}

LiveWebRooms::LiveWebRooms() {
    prepareEngine();
    // Without a storage name the profile is off the record: no cookies, cache or permissions on disk.
    m_profile = std::make_shared<QWebEngineProfile>();
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
}

LiveWebRooms::~LiveWebRooms() = default;

std::unique_ptr<LiveRoom> LiveWebRooms::createRoom() {
    return std::make_unique<LiveWebRoom>(m_profile);
}

} // namespace lumavo

lumavo::LiveRooms* lumavo_live_web_rooms() {
    return new lumavo::LiveWebRooms();
}
