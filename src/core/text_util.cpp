/*
 * Holds the white-space test, trimming, surrogate repair and whole-number parsing the parsers
 * share. trimmed and isBlank both rest on isSpace, so they agree on what counts as white space.
 */
#include "core/text_util.h"

#include <limits>

namespace lumavo::text {

bool isSpace(QChar c) {
    switch (c.unicode()) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    // U+0085 counts here, unlike the pattern space in the stopover marker.
    case 0x85:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c.unicode() >= 0x2000 && c.unicode() <= 0x200A;
    }
}

QString trimmed(const QString& s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    // An untouched string is returned as it is, without a call to mid.
    return (b == 0 && e == s.size()) ? s : s.mid(b, e - b);
}

bool isBlank(const QString& s) {
    for (QChar c : s)
        if (!isSpace(c))
            return false;
    return true;
}

QString repairSurrogates(const QString& s) {
    const qsizetype n = s.size();
    qsizetype i = 0;
    // Stops at the first unpaired surrogate; i then marks where copying switches to the repairing
    // loop.
    for (; i < n; ++i) { // fast path: most texts have nothing to repair
        if (s[i].isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate())
            ++i;
        else if (s[i].isSurrogate())
            break;
    }
    if (i == n)
        return s;
    // Everything before i is well formed, so it is copied unchanged.
    QString out = s.left(i);
    for (; i < n; ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < n && s[i + 1].isLowSurrogate()) {
            out += c;
            out += s[++i];
        } else {
            out += c.isSurrogate() ? QChar(0xFFFD) : c;
        }
    }
    return out;
}

std::optional<qint64> wholeNumber(const QString& raw) {
    const QString s = trimmed(raw);
    qsizetype i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == u'+' || s[i] == u'-')) {
        negative = s[i] == u'-';
        ++i;
    }
    // A bare sign or an empty text is no number.
    if (i == s.size())
        return std::nullopt;
    // Accumulate towards the negative side, which holds one more value than the positive one.
    qint64 value = 0;
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    for (; i < s.size(); ++i) {
        if (!isAsciiDigit(s[i]))
            return std::nullopt;
        const int digit = s[i].unicode() - u'0';
        // Refuses the digit when value*10 - digit would fall below the qint64 minimum. For
        // example, "-9223372036854775808" fits, while "9223372036854775808" reaches kMin and is
        // refused at the sign check.
        if (value < (kMin + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (!negative) {
        // kMin has no positive counterpart, so without a minus it does not fit.
        if (value == kMin)
            return std::nullopt;
        return -value;
    }
    return value;
}

} // namespace lumavo::text
