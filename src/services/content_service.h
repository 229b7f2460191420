#pragma once

#include "core/async.h"
#include "core/json_util.h"

#include <QHash>
#include <QString>
#include <QThreadPool>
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
    // The same, but a file not yet cached is decoded on the shared worker pool, so a stage file of a
    // megabyte never holds the window; the answer comes on a later turn of the event loop. A cached one
    // comes at once.
    static QCoro::Task<Object> loadJsonAssetAside(QString path);

    struct Cache {
        QHash<QString, Object> _jsonCache;
        // Where files are decoded: a pool of the loader's own, which waits for its work when the platform
        // goes (Qt's painting keeps the shared pool busy at times).
        QThreadPool decoding;
        // A decode that answers after the platform went stores nothing.
        LifeToken life;
        ~Cache() { life.reset(); }
    };
};

} // namespace lumavo
