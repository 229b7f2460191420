/*
 * Translates ECMAScript regular expression patterns into the PCRE2 syntax that QRegularExpression
 * compiles, and runs them with ECMAScript-like results. translate walks the pattern once, sending
 * each backslash to readEscape and each bracket to readClass, which calls readEscape in class mode
 * and uses the Atom type to place \s, \S and hyphens. Every matching helper goes through
 * checkMatched, so a matcher that gives up throws MatchError instead of passing for no match.
 * matchAll and both replaceAll forms share forEachMatch; the template form expands each match by
 * ECMAScript's substitution rules and hands it to the callback form.
 */
#include "core/ecma_regex.h"

#include "core/text_util.h"

using namespace Qt::StringLiterals;

namespace lumavo::ecma {

namespace {

// ECMAScript's WhiteSpace and LineTerminator sets, as items of a PCRE2 class.
const QString kSpaceItems =
    u"\\t\\n\\x{0B}\\f\\r \\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}\\x{FEFF}"_s;
// \s and \S outside a class become these spelled-out classes, so the set is ECMAScript's exactly,
// whatever PCRE2's own \s covers.
const QString kSpaceClass = u'[' + kSpaceItems + u']';
const QString kNonSpaceClass = u"[^"_s + kSpaceItems + u']';
// ECMAScript's "." excludes these four line terminators, so they are named outright.
const QString kDot = u"[^\\n\\r\\x{2028}\\x{2029}]"_s;

int hexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

// The value of `count` hex digits at `at`, or -1.
int hexAt(QStringView p, qsizetype at, int count) {
    // Too few characters left gives -1, so "\x4" at the pattern's end is not read as a hex escape.
    if (at + count > p.size())
        return -1;
    int v = 0;
    for (int k = 0; k < count; ++k) {
        const int d = hexDigit(p[at + k]);
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}

// Written as PCRE2's \x{HEX} in upper case: 0x1F600 becomes "\x{1F600}".
QString codePoint(char32_t cp) {
    return u"\\x{"_s + QString::number(uint(cp), 16).toUpper() + u'}';
}

bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Space and NonSpace carry no text, because the caller decides how their set is written.
// ClassEscape marks \d, \D, \w and \W, so a hyphen after one is made literal.
struct Atom {
    enum Type { Char, ClassEscape, Space, NonSpace };
    QString text;
    Type type = Char;
};

// Reads the escape whose backslash is at i; leaves i on its last character.
Atom readEscape(QStringView p, qsizetype& i, bool inClass) {
    if (i + 1 >= p.size())
        return {u"\\"_s}; // a trailing backslash stays an error
    const QChar e = p[++i];
    switch (e.unicode()) {
    case u's':
        return {{}, Atom::Space};
    case u'S':
        return {{}, Atom::NonSpace};
    case u'd':
    case u'D':
    case u'w':
    case u'W':
        return {QString(u'\\') + e, Atom::ClassEscape};
    case u'b':
        // Inside a class, ECMAScript reads \b as backspace, U+0008.
        return {inClass ? u"\\x{8}"_s : u"\\b"_s};
    case u'B':
        // Inside a class, \B is read as the plain letter B.
        return {inClass ? u"B"_s : u"\\B"_s};
    case u'f':
    case u'n':
    case u'r':
    case u't':
        return {QString(u'\\') + e};
    // Written as U+000B, because PCRE2's \v is a class of vertical spaces, not the single
    // character.
    case u'v':
        return {u"\\x{B}"_s};
    case u'0':
        // When a digit follows, it is kept as \0 so PCRE2 reads the digits with it as an octal
        // escape. Alone, it is NUL.
        if (i + 1 < p.size() && text::isAsciiDigit(p[i + 1]))
            return {u"\\0"_s};
        return {u"\\x{0}"_s};
    case u'x': {
        // Exactly two hex digits are needed. Otherwise the "x" stands as a literal letter, so
        // "\xZ1" gives "x" and then "Z1".
        const int v = hexAt(p, i + 1, 2);
        if (v < 0)
            return {u"x"_s};
        i += 2;
        return {codePoint(char32_t(v))};
    }
    case u'u': {
        const int v = hexAt(p, i + 1, 4);
        if (v < 0)
            return {u"u"_s};
        i += 4;
        if (QChar::isHighSurrogate(char32_t(v)) && i + 2 < p.size() && p[i + 1] == u'\\' &&
            p[i + 2] == u'u') {
            const int low = hexAt(p, i + 3, 4);
            if (low >= 0 && QChar::isLowSurrogate(char32_t(low))) {
                i += 6;
                return {codePoint(QChar::surrogateToUcs4(char16_t(v), char16_t(low)))};
            }
        }
        // A lone surrogate can only meet a repaired subject, where it became U+FFFD.
        return {codePoint(QChar::isSurrogate(char32_t(v)) ? 0xFFFD : char32_t(v))};
    }
    case u'c':
        // \c and a letter is a control character, the letter's code mod 32: \cJ gives 74 % 32 =
        // 10, so \x{A}.
        if (i + 1 < p.size() && isAsciiLetter(p[i + 1])) {
            ++i;
            return {codePoint(p[i].unicode() % 32)};
        }
        return {u"\\\\c"_s}; // a backslash and "c", as ECMAScript reads it
    case u'k':
        return {u"\\k"_s};
    default:
        break;
    }
    // Outside a class every following digit joins the backreference number, as in \12; inside a
    // class only the first digit is taken.
    if (e.unicode() >= u'1' && e.unicode() <= u'9') {
        QString digits(u'\\');
        digits += e;
        while (!inClass && i + 1 < p.size() && text::isAsciiDigit(p[i + 1]))
            digits += p[++i];
        return {digits};
    }
    if (isAsciiLetter(e))
        return {QString(e)}; // identity escape: PCRE2 gives most letters a meaning of its own
    // Other ASCII characters stay escaped, so \. or \/ stay literals for PCRE2.
    if (e.unicode() < 0x80)
        return {QString(u'\\') + e};
    // A non-ASCII escaped character is written bare, and a surrogate pair stays whole so a
    // supplementary character is not split.
    QString literal(e);
    if (e.isHighSurrogate() && i + 1 < p.size() && p[i + 1].isLowSurrogate())
        literal += p[++i];
    return {literal};
}

// Looks ahead from a hyphen to see whether a class escape follows it.
bool classEscapeAt(QStringView p, qsizetype i) {
    if (i + 1 >= p.size() || p[i] != u'\\')
        return false;
    const char16_t e = p[i + 1].unicode();
    return e == u's' || e == u'S' || e == u'd' || e == u'D' || e == u'w' || e == u'W';
}

// Translates the class opening at i; leaves i on its closing "]" (or the end).
QString readClass(QStringView p, qsizetype& i) {
    bool negated = false;
    if (i + 1 < p.size() && p[i + 1] == u'^') {
        negated = true;
        ++i;
    }
    // PCRE2 would read a "]" right after "[" or "[^" as a literal, so ECMAScript's [] (nothing)
    // and [^] (anything) are written out.
    if (i + 1 < p.size() && p[i + 1] == u']') { // ECMAScript's empty classes
        ++i;
        return negated ? u"[\\s\\S]"_s : u"(?!)"_s;
    }
    QString items;
    // \s adds its items directly, while \S cannot be written as items and is combined with the
    // rest only after the class closes.
    bool space = false, nonSpace = false;
    Atom::Type previous = Atom::Char;
    bool first = true;
    bool closed = false;
    for (++i; i < p.size(); ++i) {
        const QChar c = p[i];
        if (c == u']') {
            closed = true;
            break;
        }
        Atom atom;
        if (c == u'\\') {
            atom = readEscape(p, i, true);
        } else if (c == u'-') {
            // Next to a class escape a hyphen is a literal in ECMAScript but an error in PCRE2.
            const bool literal = first || previous != Atom::Char || classEscapeAt(p, i + 1);
            // For example, in "[\d-z]" the hyphen comes after a class escape and is written as
            // "\-".
            atom.text = literal ? u"\\-"_s : u"-"_s;
        } else if (c == u'[') {
            atom.text = u"\\["_s; // no POSIX classes in ECMAScript
        } else {
            atom.text = c;
        }
        switch (atom.type) {
        case Atom::Space:
            space = true;
            items += kSpaceItems;
            break;
        case Atom::NonSpace:
            nonSpace = true;
            break;
        default:
            items += atom.text;
            break;
        }
        previous = atom.type;
        first = false;
    }
    if (!closed)
        return u'[' + items; // unterminated: stays an error
    // \s and \S together cover every character, so the class matches anything and its negation
    // matches nothing.
    if (space && nonSpace)
        return negated ? u"(?!)"_s : u"[\\s\\S]"_s;
    // Without negation, \S and other items become a union: "[\Sx]" turns into "(?:" +
    // kNonSpaceClass + "|[x])".
    if (nonSpace) {
        if (negated) // neither another item nor a non-space: a space that is not another item
            return items.isEmpty() ? kSpaceClass : u"(?:(?!["_s + items + u"])"_s + kSpaceClass + u')';
        return items.isEmpty() ? kNonSpaceClass : u"(?:"_s + kNonSpaceClass + u"|["_s + items + u"])"_s;
    }
    // No \S: the items, kSpaceItems included for \s, fit a single PCRE2 class.
    return (negated ? u"[^"_s : u"["_s) + items + u']';
}

} // namespace

// Characters other than backslash, "[", "." and "$" are copied unchanged, so groups, quantifiers
// and "^" pass through as written.
QString translate(QStringView p) {
    QString out;
    out.reserve(p.size() + 16);
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p[i];
        switch (c.unicode()) {
        case u'\\': {
            const Atom atom = readEscape(p, i, false);
            if (atom.type == Atom::Space)
                out += kSpaceClass;
            else if (atom.type == Atom::NonSpace)
                out += kNonSpaceClass;
            else
                out += atom.text;
            break;
        }
        case u'[':
            out += readClass(p, i);
            break;
        case u'.':
            out += kDot;
            break;
        // PCRE2's $ also matches before a final newline, while ECMAScript's (without multiline)
        // matches only at the very end, so \z is used.
        case u'$':
            out += u"\\z";
            break;
        default:
            out += c;
            break;
        }
    }
    return out;
}

// No options are set, so the translated pattern is compiled with QRegularExpression's defaults.
QRegularExpression regex(QStringView pattern) {
    return QRegularExpression(translate(pattern));
}

namespace {

// ECMAScript's GetSubstitution.
void expandTemplate(QString& out, QStringView tmpl, const QRegularExpressionMatch& m, const QString& subject,
                    int groups, bool named) {
    // Handles $$, $&, $`, $', $n or $nn, and $<name>. A "$" that starts none of these is copied as
    // a literal.
    for (qsizetype i = 0; i < tmpl.size(); ++i) {
        const QChar c = tmpl[i];
        if (c != u'$' || i + 1 >= tmpl.size()) {
            out += c;
            continue;
        }
        const QChar n = tmpl[i + 1];
        if (n == u'$') {
            out += u'$';
            ++i;
        } else if (n == u'&') {
            out += m.capturedView(0);
            ++i;
        } else if (n == u'`') {
            out += QStringView(subject).left(m.capturedStart(0));
            ++i;
        } else if (n == u'\'') {
            out += QStringView(subject).sliced(m.capturedEnd(0));
            ++i;
        } else if (text::isAsciiDigit(n)) {
            const int one = n.unicode() - u'0';
            // Two digits win when that group exists: with 12 groups "$12" is group 12, and with 3
            // groups it is group 1 followed by "2".
            if (i + 2 < tmpl.size() && text::isAsciiDigit(tmpl[i + 2])) {
                const int two = one * 10 + (tmpl[i + 2].unicode() - u'0');
                if (two >= 1 && two <= groups) {
                    out += m.capturedView(two);
                    i += 2;
                    continue;
                }
            }
            if (one >= 1 && one <= groups) {
                out += m.capturedView(one);
                ++i;
            } else {
                // "$0" or a number past the group count keeps the "$", and the digit is copied as
                // a literal on the next pass.
                out += u'$';
            }
        } else if (n == u'<' && named) {
            // $< is special only when the regex has named groups. Without a closing ">", the "$"
            // stays literal.
            const qsizetype close = tmpl.indexOf(u'>', i + 2);
            if (close < 0) {
                out += u'$';
                continue;
            }
            out += m.capturedView(tmpl.sliced(i + 2, close - i - 2));
            i = close;
        } else {
            out += u'$';
        }
    }
}

} // namespace

// The group count and whether any group is named are found once, before any match is expanded.
QString replaceAll(const QString& subject, const QRegularExpression& re, QStringView replacement) {
    const int groups = re.captureCount();
    bool named = false;
    // Unnamed groups show up as empty names, so only a non-empty one counts.
    for (const QString& name : re.namedCaptureGroups())
        named = named || !name.isEmpty();
    const QString tmpl = replacement.toString(); // the template may be a view into the subject
    return replaceAll(subject, re, [&](const QRegularExpressionMatch& m) {
        QString out;
        expandTemplate(out, tmpl, m, subject, groups, named);
        return out;
    });
}

namespace {

// A failed match that is not a "no match" (QRegularExpression tells them apart only by validity).
void checkMatched(const QRegularExpression& re, bool valid) {
    // An invalid match from a valid regex means PCRE2 failed on the text rather than found
    // nothing. An invalid pattern is not reported here.
    if (!valid && re.isValid())
        throw MatchError("the regular expression matcher gave up on the text");
}

// Every match of a global search, left to right, handed to `each`. After an empty match at the end of the
// subject the iterator's next try lies past the end, which PCRE2 reports as an error: that one is the end.
void forEachMatch(const QRegularExpression& re, const QString& subject,
                  const std::function<void(const QRegularExpressionMatch&)>& each) {
    auto it = re.globalMatch(subject);
    bool emptyAtEnd = false;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Only the latest match decides, so just a final empty match at the very end excuses an
        // invalid iterator.
        emptyAtEnd = m.capturedLength(0) == 0 && m.capturedEnd(0) == subject.size();
        each(m);
    }
    checkMatched(re, it.isValid() || emptyAtEnd);
}

} // namespace

// An offset below zero or past the subject's end is exempt from the give-up check.
QRegularExpressionMatch matchAt(const QRegularExpression& re, const QString& subject, qsizetype offset,
                                bool anchored) {
    QRegularExpressionMatch m = re.match(subject, offset, QRegularExpression::NormalMatch,
                                         anchored ? QRegularExpression::AnchorAtOffsetMatchOption
                                                  : QRegularExpression::NoMatchOption);
    checkMatched(re, m.isValid() || offset < 0 || offset > subject.size());
    return m;
}

QList<QRegularExpressionMatch> matchAll(const QRegularExpression& re, const QString& subject) {
    QList<QRegularExpressionMatch> out;
    forEachMatch(re, subject, [&out](const QRegularExpressionMatch& m) { out.append(m); });
    return out;
}

// The text between matches is copied unchanged, and each match is replaced by the callback's
// result.
QString replaceAll(const QString& subject, const QRegularExpression& re,
                   const std::function<QString(const QRegularExpressionMatch&)>& replacer) {
    QString out;
    qsizetype copied = 0;
    bool any = false;
    forEachMatch(re, subject, [&](const QRegularExpressionMatch& m) {
        any = true;
        out += QStringView(subject).sliced(copied, m.capturedStart(0) - copied);
        out += replacer(m);
        copied = m.capturedEnd(0);
    });
    // With no match at all, the subject is returned as it was.
    if (!any)
        return subject;
    out += QStringView(subject).sliced(copied);
    return out;
}

} // namespace lumavo::ecma
