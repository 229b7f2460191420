#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <utility>
#include <variant>

namespace lumavo {

// A store operation that could not be carried out (disk full, file gone, injected by a test).
class StoreError : public std::runtime_error {
public:
    explicit StoreError(const QString& what) : std::runtime_error(what.toStdString()) {}
};

using PrefValue = std::variant<QString, qint64, double, bool, QStringList>;

// Typed key-value preferences. Every entry is held in memory and read from there; every set, remove and
// clear is committed by the backend before it returns, so a read-modify-write without an await in between
// is atomic on the UI thread. Any call may throw StoreError; a failed write leaves memory unchanged.
class PreferencesStore {
public:
    virtual ~PreferencesStore() = default;

    // A value of another type than asked for reads as absent: nothing is converted.
    std::optional<QString> getString(const QString& key) const;
    std::optional<qint64> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;
    std::optional<PrefValue> get(const QString& key) const;
    bool contains(const QString& key) const;
    // Every key in ascending UTF-16 order.
    QStringList keys() const;

    void setString(const QString& key, const QString& value) { set(key, value); }
    void setInt(const QString& key, qint64 value) { set(key, value); }
    void setDouble(const QString& key, double value) { set(key, value); }
    void setBool(const QString& key, bool value) { set(key, value); }
    void setStringList(const QString& key, const QStringList& value) { set(key, value); }
    void set(const QString& key, const PrefValue& value);
    // Sets every entry in one commit: all of them are stored, or on a failure none (memory unchanged).
    // A key given twice takes its last value.
    void setMany(const QList<std::pair<QString, PrefValue>>& entries);
    void remove(const QString& key);
    void clear();

protected:
    // Called once by a backend to fill memory from what it has stored.
    void load(QHash<QString, PrefValue> entries) { m_entries = std::move(entries); }
    // Reads go through here so a backend (or a test fake) can fail them.
    virtual void checkRead() const {}
    virtual void persist(const QString& key, const PrefValue& value) = 0;
    // All or nothing, in one transaction.
    virtual void persistMany(const QList<std::pair<QString, PrefValue>>& entries) = 0;
    virtual void erase(const QString& key) = 0;
    virtual void eraseAll() = 0;

private:
    QHash<QString, PrefValue> m_entries;
};

} // namespace lumavo
