#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace lumavo {

// One line of the notes page: a devotional note or the saved versions of one insight, with what the page
// shows of it.
struct NoteEntry {
    enum class Kind { Devotional, Insight };

    Kind kind = Kind::Devotional;
    QString key; // the preference key the entry was read from
    QString source;
    QString title;
    QString text;
    QString updatedAt;
    // Title, source and text joined and lower-cased once, when the entry is made.
    QString searchText;

    // A devotional note under `key` ("devotional_note_" + source + "::" + title; without "::" the source
    // is "亮光" and the rest is the title).
    static NoteEntry devotional(const QString& key, const QString& text, const QString& updatedAt);
    // An insight of a section: "第03程 · 3.2", "亮光 2", its version texts oldest first joined by a rule,
    // and the newest version's time.
    static NoteEntry insight(const QString& key, const QString& stageId, const QString& sectionId,
                             const QString& kindLabel, int n, const QStringList& textsOldestFirst,
                             const QString& newestAt);

    // Newest first by the time text; entries of equal time keep their order.
    static void sortNewestFirst(QList<NoteEntry>& entries);
    // Line breaks as blanks, trimmed, cut to 60 UTF-16 units and "…" (never inside a surrogate pair);
    // "（未写内容）" when nothing is left.
    static QString preview(const QString& text);
    // "2026-12-14 17:57" from an ISO-8601 time; a text shorter than 16 units as it is.
    static QString shownTime(const QString& time);
    // The title, or "（无标题）" when it is blank.
    static QString shownTitle(const QString& title);

private:
    void fillSearchText();
};

} // namespace lumavo
