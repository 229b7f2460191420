#pragma once

#include <QString>
#include <array>
#include <optional>

namespace lumavo {

// The three places an insight note is written: under a lamp verse, under a fellow-traveller case and
// under a footprint case. Each has its own key prefix and badge word.
class InsightKind {
public:
    enum Value { lamp = 0, ambrel = 1, footprint = 2 };

    constexpr InsightKind(Value v = lamp) : m_value(v) {}
    constexpr Value value() const { return m_value; }
    constexpr int index() const { return int(m_value); }
    constexpr operator Value() const { return m_value; }

    // "insight_", "insightw_", "insightf_"; none begins another, so a key has at most one kind.
    QString prefix() const;
    // "亮光", "批注", "脚印".
    QString label() const;

    // Every kind in value order.
    static constexpr std::array<InsightKind, 3> values() { return {lamp, ambrel, footprint}; }
    // The first kind, in value order, whose prefix begins the key.
    static std::optional<InsightKind> fromKey(const QString& key);

private:
    Value m_value;
};

} // namespace lumavo
