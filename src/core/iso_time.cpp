#include "core/iso_time.h"

#include "core/text_util.h"

namespace lumavo {

namespace {

// Reads exactly `n` ASCII digits at `pos`, moving past them.
std::optional<int> digits(const QString& s, qsizetype& pos, int n) {
    if (pos + n > s.size())
        return std::nullopt;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = s[pos + i];
        if (!text::isAsciiDigit(c))
            return std::nullopt;
        v = v * 10 + (c.unicode() - u'0');
    }
    pos += n;
    return v;
}

bool take(const QString& s, qsizetype& pos, QChar c) {
    if (pos < s.size() && s[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

} // namespace

std::optional<QDateTime> IsoTime::parse(const QString& s) {
    qsizetype pos = 0;
    const auto year = digits(s, pos, 4);
    if (!year || !take(s, pos, u'-'))
        return std::nullopt;
    const auto month = digits(s, pos, 2);
    if (!month || !take(s, pos, u'-'))
        return std::nullopt;
    const auto day = digits(s, pos, 2);
    if (!day || !take(s, pos, u'T'))
        return std::nullopt;
    const auto hour = digits(s, pos, 2);
    if (!hour || !take(s, pos, u':'))
        return std::nullopt;
    const auto minute = digits(s, pos, 2);
    if (!minute)
        return std::nullopt;
    int second = 0;
    int ms = 0;
    if (take(s, pos, u':')) {
        const auto sec = digits(s, pos, 2);
        if (!sec)
            return std::nullopt;
        second = *sec;
        if (take(s, pos, u'.') || take(s, pos, u',')) {
            const qsizetype start = pos;
            while (pos < s.size() && text::isAsciiDigit(s[pos])) {
                // Only the first three digits count: the rest is cut off, never rounded up.
                if (pos - start < 3)
                    ms = ms * 10 + (s[pos].unicode() - u'0');
                ++pos;
            }
            const qsizetype n = pos - start;
            if (n == 0)
                return std::nullopt;
            for (qsizetype i = n; i < 3; ++i)
                ms *= 10;
        }
    }

    std::optional<int> offsetSeconds; // none: local time
    if (take(s, pos, u'Z')) {
        offsetSeconds = 0;
    } else if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
        const int sign = s[pos] == u'-' ? -1 : 1;
        ++pos;
        const auto oh = digits(s, pos, 2);
        if (!oh || *oh > 23)
            return std::nullopt;
        int om = 0;
        if (pos < s.size()) {
            take(s, pos, u':'); // "+08:00" and "+0800" alike
            const auto m = digits(s, pos, 2);
            if (!m || *m > 59)
                return std::nullopt;
            om = *m;
        }
        offsetSeconds = sign * (*oh * 3600 + om * 60);
    }
    if (pos != s.size())
        return std::nullopt;

    const QDate date(*year, *month, *day);
    if (!date.isValid() || *hour > 23 || *minute > 59 || second > 59)
        return std::nullopt;
    const QTime time(*hour, *minute, second, ms);
    QDateTime out;
    if (!offsetSeconds)
        out = QDateTime(date, time, Qt::LocalTime);
    else if (*offsetSeconds == 0)
        out = QDateTime(date, time, Qt::UTC);
    else
        out = QDateTime(date, time, Qt::OffsetFromUTC, *offsetSeconds);
    if (!out.isValid())
        return std::nullopt;
    return out;
}

std::optional<qint64> IsoTime::toEpochMs(const QString& text) {
    const auto t = parse(text);
    if (!t)
        return std::nullopt;
    return t->toMSecsSinceEpoch();
}

} // namespace lumavo
