/*
 * Splits a 💡 text at each 📖 and reads every piece into a reference, a quoted verse and commentary
 * paragraphs. Each piece is first cut down to trimmed, non-separator lines. A piece with no quote
 * mark, or where neither reference nor verse turns up, falls back to one raw text of grouped
 * lines. numberLampVerses returns the next free number, so a caller that cuts one block into
 * stretches can keep the numbering running across calls.
 */
#include "core/lamp_verse_parser.h"

#include "core/ecma_regex.h"
#include "core/text_util.h"

#include <QRegularExpression>

namespace lumavo {

using namespace Qt::StringLiterals;

namespace {

// The ASCII straight quote is in both sets, so the same mark may open and close a verse.
constexpr char16_t kOpening[] = {u'\u201C', u'"', u'\u300C', u'\u300E'};
constexpr char16_t kClosing[] = {u'\u201D', u'"', u'\u300D', u'\u300F'};
// A piece without any of these has no verse to find.
constexpr char16_t kQuoteMarks[] = {u'\u201C', u'\u201D', u'"', u'\u300C', u'\u300E'};

template <size_t N> bool isOneOf(QChar c, const char16_t (&set)[N]) {
    for (char16_t s : set)
        if (c.unicode() == s)
            return true;
    return false;
}

bool holdsQuoteMark(const QString& s) {
    for (QChar c : s)
        if (isOneOf(c, kQuoteMarks))
            return true;
    return false;
}

bool startsWithLabel(const QString& line) {
    for (const QString& label : lampLabels())
        if (line.startsWith(label))
            return true;
    return false;
}

// "^([0-9]+[\.\、\)）]|[①-⑳]|[•·\-❯])"
bool startsWithListMark(const QString& line) {
    if (line.isEmpty())
        return false;
    const char16_t first = line[0].unicode();
    if (first >= u'\u2460' && first <= u'\u2473')
        return true;
    if (first == u'\u2022' || first == u'\u00B7' || first == u'-' || first == u'\u276F')
        return true;
    // Digits must be followed by a mark: "12、x" and "3)" start a group, but "12" alone or "12x" do
    // not.
    qsizetype i = 0;
    while (i < line.size() && text::isAsciiDigit(line[i]))
        ++i;
    if (i == 0 || i == line.size())
        return false;
    const char16_t mark = line[i].unicode();
    return mark == u'.' || mark == u'\u3001' || mark == u')' || mark == u'\uFF09';
}

bool startsGroup(const QString& line) {
    return line.startsWith(u'\u3010') || startsWithListMark(line) || line.startsWith(u"\u274C") ||
           line.startsWith(u"\u2705") || line.startsWith(u"\u26A0");
}

QStringList keptLines(const QString& piece) {
    QStringList kept;
    for (const QString& line : piece.split(u'\n', Qt::KeepEmptyParts)) {
        const QString t = text::trimmed(line);
        if (!t.isEmpty() && !isLampSep(t))
            kept.append(t);
    }
    return kept;
}

LampVerse rawVerse(const QStringList& lines) {
    LampVerse v;
    // Grouping first means a raw piece reads as its groups joined by single spaces.
    v.raw = groupLampLines(lines).join(u' ');
    return v;
}

} // namespace

const QStringList& lampLabels() {
    static const QStringList labels{u"【字源】"_s, u"【处境】"_s,     u"【落地】"_s,
                                    u"【解读】"_s, u"【原文解读】"_s, u"【创业语境】"_s};
    return labels;
}

bool isLampSep(const QString& line) {
    static const QRegularExpression sep = ecma::regex(u"^[─—\\-_=·\\s]{3,}$");
    return sep.match(text::repairSurrogates(line)).hasMatch();
}

bool isQuoteFirst(const QString& s) {
    return !s.isEmpty() && isOneOf(s.front(), kOpening);
}

bool closesQuote(const QString& s) {
    return !s.isEmpty() && isOneOf(s.back(), kClosing);
}

qsizetype firstQuoteIndex(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i)
        if (isOneOf(s[i], kOpening))
            return i;
    return -1;
}

QString wrapVerse(const QString& s) {
    // "“abc”" is kept, "abc" becomes “abc”, and a half-quoted "“abc" gains a second opening mark:
    // ““abc”.
    if (isQuoteFirst(s) && closesQuote(s))
        return s;
    return u"\u201C"_s + s + u"\u201D"_s;
}

QStringList groupLampLines(const QStringList& lines) {
    QStringList groups;
    for (const QString& line : lines) {
        // The first line always opens a group, whatever it starts with.
        if (groups.isEmpty() || startsGroup(line))
            groups.append(line);
        else
            groups.last() += u' ' + line;
    }
    return groups;
}

LampVerse parseLampVerse(const QString& piece) {
    const QStringList lines = keptLines(piece);
    if (lines.isEmpty())
        return {};
    // Tested on the whole piece, so a quote mark even on a dropped separator line sends the piece
    // down the structured path.
    if (!holdsQuoteMark(piece))
        return rawVerse(lines);

    QString ref, verse;
    QStringList paragraphLines;
    bool inVerse = false;
    qsizetype start = 0;
    const QString& first = lines.front();
    // A first line that opens neither with a quote nor with 【 is taken as the reference line.
    if (!isQuoteFirst(first) && !first.startsWith(u'\u3010')) {
        start = 1;
        const qsizetype i = firstQuoteIndex(first);
        // i is -1 here when the line holds no opening mark; 0 cannot occur, as the line is not
        // quote-first. Example: "Ref “abc" gives ref "Ref", verse "“abc" and an open verse that
        // later lines continue.
        if (i < 1) {
            ref = first;
        } else {
            ref = text::trimmed(first.left(i));
            verse = text::trimmed(first.mid(i));
            inVerse = !closesQuote(verse);
        }
    }
    for (qsizetype n = start; n < lines.size(); ++n) {
        const QString& line = lines[n];
        if (!inVerse) {
            // Only the first quoted line becomes the verse; a later quoted line is kept as
            // commentary.
            if (isQuoteFirst(line) && verse.isEmpty()) {
                verse = line;
                inVerse = !closesQuote(line);
            } else {
                paragraphLines.append(line);
            }
            continue;
        }
        // An unclosed quote ends at the first labelled line.
        if (startsWithLabel(line)) {
            paragraphLines.append(line);
            inVerse = false;
            continue;
        }
        // Appended in place: a quote left open runs to the end of the piece, and a copy per line would
        // make that quadratic.
        if (!verse.isEmpty())
            verse += u' ';
        verse += line;
        if (closesQuote(line))
            inVerse = false;
    }
    verse = text::trimmed(verse);
    // For example, a piece whose first line opens with 【 and that holds no quoted line would be
    // all commentary, so it is shown raw instead.
    if (ref.isEmpty() && verse.isEmpty())
        return rawVerse(lines);

    LampVerse out;
    out.ref = ref;
    out.verse = verse;
    for (const QString& group : groupLampLines(paragraphLines)) {
        LampParagraph p;
        p.text = group;
        for (const QString& label : lampLabels()) {
            if (group.startsWith(label)) {
                // Drops the brackets: 【字源】 gives the label 字源.
                p.label = label.mid(1, label.size() - 2);
                p.text = text::trimmed(group.mid(label.size()));
                break;
            }
        }
        out.paragraphs.append(p);
    }
    return out;
}

QList<NumberedLampVerse> parseLampVerseList(const QString& text) {
    return numberLampVerses(text).verses;
}

LampVerseNumbers numberLampVerses(const QString& text, int first) {
    LampVerseNumbers out;
    out.next = first;
    QStringList pieces = text.split(u"📖"_s, Qt::KeepEmptyParts);
    // split always returns at least one part, so there is always one to drop; a text without 📖
    // yields no verses and leaves `next` at `first`.
    pieces.removeFirst(); // before the first 📖
    for (const QString& piece : pieces) {
        // A blank piece takes no number, unlike a separator-only piece, which keptLines empties so
        // that parseLampVerse returns an empty verse.
        if (text::isBlank(piece))
            continue;
        LampVerse verse = parseLampVerse(piece);
        const int index = out.next++;
        if (verse.isEmpty())
            continue; // separators only: the number stays used
        out.verses.append({index, std::move(verse)});
    }
    return out;
}

} // namespace lumavo
