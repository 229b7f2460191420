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

QString nowStamp() {
    return RecordVersion::stamp(Platform::clock().now());
}

// The index this store wrote last, with the text it wrote: a save on every keystroke then starts from
// the decoded object instead of decoding a few hundred kilobytes again. Any other text under the key (a
// backup import, a cleared store) is decoded afresh.
struct IndexCache {
    std::optional<QString> written;
    Json index;
};

// The stored index when it is a JSON object; a damaged one is rebuilt from the written notes, so a save
// never drops the other notes' entries (`rebuilt` tells). The reference stays valid until the next call.
Json& readIndex(bool* rebuilt = nullptr) {
    PreferencesStore& prefs = Platform::prefs();
    const std::optional<QString> stored = prefs.getString(DevotionalNoteStore::indexKey());
    IndexCache& cache = Platform::state<IndexCache>();
    if (cache.written && stored && *cache.written == *stored)
        return cache.index;
    const auto writtenKeys = [&prefs] {
        QStringList keys;
        for (const QString& key : prefs.keys())
            if (DevotionalNoteStore::isNoteKey(key))
                if (const auto text = prefs.getString(key); text && !text::isBlank(*text))
                    keys.append(key);
        return keys;
    };
    cache.written.reset();
    cache.index = DevotionalNoteIndex::base(stored, writtenKeys, nowStamp());
    if (rebuilt)
        *rebuilt = stored && !text::isBlank(*stored) && !parseJsonObject(stored->toUtf8());
    return cache.index;
}

// Stores the index readIndex() gave, changed, and remembers it as written; on a failure the stored text
// stays and the next read decodes it again.
void writeIndex() {
    IndexCache& cache = Platform::state<IndexCache>();
    cache.written.reset();
    const QString text = QString::fromUtf8(dumpCompact(cache.index));
    Platform::prefs().setString(DevotionalNoteStore::indexKey(), text);
    cache.written = text;
}

} // namespace

bool DevotionalNoteStore::isNoteKey(const QString& key) {
    return key.startsWith(prefix()) && key != indexKey();
}

QList<DevotionalNoteStore::Note> DevotionalNoteStore::listDated() {
    PreferencesStore& prefs = Platform::prefs();
    QList<Note> out;
    // A damaged index rebuilt here is stored with the listing's times, so the next listing keeps them.
    bool dated = false;
    Json& index = readIndex(&dated);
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
            writeIndex();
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
    return save(key, text).flipped;
}

DevotionalNoteStore::SaveResult DevotionalNoteStore::save(const QString& key, const QString& text) {
    if (!isNoteKey(key))
        return {};
    try {
        PreferencesStore& prefs = Platform::prefs();
        const auto before = prefs.getString(key);
        const bool wasWritten = before && !text::isBlank(*before);
        const bool written = !text::isBlank(text);
        if (written ? before && *before == text : !before) // nothing changed: no write, no new time
            return {true, false};
        if (written) {
            prefs.setString(key, text);
            try {
                Json& index = readIndex();
                index[toStd(key)] = toStd(nowStamp());
                writeIndex();
            } catch (const std::exception&) {
                // The text is kept; the note is dated again by the next save or listing.
            }
        } else {
            prefs.remove(key);
        }
        return {true, wasWritten != written};
    } catch (const std::exception&) {
        return {};
    }
}

} // namespace lumavo
