/*
 * Loads packaged JSON files that must hold an object, either at once on the calling thread or, for
 * a path not yet cached, by reading the bytes on this thread and decoding them on the loader's own
 * pool. Both ways share one cache in the platform state, keyed by the path text, and only a
 * successful decode enters it, so a missing or malformed file is read again on every call.
 */
#include "services/content_service.h"

#include "core/json.h"
#include "core/run_aside.h"
#include "platform/assets.h"
#include "platform/platform.h"

#include <QCoreApplication>

namespace lumavo {

namespace {

ContentService::Object emptyObject() {
    return std::make_shared<const Json>(Json::object());
}

} // namespace

ContentService::Object ContentService::loadJsonAssetNow(const QString& path) {
    auto& cache = Platform::state<Cache>()._jsonCache;
    if (auto it = cache.constFind(path); it != cache.constEnd())
        return *it;
    const auto bytes = Platform::assets().read(path);
    if (bytes) {
        if (auto obj = parseJsonObject(*bytes)) {
            auto shared = std::make_shared<const Json>(std::move(*obj));
            cache.insert(path, shared);
            return shared;
        }
    }
    return emptyObject();
}

QCoro::Task<ContentService::Object> ContentService::loadJsonAsset(QString path) {
    co_return loadJsonAssetNow(path);
}

QCoro::Task<ContentService::Object> ContentService::loadJsonAssetAside(QString path) {
    Cache& state = Platform::state<Cache>();
    if (auto it = state._jsonCache.constFind(path); it != state._jsonCache.constEnd()) {
        Object hit = *it;
        co_return hit;
    }
    const LifeToken::Watch life = state.life.watch();
    // The assets belong to the UI thread's platform: read here, decode on a worker.
    const std::optional<QByteArray> bytes = Platform::assets().read(path);
    if (!bytes)
        co_return emptyObject();
    // The lambda captures the bytes by value, so the worker holds its own copy; a failed decode
    // comes back as a null pointer rather than an empty object, so the UI side can tell it apart
    // and leave the cache alone.
    RunAside<Object> decoding(&state.decoding, QCoreApplication::instance(), [bytes]() -> Object {
        std::optional<Json> obj = parseJsonObject(*bytes);
        return obj ? std::make_shared<const Json>(std::move(*obj)) : nullptr;
    });
    std::optional<Object> decoded = co_await decoding;
    // A run with no result, a null decode and a platform that has gone all fall back to an
    // uncached empty object.
    if (!life.alive() || !decoded || !*decoded)
        co_return emptyObject();
    // Two overlapping loads of one path each decode it; the later one's object stays, as on the UI thread.
    Object loaded = *decoded;
    Platform::state<Cache>()._jsonCache.insert(path, loaded);
    co_return loaded;
}

} // namespace lumavo
