/*
 * Writes and splits the underscore-joined keys of personal records and reads their numeric
 * segments. itemKey() writes the key, segments() cuts off a prefix by its length and splits the
 * rest, and stageIdOf() rejoins the first two segments as the stage id.
 */
#include "core/record_keys.h"

#include "core/text_util.h"

#include <limits>

namespace lumavo {

QString RecordKeys::itemKey(const QString& prefix, const QString& stageId, const QString& sectionId, int n) {
    return prefix + stageId + u'_' + sectionId + u'_' + QString::number(n);
}

QStringList RecordKeys::segments(const QString& key, qsizetype cut) {
    return key.mid(cut).split(u'_', Qt::KeepEmptyParts);
}

QString RecordKeys::stageIdOf(const QStringList& segments) {
    if (segments.size() >= 2)
        return segments[0] + u'_' + segments[1];
    return segments.value(0);
}

std::optional<int> RecordKeys::parseNumber(const QString& text) {
    qsizetype i = 0;
    const bool negative = text.startsWith(u'-');
    if (negative)
        ++i;
    // An empty text or a lone "-" has no digits and is refused.
    if (i == text.size())
        return std::nullopt;
    // Accumulated negatively so INT_MIN fits; digits are checked one by one, so no overflow.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        if (!text::isAsciiDigit(text[i]))
            return std::nullopt;
        // Each digit is subtracted, so value never rises above 0. "-2147483648" reaches INT_MIN
        // exactly and is kept; "2147483648" reaches it too but then fails the max check below.
        value = value * 10 - (text[i].unicode() - u'0');
        if (value < std::numeric_limits<int>::min())
            return std::nullopt;
    }
    if (!negative) {
        if (-value > std::numeric_limits<int>::max())
            return std::nullopt;
        return int(-value);
    }
    return int(value);
}

} // namespace lumavo
