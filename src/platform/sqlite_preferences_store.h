#pragma once

#include "platform/preferences_store.h"
#include "platform/wal_checkpointer.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <functional>
#include <memory>

class QSqlQuery;

namespace lumavo {

// Why the preferences file was not taken. The file itself has not been changed.
class StoreOpenError : public StoreError {
public:
    enum class Problem {
        CannotCreate, // there is no file and none can be made
        NotWritable,  // the file is read-only (its owner may not write it)
        Unreadable,   // the file cannot be read (permissions, I/O)
        Damaged,      // not an SQLite file, or its pages fail the integrity check or the load
        Foreign,      // an SQLite database of another program
        Busy,         // another program holds the file's lock
    };
    StoreOpenError(Problem problem, QString path, QString detail);
    Problem problem() const { return m_problem; }
    const QString& path() const { return m_path; }
    // What the system or SQLite said, for the curious.
    const QString& detail() const { return m_detail; }

private:
    Problem m_problem;
    QString m_path;
    QString m_detail;
};

// Preferences in one SQLite file (WAL, one row per key), written through on every change.
//
// The file is checked before anything in it changes: a read-only file is not made writable, a database
// without our table or with a damaged page is refused untouched, and only then is it switched to WAL.
// Writes wait at most a fifth of a second for another program's lock and then fail to the caller.
//
// A write only appends to the log: a WalCheckpointer folds the log back into the file on a thread of its
// own after writes, and closing the store folds what is left. A committed write survives a crash of the
// app from the moment it returns, and a power loss once its checkpoint has run.
class SqlitePreferencesStore : public PreferencesStore {
public:
    // Opens or creates the file (mode 0600). Throws StoreOpenError when the file cannot be used.
    explicit SqlitePreferencesStore(const QString& filePath) : SqlitePreferencesStore(filePath, {}) {}
    SqlitePreferencesStore(const QString& filePath, WalCheckpointer::Timing checkpoints);
    ~SqlitePreferencesStore() override;

    // What folds the log back, to wait on.
    const WalCheckpointer& checkpointer() const { return *m_checkpointer; }

    // The default file: "preferences.sqlite" in the app-data folder.
    static QString defaultPath();

    // Whatever rows can be read from the file, opened read-only; empty when none can. Never throws and
    // never writes.
    static QHash<QString, PrefValue> salvage(const QString& filePath);

    // Moves the file and its journal companions to a dated name beside it ("preferences.sqlite" becomes
    // "preferences-set-aside-20250131-143000.sqlite") and returns that name. Throws StoreOpenError.
    static QString moveAside(const QString& filePath, const QDateTime& when);

protected:
    void persist(const QString& key, const PrefValue& value) override;
    void persistMany(const QList<std::pair<QString, PrefValue>>& entries) override;
    void erase(const QString& key) override;
    void eraseAll() override;

private:
    void exec(const QString& sql, const QVariantList& args = {});
    static void bindRow(QSqlQuery& q, const QString& key, const PrefValue& value);
    // Asks for a checkpoint after a write that may have reached the log.
    void written();
    // Runs a removal that overwrites whatever it frees in the file.
    void eraseFully(const std::function<void()>& erasing);
    QString m_connection;
    std::unique_ptr<WalCheckpointer> m_checkpointer;
};

} // namespace lumavo
