/*
 * Builds the notes page's entries from stored devotional notes and insight versions. Each factory
 * fills source, title, text and time, and then the lower-cased search text that NoteSearch matches
 * against. The other static helpers order entries by their time text and shape the preview, time
 * and title the page shows.
 */
#include "core/note_entry.h"

#include "core/text_util.h"

#include <algorithm>

namespace lumavo {

namespace {
constexpr qsizetype kPreviewUnits = 60;
const QString kNotePrefix = QStringLiteral("devotional_note_");
} // namespace

void NoteEntry::fillSearchText() {
    // The fields are joined with no separator, so a search can match across a seam: title "ab" and
    // source "cd" give "abcd", which holds "bc".
    searchText = (title + source + text).toLower();
}

NoteEntry NoteEntry::devotional(const QString& key, const QString& text, const QString& updatedAt) {
    NoteEntry e;
    e.kind = Kind::Devotional;
    e.key = key;
    // The prefix is dropped only when present, and the split is at the first "::". So
    // "devotional_note_A::B::C" gives source "A" and title "B::C".
    const QString rest = key.startsWith(kNotePrefix) ? key.mid(kNotePrefix.size()) : key;
    const qsizetype cut = rest.indexOf(QStringLiteral("::"));
    e.source = cut < 0 ? QStringLiteral("亮光") : rest.left(cut);
    e.title = cut < 0 ? rest : rest.mid(cut + 2);
    e.text = text;
    e.updatedAt = updatedAt;
    e.fillSearchText();
    return e;
}

NoteEntry NoteEntry::insight(const QString& key, const QString& stageId, const QString& sectionId,
                             const QString& kindLabel, int n, const QStringList& textsOldestFirst,
                             const QString& newestAt) {
    NoteEntry e;
    e.kind = Kind::Insight;
    e.key = key;
    QString stage = stageId;
    // Every "stage_" is removed and the digits are kept as they are, so "stage_03" shows as "03".
    stage.remove(QStringLiteral("stage_"));
    e.source = QStringLiteral("第") + stage + QStringLiteral("程 · ") + sectionId;
    e.title = kindLabel + u' ' + QString::number(n);
    e.text = textsOldestFirst.join(QStringLiteral("\n\n———\n\n"));
    e.updatedAt = newestAt;
    e.fillSearchText();
    return e;
}

void NoteEntry::sortNewestFirst(QList<NoteEntry>& entries) {
    // This compares the time texts as plain strings, with b before a for newest first.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const NoteEntry& a, const NoteEntry& b) { return b.updatedAt < a.updatedAt; });
}

QString NoteEntry::preview(const QString& text) {
    QString flat = text;
    flat.replace(u'\n', u' ');
    flat = text::trimmed(flat);
    if (flat.isEmpty())
        return QStringLiteral("（未写内容）");
    if (flat.size() <= kPreviewUnits)
        return flat;
    qsizetype cut = kPreviewUnits;
    // When units 60 and 61 form a surrogate pair, the cut moves back one, leaving 59 units before
    // the "…".
    if (flat[cut - 1].isHighSurrogate() && flat[cut].isLowSurrogate())
        --cut;
    return flat.left(cut) + QStringLiteral("…");
}

QString NoteEntry::shownTime(const QString& time) {
    if (time.size() < 16)
        return time;
    // Unit 10, the separator between date and time, is dropped whatever it holds, and units 11 to
    // 15 keep hours and minutes.
    return time.left(10) + u' ' + time.mid(11, 5);
}

QString NoteEntry::shownTitle(const QString& title) {
    return text::isBlank(title) ? QStringLiteral("（无标题）") : title;
}

} // namespace lumavo
