#pragma once

#include "core/json_util.h"

#include <QList>
#include <QString>
#include <optional>

namespace lumavo {

// The prayer list under "my_prayers_v1" (format in PrayerItems) and the add sheet's unsaved draft under
// "my_prayer_draft" ({"title", "detail"} as typed). Synchronous: the preferences are read from memory.
class PrayerStore {
public:
    PrayerStore() = delete;

    static QString listKey() { return QStringLiteral("my_prayers_v1"); }
    static QString draftKey() { return QStringLiteral("my_prayer_draft"); }

    // The stored items; empty when there are none or the store fails.
    static QList<Json> load();
    // Writes the whole list; a store failure is thrown and leaves the stored list as it was.
    static void save(const QList<Json>& items);

    struct Draft {
        QString title, detail;
    };
    // None when there is no draft, it is not a JSON object or the store fails.
    static std::optional<Draft> loadDraft();
    // False when the store failed.
    static bool saveDraft(const Draft& draft);
    static bool removeDraft();
};

} // namespace lumavo
