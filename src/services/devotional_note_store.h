#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace lumavo {

// The devotional notes: one text per key "devotional_note_" + source + "::" + title, and the index
// "devotional_note_index" (a JSON object from note key to the local time of its last non-empty save),
// which shares the prefix but is never a note. Synchronous: the preferences are read from memory.
class DevotionalNoteStore {
public:
    DevotionalNoteStore() = delete;

    static QString prefix() { return QStringLiteral("devotional_note_"); }
    static QString indexKey() { return QStringLiteral("devotional_note_index"); }
    static bool isNoteKey(const QString& key);

    struct Note {
        QString key;
        QString text; // untrimmed, never blank
        QString time; // from the index
    };
    // Every written note in ascending key order with its index time. A note the index does not date (a
    // backup restored without it) is dated now, and the index is stored with it (a failure there is
    // ignored). A key holding another type than text is skipped. A store read failure is thrown.
    static QList<Note> listDated();
    // The note's text; none when absent, not text or unreadable.
    static std::optional<QString> read(const QString& key);
    // Stores a non-blank text untrimmed and dates it in the index, or removes the note when blank (the
    // index keeps its entry). The text already stored is not written again, so the note keeps its time.
    struct SaveResult {
        bool saved = false;   // the store holds the text now (false: it refused, the old value stays)
        bool flipped = false; // the note went from written to not written or back
    };
    static SaveResult save(const QString& key, const QString& text);
    // save() for callers that ignore a refusal: whether the note flipped.
    static bool persist(const QString& key, const QString& text);
};

} // namespace lumavo
