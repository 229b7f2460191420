/*
 * Holds an integer as a sign flag plus a digit string without leading zeros. parse() brings text
 * to that form, plusOne() carries or borrows digit by digit, and ordering compares lengths and
 * then digits, so no value is ever converted to a machine integer. The private constructor clears
 * the sign of "0", so the defaulted == treats -0 and 0 as equal.
 */
#include "core/whole_number.h"

#include "core/text_util.h"

namespace lumavo {

// Keeps a "-0" (from parse("-0") or from -1 plus one) equal to "0".
WholeNumber::WholeNumber(bool negative, QString digits) : m_negative(negative), m_digits(std::move(digits)) {
    if (m_digits == QStringLiteral("0"))
        m_negative = false;
}

std::optional<WholeNumber> WholeNumber::parse(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (text.startsWith(u'-') || text.startsWith(u'+')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i == text.size())
        return std::nullopt;
    for (qsizetype j = i; j < text.size(); ++j)
        if (!text::isAsciiDigit(text[j]))
            return std::nullopt;
    // Leading zeros go but the last digit always stays, so "007" gives "7" and "-000" gives "0".
    while (i < text.size() - 1 && text[i] == u'0')
        ++i;
    return WholeNumber(negative, text.mid(i));
}

WholeNumber WholeNumber::read(const QString& text) {
    return parse(text).value_or(WholeNumber());
}

QString WholeNumber::text() const {
    return m_negative ? u'-' + m_digits : m_digits;
}

WholeNumber WholeNumber::plusOne() const {
    QString d = m_digits;
    if (!m_negative) {
        // Trailing 9s become 0 and the first other digit rises; 999 runs out of digits and gains a
        // leading 1, giving 1000.
        qsizetype i = d.size() - 1;
        while (i >= 0 && d[i] == u'9')
            d[i--] = u'0';
        if (i < 0)
            d.prepend(u'1');
        else
            d[i] = QChar(d[i].unicode() + 1);
        return WholeNumber(false, d);
    }
    // -n + 1 = -(n - 1); n is at least 1 here.
    qsizetype i = d.size() - 1;
    // Borrow: trailing 0s become 9 and the first non-zero digit drops, so -100 gives "099",
    // trimmed to -99; -1 gives "0", whose sign the constructor clears.
    while (d[i] == u'0')
        d[i--] = u'9';
    d[i] = QChar(d[i].unicode() - 1);
    qsizetype lead = 0;
    while (lead < d.size() - 1 && d[lead] == u'0')
        ++lead;
    return WholeNumber(true, d.mid(lead));
}

// Without leading zeros a longer digit string is the larger magnitude, and at equal length the
// order of ASCII digits is numeric order.
std::strong_ordering WholeNumber::compareMagnitude(const QString& a, const QString& b) {
    if (a.size() != b.size())
        return a.size() <=> b.size();
    const int c = QString::compare(a, b);
    return c < 0   ? std::strong_ordering::less
           : c > 0 ? std::strong_ordering::greater
                   : std::strong_ordering::equal;
}

std::strong_ordering WholeNumber::operator<=>(const WholeNumber& other) const {
    if (m_negative != other.m_negative)
        return m_negative ? std::strong_ordering::less : std::strong_ordering::greater;
    const auto m = compareMagnitude(m_digits, other.m_digits);
    // Between two negatives the larger magnitude is the smaller number, so the order is reversed:
    // -12 < -3.
    return m_negative ? 0 <=> m : m;
}

} // namespace lumavo
