/*
 * Reads and writes the prayer list and the add sheet's draft in the preferences store. The draft
 * is kept as one compact JSON object with "title" and "detail" members. Failures surface
 * differently per call: load and loadDraft turn any exception into an empty list or none, save
 * lets the store's exception reach the caller, and saveDraft and removeDraft report a failed write
 * as false.
 */
#include "services/prayer_store.h"

#include "core/json.h"
#include "core/prayer_items.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"

namespace lumavo {

QList<Json> PrayerStore::load() {
    try {
        return PrayerItems::decode(Platform::prefs().getString(listKey()));
    } catch (const std::exception&) {
        return {};
    }
}

void PrayerStore::save(const QList<Json>& items) {
    Platform::prefs().setString(listKey(), PrayerItems::encode(items));
}

std::optional<PrayerStore::Draft> PrayerStore::loadDraft() {
    try {
        const auto stored = Platform::prefs().getString(draftKey());
        // A stored empty text counts as no draft, the same as a missing key, so parsing is never
        // tried on it.
        if (!stored || stored->isEmpty())
            return std::nullopt;
        const auto draft = parseJsonObject(stored->toUtf8());
        if (!draft)
            return std::nullopt;
        // A member that is missing or JSON null becomes an empty QString; any other value goes
        // through jsonValueText.
        const auto member = [&draft](const char* name) {
            const auto it = draft->find(name);
            return it == draft->end() || it->is_null() ? QString() : jsonValueText(*it);
        };
        // For example, a stored {"title":"a"} gives the title "a" and an empty detail.
        return Draft{member("title"), member("detail")};
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool PrayerStore::saveDraft(const Draft& draft) {
    Json o = Json::object();
    o["title"] = toStd(draft.title);
    o["detail"] = toStd(draft.detail);
    // Only the dump and the store write sit in the try; either one failing gives false, and the
    // stored draft is not touched.
    try {
        Platform::prefs().setString(draftKey(), QString::fromUtf8(dumpCompact(o)));
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool PrayerStore::removeDraft() {
    try {
        Platform::prefs().remove(draftKey());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace lumavo
