/*
 * Maps each InsightKind to its key prefix and badge word, and finds a key's kind by trying each
 * prefix in values() order.
 */
#include "core/insight_kind.h"

namespace lumavo {

QString InsightKind::prefix() const {
    switch (m_value) {
    case ambrel:
        return QStringLiteral("insightw_");
    case footprint:
        return QStringLiteral("insightf_");
    case lamp:
        // lamp breaks out to the shared return after the switch, and so would any value outside
        // the enum.
        break;
    }
    return QStringLiteral("insight_");
}

QString InsightKind::label() const {
    switch (m_value) {
    case ambrel:
        return QStringLiteral("批注");
    case footprint:
        return QStringLiteral("脚印");
    case lamp:
        break;
    }
    return QStringLiteral("亮光");
}

std::optional<InsightKind> InsightKind::fromKey(const QString& key) {
    for (InsightKind kind : values())
        if (key.startsWith(kind.prefix()))
            return kind;
    return std::nullopt;
}

} // namespace lumavo
