#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <functional>
#include <stdexcept>

// ECMAScript regular expressions on QRegularExpression (PCRE2).
//
// The course's patterns are written for ECMAScript: case-sensitive, not multi-line, not in Unicode mode.
// PCRE2 reads several of their parts differently, so every such pattern goes through translate():
//   \s  \S      ECMAScript white space (U+3000 and U+FEFF in, U+0085 out), also inside classes
//   $           end of text only (PCRE2's $ also matches before a final "\n")
//   .           any character but "\n", "\r", U+2028 and U+2029
//   \uXXXX      \x{XXXX}; an escaped surrogate pair becomes its one code point, a lone one U+FFFD
//   \v \cX \0   their ECMAScript characters; an unknown letter escape ("\h", "\p") is the letter itself
//   [] [^]      nothing / any character
// \d, \w and \b stay ASCII, as in ECMAScript: never add UseUnicodePropertiesOption.
// PCRE2 extensions (possessive "*+", atomic groups) pass through unchanged; where a quantifier is followed by
// something it cannot match, its possessive form means the same and cannot backtrack out of control.
//
// What stays different: "." and counted quantifiers count code points, not UTF-16 units (where a length
// bound matters, check captured(n).size() too), and a character outside the BMP is one character, also
// inside a class or before a quantifier. Subjects with unpaired surrogates never match: repair them first
// (text::repairSurrogates).
namespace lumavo::ecma {

// PCRE2 gave up on a match (its stack or step limit): neither a match nor "no match".
class MatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The pattern in QRegularExpression's syntax with the same meaning.
QString translate(QStringView pattern);

// translate(), compiled with no options.
QRegularExpression regex(QStringView pattern);

// re.match() from offset, anchored there when asked. Throws MatchError where PCRE2 gave up.
QRegularExpressionMatch matchAt(const QRegularExpression& re, const QString& subject, qsizetype offset,
                                bool anchored = false);

// Every non-overlapping match, left to right. Throws MatchError where PCRE2 gave up.
QList<QRegularExpressionMatch> matchAll(const QRegularExpression& re, const QString& subject);

// String.prototype.replace with a global pattern: each non-overlapping match, left to right, replaced by the
// template with $$, $&, $`, $', $1..$99 and $<name> expanded as ECMAScript expands them. Both forms throw
// MatchError where PCRE2 gave up, rather than leave the rest of the subject as if nothing matched.
QString replaceAll(const QString& subject, const QRegularExpression& re, QStringView replacement);

// The same with each replacement computed from its match.
QString replaceAll(const QString& subject, const QRegularExpression& re,
                   const std::function<QString(const QRegularExpressionMatch&)>& replacer);

} // namespace lumavo::ecma
