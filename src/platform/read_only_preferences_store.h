#pragma once

#include "platform/preferences_store.h"

namespace lumavo {

// What the app runs on when the user keeps an unusable data file and goes on read-only: the rows that
// could be read, and every write failing to its caller, so no change is reported as saved.
class ReadOnlyPreferencesStore : public PreferencesStore {
public:
    explicit ReadOnlyPreferencesStore(QHash<QString, PrefValue> entries = {}) { load(std::move(entries)); }

protected:
    void persist(const QString&, const PrefValue&) override { refuse(); }
    void persistMany(const QList<std::pair<QString, PrefValue>>&) override { refuse(); }
    void erase(const QString&) override { refuse(); }
    void eraseAll() override { refuse(); }

private:
    [[noreturn]] static void refuse() {
        throw StoreError(QStringLiteral("the data file is open read-only; nothing is saved"));
    }
};

} // namespace lumavo
