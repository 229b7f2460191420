/*
 * Turns one object of the packaged lamp index into a LampEntry and renders it back as the
 * lamp-verse mark-up that the verse parser reads. fromJson rejects the whole object on the first
 * member of a wrong type, while an out-of-range block number quietly becomes 1.
 */
#include "core/lamp_entry.h"

#include "core/json.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

namespace lumavo {

namespace {

// False when the member is there and is neither a string nor null.
bool readText(const Json& obj, const char* key, QString& out) {
    // Absent or null leaves `out` untouched, so the field keeps its empty default.
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return true;
    if (!it->is_string())
        return false;
    out = toQString(it->get_ref<const std::string&>());
    return true;
}

// A whole number from 1 to INT_MAX, else 1: a number that names no block keys the first.
int readBlockIndex(const Json& value) {
    // Unsigned is tested first because nlohmann's is_number_integer is also true for unsigned
    // values. Unsigned 0 gives 1, and a value above INT_MAX gives 1.
    if (value.is_number_unsigned())
        return value.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                   ? std::max(1, int(value.get<std::uint64_t>()))
                   : 1;
    if (value.is_number_integer()) {
        const std::int64_t n = value.get<std::int64_t>();
        return n >= 1 && n <= std::numeric_limits<int>::max() ? int(n) : 1;
    }
    // 2.0 gives 2, while 2.5, 0.5 or 1e10 give 1; NaN fails every comparison and also gives 1.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        return d >= 1 && d <= std::numeric_limits<int>::max() && std::floor(d) == d ? int(d) : 1;
    }
    return 1;
}

} // namespace

std::optional<LampEntry> LampEntry::fromJson(const Json& obj) {
    if (!obj.is_object())
        return std::nullopt;
    LampEntry e;
    if (const auto it = obj.find("blockIndex"); it != obj.end() && !it->is_null()) {
        // A string such as "2" rejects the entry, whereas a number that names no block only maps
        // to 1.
        if (!it->is_number())
            return std::nullopt;
        e.blockIndex = readBlockIndex(*it);
    }
    const bool ok = readText(obj, "stage", e.stage) && readText(obj, "section", e.section) &&
                    readText(obj, "ref", e.ref) && readText(obj, "text", e.text) &&
                    readText(obj, "ziyuan", e.ziyuan) && readText(obj, "chujing", e.chujing) &&
                    readText(obj, "luodi", e.luodi) && readText(obj, "interp", e.interp) &&
                    readText(obj, "intro", e.intro);
    if (!ok)
        return std::nullopt;
    return e;
}

bool LampEntry::isIntroOnly() const {
    return !intro.isEmpty() && text.isEmpty() && ref.isEmpty();
}

QString LampEntry::rawContent() const {
    // Once ref or text is set, the intro is left out of the output altogether.
    if (isIntroOnly())
        return intro;
    QString out = QStringLiteral("📖");
    // Example: ref "R", text "T", ziyuan "Z", the rest empty, gives "📖\nR\nT\n【字源】Z".
    const auto add = [&out](const QString& label, const QString& part) {
        if (!part.isEmpty())
            out += QLatin1Char('\n') + label + part;
    };
    add({}, ref);
    add({}, text);
    add(QStringLiteral("【字源】"), ziyuan);
    add(QStringLiteral("【处境】"), chujing);
    add(QStringLiteral("【落地】"), luodi);
    add({}, interp);
    return out;
}

} // namespace lumavo
