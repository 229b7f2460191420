#include "platform/platform.h"

#include "platform/live_web_loader.h"

#include <QCoreApplication>
#include <QStandardPaths>
#include <QThread>
#include <QtGlobal>
#include <unordered_map>
#include <utility>
#include <vector>

namespace lumavo {

namespace {
struct Context {
    PlatformParts parts;
    // The services' states in order of creation, and where each one is.
    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> states;
    std::unordered_map<std::type_index, void*> stateIndex;
};
std::unique_ptr<Context>& context() {
    static std::unique_ptr<Context> ctx;
    return ctx;
}
const PlatformParts& parts() {
    Q_ASSERT_X(context(), "Platform", "no platform installed");
    return context()->parts;
}
template <typename T> T& need(T* p, const char* what) {
    if (!p)
        qFatal("platform part missing: %s", what);
    return *p;
}

// States may refer to platform parts, and to states made before them, while they go: they go first, newest
// first, while their context is still installed. Each is taken out before it is deleted, so a destructor
// that asks for a state again gets a fresh one, which goes next.
void dropStates() {
    Context* ctx = context().get();
    if (!ctx)
        return;
    while (!ctx->states.empty()) {
        std::pair<std::type_index, std::shared_ptr<void>> last = std::move(ctx->states.back());
        ctx->states.pop_back();
        ctx->stateIndex.erase(last.first);
        last.second.reset();
    }
}
} // namespace

void Platform::install(const PlatformParts& p) {
    dropStates();
    auto ctx = std::make_unique<Context>();
    ctx->parts = p;
    context() = std::move(ctx);
}

void Platform::uninstall() {
    dropStates();
    context().reset();
}

void Platform::setConfig(const AppConfig& config) {
    if (!context())
        qFatal("no platform installed");
    context()->parts.config = config;
}

bool Platform::installed() {
    return context() != nullptr;
}

PreferencesStore& Platform::prefs() {
    return need(parts().prefs, "prefs");
}
SecureStore& Platform::secure() {
    return need(parts().secure, "secure");
}
HttpClient& Platform::http() {
    return need(parts().http, "http");
}
Clock& Platform::clock() {
    return need(parts().clock, "clock");
}
Assets& Platform::assets() {
    return need(parts().assets, "assets");
}
Clipboard& Platform::clipboard() {
    return need(parts().clipboard, "clipboard");
}
UrlOpener& Platform::urlOpener() {
    return need(parts().urlOpener, "urlOpener");
}
ProcessLauncher& Platform::launcher() {
    return need(parts().launcher, "launcher");
}
SpeechEngineFactory& Platform::speech() {
    return need(parts().speech, "speech");
}
LiveRooms* Platform::liveRooms() {
    const PlatformParts& p = parts();
    if (p.liveRooms)
        return p.liveRooms;
    return p.liveWebLoader ? p.liveWebLoader->rooms() : nullptr;
}
AudioPlayerFactory& Platform::audio() {
    return need(parts().audio, "audio");
}
QString Platform::documentsDir() {
    const QString dir = parts().documentsDir;
    return dir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) : dir;
}
const AppConfig& Platform::config() {
    return parts().config;
}

namespace {
Context& stateContext() {
    if (!context())
        qFatal("no platform installed");
    // The states are not guarded: services on threads of their own hand their results to the UI thread.
    const QCoreApplication* app = QCoreApplication::instance();
    Q_ASSERT_X(!app || QThread::currentThread() == app->thread(), "Platform::state",
               "service state used off the UI thread");
    return *context();
}
} // namespace

void* Platform::findState(std::type_index type) {
    Context& ctx = stateContext();
    const auto it = ctx.stateIndex.find(type);
    return it == ctx.stateIndex.end() ? nullptr : it->second;
}

void* Platform::addState(std::type_index type, std::shared_ptr<void> state) {
    Context& ctx = stateContext();
    // A constructor that asked for its own type made one already: that one stays, this one goes.
    if (const auto it = ctx.stateIndex.find(type); it != ctx.stateIndex.end())
        return it->second;
    void* p = state.get();
    ctx.states.emplace_back(type, std::move(state));
    ctx.stateIndex.emplace(type, p);
    return p;
}

} // namespace lumavo
