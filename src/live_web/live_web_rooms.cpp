#include "live_web/live_web_rooms.h"

#include "live_web/live_web_room.h"
#include "ui/completion.h"

#include <QByteArray>
#include <QWebEngineProfile>
#include <QtGlobal>

#ifdef Q_OS_UNIX
#include <dlfcn.h>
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
}

LiveWebRooms::~LiveWebRooms() {
    m_life.reset();
}

void LiveWebRooms::_startEngine() {
    if (m_engineStarted)
        return;
    m_engineStarted = true;
#if defined(Q_OS_UNIX) && QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0)
    // A profile's first step is the engine's start (Chromium's, and its helper processes): the better part
    // of what making the first profile holds the UI thread for. Qt's getter of the default profile takes
    // that step alone and, in 6.4, makes no profile; it is exported but declared only in a private header.
    // Where it is missing, the profile takes both steps at once.
    if (void* core = dlopen("libQt6WebEngineCore.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
        using Start = void* (*)();
        if (auto start = reinterpret_cast<Start>(
                dlsym(core, "_ZN15QtWebEngineCore14ProfileAdapter21defaultProfileAdapterEv")))
            start();
        dlclose(core); // the web part links it: it stays
    }
#endif
}

void LiveWebRooms::_makeProfile() {
    if (m_profile)
        return;
    m_engineStarted = true;
    // Without a storage name the profile is off the record: no cookies, cache or permissions on disk.
    m_profile = std::make_shared<QWebEngineProfile>();
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
}

QCoro::Task<bool> LiveWebRooms::warmUp() {
    const LifeToken::Watch life = m_life.watch();
    if (!m_engineStarted) {
        _startEngine();
        co_await nextTurn(); // what is queued (a paint, a tap) runs between the two steps
        if (!life.alive())
            co_return false;
    }
    _makeProfile();
    co_return true;
}

std::unique_ptr<LiveRoom> LiveWebRooms::createRoom() {
    _makeProfile();
    return std::make_unique<LiveWebRoom>(m_profile);
}

} // namespace lumavo

lumavo::LiveRooms* lumavo_live_web_rooms() {
    return new lumavo::LiveWebRooms();
}
