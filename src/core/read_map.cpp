#include "core/read_map.h"

#include "core/json_util.h"
#include "core/read_key.h"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lumavo {

namespace {

// A real as epoch milliseconds, cut towards zero; nullopt outside what qint64 holds.
std::optional<qint64> realMillis(double value) {
    const double d = std::trunc(value);
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0)
        return std::nullopt;
    return qint64(d);
}

// Reads the members of the stored object straight from the text into a list and a hash: an ordered JSON
// object searches its members on every insert, which made large maps quadratic. A member read twice keeps
// its first place and its last value, as the JSON object did.
class MemberReader final : public JsonEvents {
public:
    struct Member {
        QString key;
        std::optional<qint64> ms; // none: not a number we can hold, dropped
    };

    std::vector<Member> members;

    bool null() override { return value(std::nullopt); }
    bool boolean(bool) override { return value(std::nullopt); }
    bool integer(qint64 v) override { return value(v); }
    bool unsignedInteger(quint64 v) override {
        return value(v > quint64(std::numeric_limits<qint64>::max()) ? std::nullopt
                                                                     : std::optional<qint64>(v));
    }
    bool real(double v) override { return value(realMillis(v)); }
    bool string(std::string&) override { return value(std::nullopt); }
    bool startObject() override { return open(); }
    bool key(std::string& name) override {
        if (m_depth == 1)
            m_key = toQString(name);
        return true;
    }
    bool endObject() override { return close(); }
    bool startArray() override {
        // Only an object is a read map.
        return m_depth == 0 ? false : open();
    }
    bool endArray() override { return close(); }

private:
    bool open() {
        if (m_depth == 1)
            value(std::nullopt); // a nested member is not a time
        ++m_depth;
        return true;
    }
    bool close() {
        --m_depth;
        return true;
    }
    bool value(std::optional<qint64> ms) {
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

    int m_depth = 0;
    QString m_key;
    QHash<QString, size_t> m_index;
};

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
    MemberReader reader;
    // A number beyond a double's range is dropped like any other member that is not a time.
    if (!streamJson(text.toUtf8(), reader, NumberOverflow::AsNull))
        return raw;
    raw.m_entries.reserve(qsizetype(reader.members.size()));
    raw.m_index.reserve(qsizetype(reader.members.size()));
    for (const auto& member : reader.members)
        if (member.ms)
            raw.keepEarliest(member.key, *member.ms);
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
    // Written directly, in map order, with the same escaping a JSON object dump gives.
    std::string out;
    out.reserve(size_t(m_entries.size()) * 32 + 2);
    out += '{';
    for (const auto& [key, ms] : m_entries) {
        if (out.size() > 1)
            out += ',';
        appendJsonString(out, toStd(key));
        out += ':';
        out += std::to_string(ms);
    }
    out += '}';
    return QString::fromUtf8(out.data(), qsizetype(out.size()));
}

} // namespace lumavo
