#pragma once

#include <QString>
#include <optional>

namespace lumavo::text {

// White space as the course and the service mean it: Unicode White_Space plus U+FEFF.
bool isSpace(QChar c);
// Trims that white space from both ends (QString::trimmed misses U+FEFF).
QString trimmed(const QString& s);
bool isBlank(const QString& s);
// ASCII '0'..'9' only; full-width digits are not digits here.
inline bool isAsciiDigit(QChar c) {
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}
// A whole number in ASCII digits with an optional sign, blanks around it allowed; none for anything else
// or a number that qint64 cannot hold.
std::optional<qint64> wholeNumber(const QString& raw);

// Replaces unpaired surrogates with U+FFFD, so regular expressions can match the text.
QString repairSurrogates(const QString& s);

} // namespace lumavo::text
