#include "platform/platform.h"

#include <QtGlobal>

namespace lumavo {

namespace {
struct Context {
    PlatformParts parts;
    std::unordered_map<std::type_index, std::shared_ptr<void>> states;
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
} // namespace

void Platform::install(const PlatformParts& p) {
    auto ctx = std::make_unique<Context>();
    ctx->parts = p;
    context() = std::move(ctx);
}

void Platform::uninstall() {
    // States may refer to platform parts while they go: drop them first.
    if (context())
        context()->states.clear();
    context().reset();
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
const AppConfig& Platform::config() {
    return parts().config;
}

std::unordered_map<std::type_index, std::shared_ptr<void>>& Platform::states() {
    if (!context())
        qFatal("no platform installed");
    return context()->states;
}

} // namespace lumavo
