#include "services/content_service.h"

#include "core/json.h"
#include "platform/assets.h"
#include "platform/platform.h"

namespace lumavo {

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
    return std::make_shared<const Json>(Json::object());
}

QCoro::Task<ContentService::Object> ContentService::loadJsonAsset(QString path) {
    co_return loadJsonAssetNow(path);
}

} // namespace lumavo
