/*
 * Implements the in-memory side of the preferences store. Reads pass through checkRead() and
 * answer from the cached hash. Each write first calls the backend's hook and changes memory only
 * after that hook returns. A StoreError thrown by the backend therefore leaves memory as it was.
 */
#include "platform/preferences_store.h"

#include <algorithm>

namespace lumavo {

namespace {
// Gives the value only when the variant holds exactly T: a stored qint64 asked for as double gives
// nullopt.
template <typename T> std::optional<T> typed(const std::optional<PrefValue>& v) {
    if (v && std::holds_alternative<T>(*v))
        return std::get<T>(*v);
    return std::nullopt;
}
} // namespace

std::optional<PrefValue> PreferencesStore::get(const QString& key) const {
    checkRead();
    auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

std::optional<QString> PreferencesStore::getString(const QString& key) const {
    return typed<QString>(get(key));
}
std::optional<qint64> PreferencesStore::getInt(const QString& key) const {
    return typed<qint64>(get(key));
}
std::optional<double> PreferencesStore::getDouble(const QString& key) const {
    return typed<double>(get(key));
}
std::optional<bool> PreferencesStore::getBool(const QString& key) const {
    return typed<bool>(get(key));
}
std::optional<QStringList> PreferencesStore::getStringList(const QString& key) const {
    return typed<QStringList>(get(key));
}

bool PreferencesStore::contains(const QString& key) const {
    checkRead();
    return m_entries.contains(key);
}

QStringList PreferencesStore::keys() const {
    checkRead();
    QStringList out = m_entries.keys();
    std::sort(out.begin(), out.end()); // QString's operator< compares UTF-16 units
    return out;
}

void PreferencesStore::set(const QString& key, const PrefValue& value) {
    // Persisting first means a throw here skips the insert.
    persist(key, value);
    m_entries.insert(key, value);
}

void PreferencesStore::setMany(const QList<std::pair<QString, PrefValue>>& entries) {
    // An empty batch returns before the backend is ever called.
    if (entries.isEmpty())
        return;
    persistMany(entries);
    // Inserting in order makes the later of two equal keys win, matching what persistMany stored.
    for (const auto& [key, value] : entries)
        m_entries.insert(key, value);
}

void PreferencesStore::remove(const QString& key) {
    // Same order as set: memory is changed only once the backend has erased the key.
    erase(key);
    m_entries.remove(key);
}

void PreferencesStore::clear() {
    eraseAll();
    m_entries.clear();
}

} // namespace lumavo
