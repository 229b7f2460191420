#pragma once

#include "core/live_class_info.h"

#include <QList>
#include <QString>
#include <chrono>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// The live-class list from the service and its cache in the preferences store; recordings opened in the
// browser.
class LiveClassService {
public:
    LiveClassService() = delete;

    static inline const QString kCacheKey = QStringLiteral("live_class_cached_data");
    static constexpr std::chrono::milliseconds kLimit{10000};

    // What one fetch gave: the list, or none when the fetch failed (not the same as an empty list), and
    // whether the service was asked at all (with no origin nothing is asked and the list is empty).
    // An answer that comes after a wipe of the local data is dropped: no list, and `dropped`, so that
    // nothing is cached into the cleared store.
    struct Fetch {
        std::optional<QList<LiveClassInfo>> classes;
        bool fromService = false;
        bool dropped = false;
    };
    static QCoro::Task<Fetch> fetchLiveClasses();
    // The list from the service; none when the fetch failed. Never throws.
    static QCoro::Task<std::optional<QList<LiveClassInfo>>> getLiveClasses();
    // The list of a reply body; none unless it is an object whose "rooms" (missing or null: empty) is an
    // array of readable class objects.
    static std::optional<QList<LiveClassInfo>> _parseRooms(const QByteArray& body);

    // Writes the cache; a failure to write is ignored.
    static void cacheClasses(const QList<LiveClassInfo>& classes);
    // The cached list; empty when absent or unreadable as an array of class objects.
    static QList<LiveClassInfo> getCachedClasses();

    // Opens an http or https address with a host in the default browser; false when the address is not
    // such or nothing could open it.
    static bool openRecording(const QString& url);
};

} // namespace lumavo
