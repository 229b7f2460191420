/*
 * Filters note entries with a needle that is trimmed and lower-cased once, at construction, and
 * looked for as a substring of each entry's precomputed search text.
 */
#include "core/note_search.h"

#include "core/text_util.h"

namespace lumavo {

NoteSearch::NoteSearch(const QString& searchText) : m_needle(text::trimmed(searchText).toLower()) {}

bool NoteSearch::matches(const NoteEntry& entry) const {
    return m_needle.isEmpty() || entry.searchText.contains(m_needle);
}

QList<int> NoteSearch::filter(const QList<NoteEntry>& entries) const {
    QList<int> out;
    out.reserve(entries.size());
    for (int i = 0; i < entries.size(); ++i)
        if (matches(entries[i]))
            out.append(i);
    return out;
}

QString NoteSearch::emptyMessage(const QString& searchText) {
    // This tests the raw field text, not the needle, so a field holding only blanks shows the
    // no-match message over a list that is not filtered.
    return searchText.isEmpty() ? QStringLiteral("还没有心得\n在「今日亮光」里写下你的第一篇感动吧")
                                : QStringLiteral("没有匹配的心得");
}

} // namespace lumavo
