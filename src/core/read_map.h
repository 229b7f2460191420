#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace lumavo {

// Which sections were finished and when first: read key -> epoch milliseconds, in the order the keys were
// first added. Stored as one compact JSON object of integers, never sorted.
class ReadMap {
public:
    using Entry = std::pair<QString, qint64>;

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    bool contains(const QString& key) const { return m_index.contains(key); }
    std::optional<qint64> value(const QString& key) const;
    const QList<Entry>& entries() const { return m_entries; }
    QStringList keys() const;

    // Adds the key at the end, or moves its time to `ms` when that is strictly earlier; the key keeps its
    // place. True when the map changed.
    bool keepEarliest(const QString& key, qint64 ms);

    // The stored text read back: not JSON, not an object, holding a NUL or nested too deep gives an empty
    // map; a member that is not a number we can hold (1e400 too) is dropped on its own, so one bad member
    // never costs the others; a fraction is cut off; then the keys are normalised. Linear in the text.
    static ReadMap decode(const QString& text);
    // Every key in the read-key form: "stage_3.1.2" and a bare "3.2" become "stage_03.1.2" and "stage_03.2";
    // keys without a section part are dropped; keys that meet keep the earliest time at the first place.
    ReadMap normalized() const;
    // Compact JSON, members in map order, written directly (linear, not an ordered object's quadratic build).
    QString encode() const;
    // encode() of a map after keepEarliest added `key` at its end, given the encode() of the map before:
    // one copy of the text instead of writing every member again.
    static QString encodeAppended(const QString& encoded, const QString& key, qint64 ms);

    bool operator==(const ReadMap& other) const { return m_entries == other.m_entries; }

private:
    static std::optional<ReadMap> decodePlain(QStringView text);
    static void appendMember(QString& out, const QString& key, qint64 ms);

    QList<Entry> m_entries;
    QHash<QString, qsizetype> m_index;
};

} // namespace lumavo
