#pragma once

#include "core/note_entry.h"

#include <QList>
#include <QString>

namespace lumavo {

// The notes page's search: an entry is listed when its title, source and text, joined and lower-cased,
// hold the trimmed, lower-cased search text. A blank search lists everything.
class NoteSearch {
public:
    explicit NoteSearch(const QString& searchText);

    bool isBlank() const { return m_needle.isEmpty(); }
    bool matches(const NoteEntry& entry) const;
    // The positions of the listed entries, in order.
    QList<int> filter(const QList<NoteEntry>& entries) const;
    // What an empty list says: "没有匹配的心得" once the field holds anything (blanks too).
    static QString emptyMessage(const QString& searchText);

private:
    QString m_needle;
};

} // namespace lumavo
