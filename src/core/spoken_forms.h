#pragma once

#include <QString>
#include <QStringList>

// Rewrites that turn written Chinese into what a speech voice reads right: scripture references spelled out
// as chapter and verse words, polyphonic words replaced by words with the intended reading, years read digit
// by digit, arrows, stray symbols and doubled punctuation fixed. Pure functions; every one returns an empty
// text unchanged.
namespace lumavo::speech {

// The three rewrites of one cleaned line, in their order.
QString applySpokenForms(const QString& line);

// "约翰福音3:16-18" → "约翰福音3章16节至18节"; a clock time ("10:00") is never a reference.
QString expandVerseRefs(const QString& text);
// A chapter and verse without a book, after a book named earlier in the text or an opening parenthesis.
QString expandBareRefs(const QString& text, const QString& unit);
// The further verses and ranges after a reference ("-18", "，31", "-2:3").
QString expandVerseTail(const QString& tail, const QString& unit);
// "篇" for the psalms, "章" otherwise.
QString chapterUnit(const QString& book);
// Whether a one-character book abbreviation at start counts as a reference (参约3:16 does, 大约3:30 not).
bool singleCharBoundaryOk(const QString& text, qsizetype start);
QString stripBookMarks(const QString& text);
QString fixPolyphones(const QString& text);
QString fixReadAloud(const QString& text);

// The book names in the order the reference pattern tries them.
const QStringList& bookNames();

struct PolyFix {
    const char16_t* from;
    const char16_t* to;
    const char16_t* unlessNext; // kept when the next character is one of these
    const char16_t* unlessPrev; // kept when the previous character is one of these
};
// The polyphone table, in the order its rows apply.
const QList<PolyFix>& polyphoneTable();

} // namespace lumavo::speech
