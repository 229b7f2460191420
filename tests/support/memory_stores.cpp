/*
 * In-memory stores for tests with switchable failures. Each preferences hook throws StoreError
 * when its flag is set and otherwise only counts writes. The secure store keeps values in a map
 * and throws SecureStoreError on injected failures.
 */
#include "support/memory_stores.h"

namespace lumavo::test {

void MemoryPreferencesStore::checkRead() const {
    if (failReads)
        throw StoreError(QStringLiteral("injected read failure"));
}
void MemoryPreferencesStore::persist(const QString&, const PrefValue&) {
    if (failWrites)
        throw StoreError(QStringLiteral("injected write failure"));
    ++writes;
}
void MemoryPreferencesStore::persistMany(const QList<std::pair<QString, PrefValue>>& entries) {
    if (failWrites)
        throw StoreError(QStringLiteral("injected write failure"));
    // A batch counts each entry, so three entries add three writes, while eraseAll counts as one.
    writes += int(entries.size());
}
void MemoryPreferencesStore::erase(const QString&) {
    if (failWrites)
        throw StoreError(QStringLiteral("injected write failure"));
    ++writes;
}
void MemoryPreferencesStore::eraseAll() {
    if (failWrites)
        throw StoreError(QStringLiteral("injected write failure"));
    ++writes;
}

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    if (failReads)
        throw SecureStoreError(QStringLiteral("injected read failure"));
    auto it = values.constFind(key);
    // A missing key reads as nullopt, not as an empty string.
    if (it == values.constEnd())
        co_return std::nullopt;
    co_return *it;
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value) {
    if (failWrites)
        throw SecureStoreError(QStringLiteral("injected write failure"));
    // Taken in the order the writes come, answered late.
    values.insert(key, value);
    // A delay is consumed only when a clock is set; a zero or negative delay is taken from the
    // list but not waited.
    if (!writeDelaysMs.isEmpty() && slowClock) {
        const int ms = writeDelaysMs.takeFirst();
        if (ms > 0)
            co_await slowClock->sleep(ms);
    }
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key) {
    if (failWrites)
        throw SecureStoreError(QStringLiteral("injected write failure"));
    values.remove(key);
    co_return;
}

} // namespace lumavo::test
