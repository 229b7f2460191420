#include "core/backup_merge.h"

#include "core/json.h"
#include "core/record_version.h"

#include <QSet>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace lumavo {

namespace {

QString compact(const Json& value) {
    return QString::fromUtf8(dumpCompact(value));
}

// A handle: the "id" as text, when the element is an object with a string or number there.
std::optional<QString> itemId(const Json& item) {
    if (!item.is_object())
        return std::nullopt;
    const auto it = item.find("id");
    if (it == item.end() || !(it->is_string() || it->is_number()))
        return std::nullopt;
    return jsonValueText(*it);
}

QString createdAt(const Json& item) {
    return jsonString(item, "createdAt").value_or(QString());
}

void mix(std::size_t& h, std::size_t v) {
    h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
}

// A hash that equal values share. JSON's equality treats 1, 1u and 1.0 alike, so every number hashes
// the same; the set checks equality itself.
std::size_t jsonHash(const Json& v) {
    std::size_t h = std::size_t(v.type());
    switch (v.type()) {
    case Json::value_t::string:
        mix(h, std::hash<std::string>{}(v.get_ref<const std::string&>()));
        break;
    case Json::value_t::boolean:
        mix(h, v.get<bool>() ? 1 : 2);
        break;
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float:
        h = 0x6e756d;
        break;
    case Json::value_t::array:
        for (const Json& e : v)
            mix(h, jsonHash(e));
        break;
    case Json::value_t::object:
        for (auto it = v.begin(); it != v.end(); ++it) {
            mix(h, std::hash<std::string>{}(it.key()));
            mix(h, jsonHash(it.value()));
        }
        break;
    default:
        break;
    }
    return h;
}

// Values compared by JSON equality, found by hash.
class JsonSet {
public:
    void insert(const Json& v) { m_buckets[jsonHash(v)].push_back(&v); }
    bool contains(const Json& v) const {
        const auto it = m_buckets.find(jsonHash(v));
        if (it == m_buckets.end())
            return false;
        return std::any_of(it->second.begin(), it->second.end(), [&v](const Json* e) { return *e == v; });
    }

private:
    std::unordered_map<std::size_t, std::vector<const Json*>> m_buckets;
};

} // namespace

std::optional<QString> BackupMerge::prayers(const Json& backup, const Json& device) {
    if (!backup.is_array() || !device.is_array())
        return std::nullopt;
    QSet<QString> ids;
    JsonSet idless;
    // The earliest time up to each backup prayer, null before the first time: one device prayer goes in
    // before the first backup prayer older than it, the first place where this minimum is older.
    const std::size_t nb = backup.size();
    std::vector<QString> earliest(nb);
    QString least;
    for (std::size_t i = 0; i < nb; ++i) {
        const Json& item = backup[i];
        if (const auto id = itemId(item))
            ids.insert(*id);
        else
            idless.insert(item);
        const QString t = createdAt(item);
        if (!t.isEmpty() && (least.isNull() || t < least))
            least = t;
        earliest[i] = least;
    }

    // Device prayers that go in, by the gap before backup prayer `gap` (nb: after the last). Within a gap
    // the one-by-one insertion leaves them newest first, equals in the device's order; after the last
    // backup prayer a prayer without a time stands where it was appended: after every prayer put there
    // before it and before the later ones newer than the oldest of those.
    struct Placed {
        std::size_t gap;
        bool top;    // sorts first in its gap: no time to compare by
        QString key; // the time it sorts by, newest first
        std::size_t step;
        std::size_t index;
    };
    std::vector<Placed> placed;
    QString tailLeast; // the oldest time placed after the last backup prayer so far
    for (std::size_t d = 0; d < device.size(); ++d) {
        const Json& item = device[d];
        if (const auto id = itemId(item); id ? ids.contains(*id) : idless.contains(item))
            continue;
        const QString at = createdAt(item);
        if (at.isEmpty()) {
            placed.push_back({nb, tailLeast.isNull(), tailLeast, d, d});
            continue;
        }
        const auto first = std::partition_point(earliest.begin(), earliest.end(),
                                                [&at](const QString& m) { return m.isNull() || !(m < at); });
        const std::size_t gap = std::size_t(first - earliest.begin());
        if (gap == nb && (tailLeast.isNull() || at < tailLeast))
            tailLeast = at;
        placed.push_back({gap, false, at, d, d});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (a.gap != b.gap)
            return a.gap < b.gap;
        if (a.top != b.top)
            return a.top;
        return !a.top && b.key < a.key;
    });

    Json merged = Json::array();
    auto& out = merged.get_ref<Json::array_t&>();
    out.reserve(nb + placed.size());
    std::size_t next = 0;
    for (std::size_t i = 0; i <= nb; ++i) {
        for (; next < placed.size() && placed[next].gap == i; ++next)
            out.push_back(device[placed[next].index]);
        if (i < nb)
            out.push_back(backup[i]);
    }
    return compact(merged);
}

std::optional<QString> BackupMerge::noteIndex(const Json& backup, const Json& device) {
    if (!backup.is_object() || !device.is_object())
        return std::nullopt;
    std::unordered_set<std::string> names;
    names.reserve(backup.size());
    for (auto it = backup.begin(); it != backup.end(); ++it)
        names.insert(it.key());
    Json merged = backup;
    // Members appended directly: an ordered object looks every key up in a list when it is set by name.
    auto& members = merged.get_ref<Json::object_t&>();
    for (auto it = device.begin(); it != device.end(); ++it)
        if (names.insert(it.key()).second)
            members.push_back({it.key(), it.value()});
    return compact(merged);
}

std::optional<QString> BackupMerge::versions(const Json& backup, const Json& device) {
    if (!backup.is_array() || !device.is_array())
        return std::nullopt;
    std::vector<const Json*> versions, others;
    QSet<QString> ids;
    JsonSet own;
    for (const Json& item : device) {
        if (!item.is_object()) {
            others.push_back(&item);
            continue;
        }
        if (const auto id = itemId(item))
            ids.insert(*id);
        else
            own.insert(item);
        versions.push_back(&item);
    }
    if (versions.empty())
        return std::nullopt;
    for (const Json& item : backup) {
        if (!item.is_object())
            continue;
        if (const auto id = itemId(item)) {
            if (ids.contains(*id))
                continue;
            ids.insert(*id);
        } else if (own.contains(item)) {
            continue;
        }
        versions.push_back(&item);
    }
    // Each time read once.
    std::vector<std::pair<QString, const Json*>> keyed;
    keyed.reserve(versions.size());
    for (const Json* v : versions)
        keyed.emplace_back(RecordVersion::fromJson(*v).createdAt, v);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    Json merged = Json::array();
    auto& out = merged.get_ref<Json::array_t&>();
    out.reserve(keyed.size() + others.size());
    for (const auto& [at, v] : keyed)
        out.push_back(*v);
    for (const Json* o : others)
        out.push_back(*o);
    return compact(merged);
}

} // namespace lumavo
