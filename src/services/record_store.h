#pragma once

#include "core/record_version.h"

#include <QList>
#include <QMap>
#include <QString>
#include <functional>
#include <utility>

namespace lumavo {

// The shared work of the record stores on one preference key holding a version array. Each call is
// synchronous, so its read and write of a key cannot interleave with another call on the UI thread.
class RecordStore {
public:
    RecordStore() = delete;

    // The key's versions, oldest first; none when the key is missing, unreadable or the store fails.
    static QList<RecordVersion> read(const QString& key);
    // Appends a version of the trimmed text; a blank text writes nothing. A store failure (reading
    // included) is thrown and changes nothing.
    static void add(const QString& key, const QString& text);
    // Removes every version with that id, and the key with the last one. Failures as for add().
    static void remove(const QString& key, const QString& id);
    // Removes the key and every version with it.
    static void clear(const QString& key);
    using Accepts = std::function<bool(const QString&)>;
    // key → versions for every accepted key holding at least one version, in the store's key order;
    // versions in stored order unless `sorted`. Keys that cannot be read are left out.
    static QMap<QString, QList<RecordVersion>> readAll(const Accepts& accepts, bool sorted);

    // Stored texts as read from the store: (key, text) in its key order.
    using Texts = QList<std::pair<QString, QString>>;
    // The text of every accepted key that holds one; a key that cannot be read is left out. The texts share
    // the store's data, so the list is cheap to take and safe to read beside the UI thread.
    static Texts texts(const Accepts& accepts);
    // readAll() over texts taken before: touches no store, so it may run beside the UI thread.
    static QMap<QString, QList<RecordVersion>> decodeAll(const Texts& texts, const Accepts& accepts,
                                                         bool sorted);

private:
    // Store failures propagate; an unreadable value is no versions.
    static QList<RecordVersion> readStrict(const QString& key);
    static void write(const QString& key, const QList<RecordVersion>& versions);
};

} // namespace lumavo
