#pragma once

#include "core/json_util.h"
#include "platform/preferences_store.h"

#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <stdexcept>
#include <utility>

namespace lumavo {

// A backup text that cannot be read; message() is what the user is told.
class BackupFormatError : public std::runtime_error {
public:
    explicit BackupFormatError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Personal keys and their values in order, each key once.
using BackupData = QList<std::pair<QString, PrefValue>>;

// An export: the text, how many keys it carries, and how many personal keys it had to leave out because
// their names cannot stand on a marker line.
struct BackupExport {
    QString text;
    int keys = 0;
    int leftOut = 0;
};

// What an import did: the keys written, the values left out because they should hold JSON and do not
// decode while this device has a value under the key, and whether the text was cut off (fewer blocks than
// its second line counts, so its last block was left out). From a cut text, `declared` is the count of
// its second line, `arrived` the blocks it still had, and `kept` the plain values (notes, plan cells) left
// out because this device holds another value under the key.
struct BackupImport {
    int written = 0;
    int unreadable = 0;
    int kept = 0;
    bool cutOff = false;
    qint64 declared = 0;
    qint64 arrived = 0;
};

// A backup text as read: its entries, and whether a version 2 text was cut off, with the count of its
// second line and the number of blocks it had.
struct BackupParse {
    BackupData data;
    bool cutOff = false;
    qint64 declared = 0;
    qint64 arrived = 0;
};

// Carries the user's personal content (notes and their index, prayers, answers, plan cells, insights)
// from one device to another as plain text, and writes an imported text back into the preferences.
//
// An import writes all of its keys in one commit or none, and never loses what only this device holds:
// the prayer list and the note index are merged item by item (the backup's wins), an answer's, a
// challenge's or an insight's versions by version id; other keys (notes, plan cells) take the backup's
// value. A value that should be JSON and does not decode never replaces a stored one, and a text with
// fewer blocks than it counts leaves out its last block and keeps this device's notes and plan cells
// where they differ (a lost middle joins two blocks into one). The text is read and merged on a worker
// thread; the UI thread gathers the stored values, checks them again before the write and writes.
class BackupService {
public:
    BackupService() = delete;

    // "devotional_note…", "my_prayers_v1", "reflection_…", "actionplan_…" and the insight prefixes.
    static bool isPersonalKey(const QString& key);

    // Every personal key with its stored value, in the store's key order. Store failures propagate.
    static QCoro::Task<BackupData> collectPersonalData();
    // The version 2 text of the personal data, keys in UTF-16 order.
    static QCoro::Task<BackupExport> exportPersonal();
    static QCoro::Task<QString> exportPersonalText();

    static bool looksLikeBackup(const QString& text);
    // The keys and values of a version 2 or version 1 text (all keys, personal or not). Throws
    // BackupFormatError.
    static BackupData parseBackupText(const QString& text);
    static BackupParse parse(const QString& text);
    // The number of keys written. Throws BackupFormatError, or the store's failure (nothing written then).
    // Read and merged away from the UI thread; what is stored when the merge comes back is what it merges
    // with.
    static QCoro::Task<int> importPersonalData(QString text);
    static QCoro::Task<BackupImport> importPersonal(QString text);

    // No real backup comes near this (UTF-8 bytes); a larger paste is refused before it is read.
    static constexpr qsizetype kMaxTextBytes = 8 * 1024 * 1024;

    // The text as a JSON object, none when it is not one.
    static std::optional<Json> _tryDecodeJson(const QString& text);
    // The personal string members of a cut-off version 1 text.
    static BackupData _salvageTruncated(const QString& text);
    // Writes the personal entries in one commit and returns how many, on the UI thread.
    static int _writeBack(const BackupData& data);
    static BackupImport writeBack(const BackupData& data);

    // The stored value as the backup writes it: a text as it is, anything else as compact JSON.
    static QString valueText(const PrefValue& value);
    // A version 1 value as it is stored: numbers, booleans and texts by their type (an integer beyond 64
    // bits as a real), anything else as its compact JSON text.
    static PrefValue valueOf(const Json& value);
};

} // namespace lumavo
