#pragma once

#include "core/lamp_verse.h"

#include <QList>
#include <QString>
#include <QStringList>

// The light mark-up of a 💡 text: "📖" opens a verse piece; a piece holds a reference line, a quoted verse
// (“…”, "…", 「…」, 『…』, possibly over several lines) and commentary lines, some opening with one of the
// six labels 【字源】【处境】【落地】【解读】【原文解读】【创业语境】. Pure text work, no widgets.
namespace lumavo {

// The six paragraph labels with their brackets, in the order they are tried.
const QStringList& lampLabels();

// Every non-blank piece after a "📖", numbered from 1 in text order. Text before the first "📖" never
// counts; a blank piece neither shows nor counts; a piece of separator lines only takes its number but is
// left out, so the next verse keeps the number (and the notes) it had.
QList<NumberedLampVerse> parseLampVerseList(const QString& text);

// The same, numbered from `first`; `next` is the number the piece after this text takes. A 💡 block cut by
// tables numbers its stretches on through the block this way, so no two verses share a note key.
struct LampVerseNumbers {
    QList<NumberedLampVerse> verses;
    int next = 1;
};
LampVerseNumbers numberLampVerses(const QString& text, int first = 1);

// One piece (the text after its "📖").
LampVerse parseLampVerse(const QString& piece);

// Paragraph lines grouped: a line opening with "【", a list mark (1. 1、 1) 1） ① … ⑳ • · - ❯) or
// ❌ ✅ ⚠ starts a group; any other line continues the group before it after one blank.
QStringList groupLampLines(const QStringList& lines);

// A line of three or more of ─ — - _ = · and white space.
bool isLampSep(const QString& line);
// Opening quote marks: “ " 「 『. Closing: ” " 」 』.
bool isQuoteFirst(const QString& s);
bool closesQuote(const QString& s);
// The first index of any opening quote mark, or -1.
qsizetype firstQuoteIndex(const QString& s);
// `s` when it already opens and closes with quote marks, else “s”.
QString wrapVerse(const QString& s);

} // namespace lumavo
