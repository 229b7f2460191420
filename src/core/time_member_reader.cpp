#include "core/time_member_reader.h"

#include "core/text_util.h"

#include <cmath>
#include <limits>

namespace lumavo {

std::optional<qint64> TimeMemberReader::realMillis(double value) {
    const double d = std::trunc(value);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return std::nullopt;
    return qint64(d);
}

bool TimeMemberReader::unsignedInteger(quint64 v) {
    return value(v > quint64(std::numeric_limits<qint64>::max()) ? std::nullopt : std::optional<qint64>(v));
}

bool TimeMemberReader::string(std::string& v) {
    return value(m_texts == Texts::WholeNumbers ? text::wholeNumber(toQString(v)) : std::nullopt);
}

bool TimeMemberReader::key(std::string& name) {
    if (m_depth == 1)
        m_key = toQString(name);
    return true;
}

bool TimeMemberReader::open() {
    if (m_depth == 1)
        value(std::nullopt); // a nested member is not a time
    ++m_depth;
    return true;
}

bool TimeMemberReader::value(std::optional<qint64> ms) {
    if (m_depth == 0)
        return false; // a scalar, not an object
    if (m_depth != 1)
        return true; // inside a nested member
    const auto it = m_index.constFind(m_key);
    if (it == m_index.constEnd()) {
        m_index.insert(m_key, members.size());
        members.push_back({m_key, ms});
    } else {
        members[*it].ms = ms;
    }
    return true;
}

} // namespace lumavo
