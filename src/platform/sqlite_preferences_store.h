#pragma once

#include "platform/preferences_store.h"

#include <QSqlDatabase>
#include <memory>

namespace lumavo {

// Preferences in one SQLite file (WAL, one row per key), written through on every change.
class SqlitePreferencesStore : public PreferencesStore {
public:
    // Opens or creates the file (mode 0600). Throws StoreError when it cannot be opened or read.
    explicit SqlitePreferencesStore(const QString& filePath);
    ~SqlitePreferencesStore() override;

    // The default file: "preferences.sqlite" in the app-data folder.
    static QString defaultPath();

protected:
    void persist(const QString& key, const PrefValue& value) override;
    void erase(const QString& key) override;
    void eraseAll() override;

private:
    void exec(const QString& sql, const QVariantList& args = {});
    QString m_connection;
};

} // namespace lumavo
