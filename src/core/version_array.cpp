#include "core/version_array.h"

#include "core/json.h"

#include <algorithm>

namespace lumavo {

QList<RecordVersion> VersionArray::decode(const QString& stored) {
    QList<RecordVersion> out;
    if (stored.isEmpty())
        return out;
    // parseJson refuses a hostile value nested too deep to be ours before building it.
    const auto json = parseJson(stored.toUtf8());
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
