#include "core/version_time.h"

#include "core/iso_time.h"

namespace lumavo {

QString VersionTime::shown(const QString& createdAt) {
    const auto at = IsoTime::parse(createdAt);
    if (!at)
        return createdAt;
    return at->toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

} // namespace lumavo
