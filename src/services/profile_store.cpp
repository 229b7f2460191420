/*
 * Takes the profile page's values straight from the preferences store on every call: noteCount
 * scans every key, prayerCount parses the stored list. load reads the avatar and both counts
 * inside one try, so a throw resets all three to zero rather than mixing read and default values.
 * setAvatarIndex writes directly and lets a store failure through.
 */
#include "services/profile_store.h"

#include "core/json.h"
#include "core/text_util.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"

namespace lumavo {

int ProfileStore::noteCount() {
    auto& prefs = Platform::prefs();
    int count = 0;
    for (const QString& key : prefs.keys()) {
        // The index key shares the note prefix, so it is excluded by name.
        if (!key.startsWith(kNotePrefix) || key == kNoteIndexKey)
            continue;
        const auto text = prefs.getString(key);
        if (text && !text::isBlank(*text))
            ++count;
    }
    return count;
}

int ProfileStore::prayerCount() {
    const auto text = Platform::prefs().getString(kPrayersKey);
    if (!text || text->isEmpty())
        return 0;
    const auto list = parseJson(text->toUtf8());
    // A parse failure or any non-array, such as an object, counts as 0.
    return list && list->is_array() ? int(list->size()) : 0;
}

QCoro::Task<ProfileStore::Profile> ProfileStore::load() {
    Profile profile;
    try {
        profile.avatarIndex = Platform::prefs().getInt(kAvatarKey).value_or(0);
        profile.noteCount = noteCount();
        profile.prayerCount = prayerCount();
    } catch (const std::exception&) {
        // Resetting the whole struct drops any value already read before the throw.
        profile = Profile{};
    }
    co_return profile;
}

QCoro::Task<void> ProfileStore::setAvatarIndex(qint64 index) {
    Platform::prefs().setInt(kAvatarKey, index);
    co_return;
}

} // namespace lumavo
