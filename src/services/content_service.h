#pragma once

#include "core/json_util.h"

#include <QHash>
#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Loads packaged course files and keeps each decoded object for the rest of the process.
class ContentService {
public:
    ContentService() = delete;

    using Object = std::shared_ptr<const Json>;
    // The decoded object of the packaged file at `path` ("assets/data/index.json"); an empty object when the
    // file is missing, not JSON or not an object, and then nothing is cached. The same path text returns the
    // very same object.
    static QCoro::Task<Object> loadJsonAsset(QString path);
    static Object loadJsonAssetNow(const QString& path);

    struct Cache {
        QHash<QString, Object> _jsonCache;
    };
};

} // namespace lumavo
