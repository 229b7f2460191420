#include "core/version_time.h"

#include "core/iso_time.h"

namespace lumavo {

QString VersionTime::shown(const QString& createdAt) {
    const auto f = IsoTime::read(createdAt);
    if (!f)
        return createdAt;
    QDate date = f->date;
    QTime time = f->time;
    // A time without a zone is shown from its own fields: converting it could shift it (a time the clock
    // skipped in a daylight-saving gap) and would gain nothing.
    if (f->offsetSeconds) {
        const auto at = IsoTime::parse(createdAt);
        if (!at)
            return createdAt;
        const QDateTime local = at->toLocalTime();
        date = local.date();
        time = local.time();
    }
    return QStringLiteral("%1-%2-%3 %4:%5")
        .arg(date.year())
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(time.hour(), 2, 10, QLatin1Char('0'))
        .arg(time.minute(), 2, 10, QLatin1Char('0'));
}

} // namespace lumavo
