#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace lumavo {

// What the profile page shows: the avatar it keeps, and two counts of what subsystems elsewhere store (the
// devotional notes, the prayers). Reading never fails: what cannot be read counts as nothing.
class ProfileStore {
public:
    ProfileStore() = delete;

    static inline const QString kAvatarKey = QStringLiteral("avatar_index");
    static inline const QString kNotePrefix = QStringLiteral("devotional_note_");
    static inline const QString kNoteIndexKey = QStringLiteral("devotional_note_index");
    static inline const QString kPrayersKey = QStringLiteral("my_prayers_v1");

    struct Profile {
        qint64 avatarIndex = 0;
        int noteCount = 0;
        int prayerCount = 0;
    };
    static QCoro::Task<Profile> load();
    // Notes written: keys of the prefix (not the index) whose text is not blank; a value that is not text
    // is skipped on its own.
    static int noteCount();
    // The entries of the prayer list; 0 when it is missing or not a JSON array.
    static int prayerCount();
    // A failing store throws StoreError.
    static QCoro::Task<void> setAvatarIndex(qint64 index);
};

} // namespace lumavo
