#include "services/devotional_note_store.h"

#include "core/devotional_note_index.h"
#include "core/json.h"
#include "core/record_version.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"

namespace lumavo {

namespace {
// A copy of the stored index when it is a JSON object; a damaged one is rebuilt from the written notes,
// so a save never drops the other notes' entries.
Json readIndex() {
    PreferencesStore& prefs = Platform::prefs();
    const auto writtenKeys = [&prefs] {
        QStringList keys;
        for (const QString& key : prefs.keys())
            if (DevotionalNoteStore::isNoteKey(key))
                if (const auto text = prefs.getString(key); text && !text::isBlank(*text))
                    keys.append(key);
        return keys;
    };
    return DevotionalNoteIndex::base(prefs.getString(DevotionalNoteStore::indexKey()), writtenKeys,
                                     RecordVersion::stamp(Platform::clock().now()));
}

QString nowStamp() {
    return RecordVersion::stamp(Platform::clock().now());
}
} // namespace

bool DevotionalNoteStore::isNoteKey(const QString& key) {
    return key.startsWith(prefix()) && key != indexKey();
}

QList<DevotionalNoteStore::Note> DevotionalNoteStore::listDated() {
    PreferencesStore& prefs = Platform::prefs();
    QList<Note> out;
    Json index = readIndex();
    bool dated = false;
    for (const QString& key : prefs.keys()) {
        if (!isNoteKey(key))
            continue;
        const auto text = prefs.getString(key);
        if (!text || text::isBlank(*text))
            continue;
        const std::string k = toStd(key);
        QString time;
        if (auto it = index.find(k); it != index.end())
            time = jsonValueText(*it);
        if (time.isEmpty()) {
            time = nowStamp();
            index[k] = toStd(time);
            dated = true;
        }
        out.append({key, *text, time});
    }
    if (dated) {
        try {
            prefs.setString(indexKey(), QString::fromUtf8(dumpCompact(index)));
        } catch (const std::exception&) {
        }
    }
    return out;
}

std::optional<QString> DevotionalNoteStore::read(const QString& key) {
    try {
        return Platform::prefs().getString(key);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

bool DevotionalNoteStore::persist(const QString& key, const QString& text) {
    if (!isNoteKey(key))
        return false;
    try {
        PreferencesStore& prefs = Platform::prefs();
        const auto before = prefs.getString(key);
        const bool wasWritten = before && !text::isBlank(*before);
        const bool written = !text::isBlank(text);
        if (written) {
            prefs.setString(key, text);
            Json index = readIndex();
            index[toStd(key)] = toStd(nowStamp());
            prefs.setString(indexKey(), QString::fromUtf8(dumpCompact(index)));
        } else {
            prefs.remove(key);
        }
        return wasWritten != written;
    } catch (const std::exception&) {
        return false;
    }
}

} // namespace lumavo
