#pragma once

#include <QString>
#include <compare>
#include <optional>

namespace lumavo {

// A decimal integer of any length, compared by value: the numbers in record keys are typed by nobody
// and can be any run of digits, so they are never squeezed into an int.
class WholeNumber {
public:
    WholeNumber() = default;

    // An optional "+" or "-" and ASCII digits; anything else (a blank, "3a", "") is none.
    static std::optional<WholeNumber> parse(const QString& text);
    // As parse(), with 0 for a text that is not an integer.
    static WholeNumber read(const QString& text);

    bool isNegative() const { return m_negative; }
    // The number in decimal without leading zeros: "-12", "0", "3".
    QString text() const;
    WholeNumber plusOne() const;

    std::strong_ordering operator<=>(const WholeNumber& other) const;
    bool operator==(const WholeNumber& other) const = default;

private:
    WholeNumber(bool negative, QString digits);
    static std::strong_ordering compareMagnitude(const QString& a, const QString& b);

    bool m_negative = false;
    QString m_digits = QStringLiteral("0"); // no leading zeros; "0" is never negative
};

} // namespace lumavo
