/*
 * Parses strict ISO-8601 text in two steps. read() walks the string with one moving position,
 * using digits() and take() to consume fixed-width fields and single separators, and returns the
 * fields as written. parse() turns those fields into a QDateTime in the written zone, and
 * toEpochMs turns that into milliseconds. The position moves only on success, and read() accepts a
 * text only when the position stops exactly at its end.
 */
#include "core/iso_time.h"

#include "core/text_util.h"

namespace lumavo {

namespace {

// Reads exactly `n` ASCII digits at `pos`, moving past them.
std::optional<int> digits(const QString& s, qsizetype& pos, int n) {
    // No sign or blank is read: "-1" or " 5" fails the digit test.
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

std::optional<IsoTime::Fields> IsoTime::read(const QString& s) {
    qsizetype pos = 0;
    const auto year = digits(s, pos, 4);
    if (!year || !take(s, pos, u'-'))
        return std::nullopt;
    const auto month = digits(s, pos, 2);
    if (!month || !take(s, pos, u'-'))
        return std::nullopt;
    const auto day = digits(s, pos, 2);
    if (!day)
        return std::nullopt;
    // QDate refuses impossible dates such as 2023-02-29 or month 13.
    const QDate date(*year, *month, *day);
    if (!date.isValid())
        return std::nullopt;
    // A date alone must end here, so no zone can follow it.
    if (pos == s.size())
        return Fields{date, QTime(0, 0), std::nullopt};
    if (!take(s, pos, u'T') && !take(s, pos, u' '))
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
            // Pads a short fraction to milliseconds: after ".5", n is 1, so ms is multiplied by
            // ten twice, from 5 to 500. A fraction of ".123789" gives 123.
            for (qsizetype i = n; i < 3; ++i)
                ms *= 10;
        }
    }

    std::optional<int> offsetSeconds;
    if (take(s, pos, u'Z') || take(s, pos, u'z')) {
        offsetSeconds = 0;
    } else if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
        const int sign = s[pos] == u'-' ? -1 : 1;
        ++pos;
        const auto oh = digits(s, pos, 2);
        if (!oh || *oh > 23)
            return std::nullopt;
        int om = 0;
        // The minutes are optional only when the text ends right after the hours: "+08" is read,
        // but "+08:" or "+08x" fails.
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
    // Checked only after the whole text has parsed, so "24:00" and a leap second ":60" are refused
    // here.
    if (*hour > 23 || *minute > 59 || second > 59)
        return std::nullopt;
    return Fields{date, QTime(*hour, *minute, second, ms), offsetSeconds};
}

std::optional<QDateTime> IsoTime::parse(const QString& text) {
    const auto f = read(text);
    if (!f)
        return std::nullopt;
    QDateTime out;
    if (!f->offsetSeconds) {
        out = QDateTime(f->date, f->time, Qt::LocalTime);
        if (!out.isValid()) {
            // A skipped local time: read it with the offset in force a day before, which puts it past the
            // jump.
            const QDateTime asUtc(f->date, f->time, Qt::UTC);
            // Example: a clock jumps from +01:00 to +02:00 at 02:00, so 02:30 is skipped. before
            // is 3600, so the instant is 02:30 UTC minus one hour, 01:30 UTC, which shows as 03:30
            // local.
            const int before = asUtc.addDays(-1).toLocalTime().offsetFromUtc();
            out = QDateTime::fromMSecsSinceEpoch(asUtc.toMSecsSinceEpoch() - qint64(before) * 1000,
                                                 Qt::LocalTime);
        }
    } else if (*f->offsetSeconds == 0) {
        // A zero offset, "+00:00" included, is kept as UTC rather than as a fixed offset.
        out = QDateTime(f->date, f->time, Qt::UTC);
    } else {
        out = QDateTime(f->date, f->time, Qt::OffsetFromUTC, *f->offsetSeconds);
    }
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
