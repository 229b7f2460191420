#include "live_web/live_web_rooms.h"

#include "live_web/live_web_room.h"

#include <QByteArray>
#include <QWebEngineProfile>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace lumavo {

namespace {

void addEngineFlag(const QByteArray& flag) {
    QByteArray flags = qgetenv("QTWEBENGINE_CHROMIUM_FLAGS");
    if (flags.split(' ').contains(flag))
        return;
    flags = flags.isEmpty() ? flag : flags + ' ' + flag;
    qputenv("QTWEBENGINE_CHROMIUM_FLAGS", flags);
}

} // namespace

void LiveWebRooms::prepareEngine() {
    // The engine reads these flags as it starts. The room talks to its LiveKit server alone: nothing of
    // Chromium's own fetching in the background.
    addEngineFlag("--disable-background-networking");
#ifdef Q_OS_UNIX
    // Chromium refuses to run its sandbox as root.
    if (::geteuid() == 0)
        addEngineFlag("--no-sandbox");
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
