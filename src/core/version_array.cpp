#include "core/version_array.h"

#include <algorithm>

namespace lumavo {

namespace {
// Writing out a member's text form recurses once per nesting level; a hostile value (an import) nested
// thousands deep would overflow the stack, so such a value is refused before it is parsed.
constexpr int kMaxDepth = 256;

bool nestingWithin(const QByteArray& bytes, int limit) {
    int depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char ch : bytes) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (ch == '\\')
                escaped = true;
            else if (ch == '"')
                inString = false;
        } else if (ch == '"') {
            inString = true;
        } else if (ch == '[' || ch == '{') {
            if (++depth > limit)
                return false;
        } else if (ch == ']' || ch == '}') {
            --depth;
        }
    }
    return true;
}
} // namespace

QList<RecordVersion> VersionArray::decode(const QString& stored) {
    QList<RecordVersion> out;
    if (stored.isEmpty())
        return out;
    const QByteArray bytes = stored.toUtf8();
    if (!nestingWithin(bytes, kMaxDepth))
        return out;
    const auto json = parseJson(bytes);
    if (!json || !json->is_array())
        return out;
    for (const Json& element : *json)
        if (element.is_object())
            out.append(RecordVersion::fromJson(element));
    return out;
}

QString VersionArray::encode(const QList<RecordVersion>& versions) {
    Json array = Json::array();
    for (const RecordVersion& v : versions)
        array.push_back(v.toJson());
    return QString::fromUtf8(dumpCompact(array));
}

void VersionArray::sortByTime(QList<RecordVersion>& versions) {
    std::stable_sort(versions.begin(), versions.end(), [](const RecordVersion& a, const RecordVersion& b) {
        return a.createdAt < b.createdAt;
    });
}

} // namespace lumavo
