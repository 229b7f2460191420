#include "core/read_map.h"

#include "core/json_util.h"
#include "core/read_key.h"

#include <cmath>
#include <limits>

namespace lumavo {

namespace {

// A member value as epoch milliseconds: integers as they are, reals cut towards zero; nullopt for anything
// else and for numbers outside what qint64 holds.
std::optional<qint64> millis(const Json& v) {
    if (v.is_number_unsigned()) {
        const auto u = v.get<quint64>();
        if (u > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return qint64(u);
    }
    if (v.is_number_integer())
        return v.get<qint64>();
    if (v.is_number_float()) {
        const double d = std::trunc(v.get<double>());
        // 2^63 is exactly representable; anything at or beyond it does not fit.
        if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
            return std::nullopt;
        return qint64(d);
    }
    return std::nullopt;
}

} // namespace

std::optional<qint64> ReadMap::value(const QString& key) const {
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    return m_entries[*it].second;
}

QStringList ReadMap::keys() const {
    QStringList out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries)
        out << e.first;
    return out;
}

bool ReadMap::keepEarliest(const QString& key, qint64 ms) {
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd()) {
        m_index.insert(key, m_entries.size());
        m_entries.append({key, ms});
        return true;
    }
    qint64& stored = m_entries[*it].second;
    if (ms >= stored)
        return false;
    stored = ms;
    return true;
}

ReadMap ReadMap::decode(const QString& text) {
    ReadMap raw;
    const auto obj = parseJsonObject(text.toUtf8());
    if (!obj)
        return raw;
    for (const auto& [key, value] : obj->items()) {
        if (const auto ms = millis(value))
            raw.keepEarliest(toQString(key), *ms);
    }
    return raw.normalized();
}

ReadMap ReadMap::normalized() const {
    ReadMap out;
    for (const auto& [key, ms] : m_entries) {
        // With or without "stage_", the stage part ends at the first "."; a key without a section part
        // ("abc", "stage_03", "stage_03.") names nothing that can be read.
        const qsizetype dot = key.indexOf(u'.');
        if (dot < 0 || dot == key.size() - 1)
            continue;
        out.keepEarliest(ReadKey::make(key.left(dot), key.mid(dot + 1)), ms);
    }
    return out;
}

QString ReadMap::encode() const {
    Json obj = Json::object();
    for (const auto& [key, ms] : m_entries)
        obj[toStd(key)] = ms;
    return QString::fromUtf8(dumpCompact(obj));
}

} // namespace lumavo
