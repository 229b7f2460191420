#include "core/version_array.h"

#include "core/json.h"

#include <algorithm>

namespace lumavo {

namespace {

// Builds the versions straight from the parser's events, without the document: a hub reads thousands of
// arrays. A member of ours holding anything but a string or null stops it (`unusual`), and the general
// path turns that value into text.
class VersionEvents : public JsonEvents {
public:
    QList<RecordVersion> versions;
    bool unusual = false;

    bool null() override {
        return scalar([](QString& member) { member = QString(); });
    }
    bool boolean(bool) override { return other(); }
    bool integer(qint64) override { return other(); }
    bool unsignedInteger(quint64) override { return other(); }
    bool real(double) override { return other(); }
    bool string(std::string& value) override {
        return scalar([&value](QString& member) { member = toQString(value); });
    }
    bool startObject() override {
        if (m_member)
            return stop();
        if (m_depth == 0)
            return false; // not an array
        if (m_depth == 1)
            versions.append(RecordVersion{});
        ++m_depth;
        return true;
    }
    bool key(std::string& name) override {
        m_member = nullptr;
        if (m_depth != 2)
            return true;
        RecordVersion& v = versions.last();
        if (name == "id")
            m_member = &v.id;
        else if (name == "text")
            m_member = &v.text;
        else if (name == "createdAt")
            m_member = &v.createdAt;
        return true;
    }
    bool endObject() override { return close(); }
    bool startArray() override {
        if (m_member)
            return stop();
        ++m_depth;
        return true;
    }
    bool endArray() override { return close(); }

private:
    template <typename Set> bool scalar(Set set) {
        if (m_depth == 0)
            return false; // not an array
        if (m_member)
            set(*m_member);
        m_member = nullptr;
        return true;
    }
    bool other() {
        if (m_member)
            return stop();
        return m_depth > 0;
    }
    bool close() {
        --m_depth;
        m_member = nullptr;
        return true;
    }
    bool stop() {
        unusual = true;
        return false;
    }

    int m_depth = 0;             // 1 inside the array, 2 inside one of its objects
    QString* m_member = nullptr; // the member of ours the next value is
};

} // namespace

QList<RecordVersion> VersionArray::decode(const QString& stored) {
    QList<RecordVersion> out;
    if (stored.isEmpty())
        return out;
    const QByteArray bytes = stored.toUtf8();
    VersionEvents events;
    // Refused as parseJson refuses: malformed, a NUL byte, nested too deep to be ours.
    if (streamJson(bytes, events))
        return std::move(events.versions);
    if (!events.unusual)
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
