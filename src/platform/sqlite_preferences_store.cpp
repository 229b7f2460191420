#include "platform/sqlite_preferences_store.h"

#include "core/json.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUrl>
#include <QUuid>
#include <utility>

namespace lumavo {

namespace {
// Type tags of the value column.
enum Tag { TagString = 0, TagInt = 1, TagReal = 2, TagBool = 3, TagList = 4 };

// A string list is stored as its items joined by U+001F after escaping, so any text survives.
QString encodeList(const QStringList& list) {
    QStringList parts;
    parts.reserve(list.size());
    for (const QString& s : list) {
        QString e = s;
        e.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QChar(0x1F), QLatin1String("\\u"));
        parts << e;
    }
    return QString::number(list.size()) + QChar(0x1F) + parts.join(QChar(0x1F));
}

QStringList decodeList(const QString& text) {
    const int sep = text.indexOf(QChar(0x1F));
    if (sep < 0)
        return {};
    const int count = text.left(sep).toInt();
    if (count == 0)
        return {};
    QStringList out;
    for (const QString& part : text.mid(sep + 1).split(QChar(0x1F), Qt::KeepEmptyParts)) {
        QString d;
        for (int i = 0; i < part.size(); ++i) {
            if (part[i] == QLatin1Char('\\') && i + 1 < part.size()) {
                d += part[i + 1] == QLatin1Char('u') ? QChar(0x1F) : part[i + 1];
                ++i;
            } else {
                d += part[i];
            }
        }
        out << d;
    }
    return out;
}

// The longest a write waits for another program's lock before it fails to the caller.
constexpr int kBusyTimeoutMs = 200;

// A log that grew past this while checkpoints fell behind is cut back to it when it starts over; below it
// the log's file is written over in place.
constexpr int kJournalSizeLimit = 16 * 1024 * 1024;
// Enough pages to hold a read map of megabytes: the old row's pages are then freed from memory.
constexpr int kCacheKiB = 16 * 1024;

// SQLite's primary result codes that tell the problems apart.
constexpr int kSqlitePerm = 3, kSqliteBusy = 5, kSqliteLocked = 6, kSqliteReadOnly = 8, kSqliteIoErr = 10,
              kSqliteCorrupt = 11, kSqliteCantOpen = 14, kSqliteNotADb = 26;

StoreOpenError::Problem problemOf(const QSqlError& error) {
    using P = StoreOpenError::Problem;
    bool ok = false;
    const int code =
        error.nativeErrorCode().toInt(&ok) & 0xFF; // extended codes carry the primary in the low byte
    if (!ok)
        return P::Damaged;
    switch (code) {
    case kSqliteBusy:
    case kSqliteLocked:
        return P::Busy;
    case kSqliteReadOnly:
        return P::NotWritable;
    case kSqlitePerm:
    case kSqliteIoErr:
    case kSqliteCantOpen:
        return P::Unreadable;
    case kSqliteCorrupt:
    case kSqliteNotADb:
    default:
        return P::Damaged;
    }
}

[[noreturn]] void fail(const QString& path, const QSqlError& error) {
    throw StoreOpenError(problemOf(error), path, error.text());
}

bool hasJournal(const QString& path) {
    for (const char* suffix : {"-wal", "-journal", "-shm"}) {
        if (QFileInfo::exists(path + QLatin1String(suffix)))
            return true;
    }
    return false;
}

// One named connection, closed and removed when this goes.
class Connection {
public:
    Connection(const QString& path, bool readOnly)
        : m_name(QStringLiteral("prefs-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
        QString options = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs);
        if (readOnly && !hasJournal(path)) {
            // With no journal beside it everything is in the file itself. Read as immutable, SQLite makes
            // no "-wal" and "-shm" beside it, which would otherwise stay behind with the file's own mode.
            db.setDatabaseName(
                QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toString(QUrl::FullyEncoded) +
                QStringLiteral("?immutable=1"));
            options += QStringLiteral(";QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI");
        } else {
            db.setDatabaseName(path);
            if (readOnly)
                options += QStringLiteral(";QSQLITE_OPEN_READONLY");
        }
        db.setConnectOptions(options);
        m_ok = db.open();
        m_openError = db.lastError();
    }
    ~Connection() {
        if (m_name.isEmpty())
            return;
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool isOpen() const { return m_ok; }
    const QSqlError& openError() const { return m_openError; }
    QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
    // Hands the connection over to an owner that removes it itself.
    QString release() { return std::exchange(m_name, QString()); }

private:
    QString m_name;
    bool m_ok = false;
    QSqlError m_openError;
};

PrefValue decodeValue(int tag, const QString& v, bool* known) {
    *known = true;
    switch (tag) {
    case TagString:
        return v;
    case TagInt:
        return v.toLongLong();
    case TagReal:
        return v.toDouble();
    case TagBool:
        return v == QLatin1String("1");
    case TagList:
        return decodeList(v);
    default:
        *known = false; // a tag from a newer build: skip rather than guess
        return QString();
    }
}

// Reads every row; false when the read stopped at an error (the rows so far are in `out`).
bool readRows(const QSqlDatabase& db, QHash<QString, PrefValue>& out, QSqlError* error) {
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT key, type, value FROM prefs"))) {
        *error = q.lastError();
        return false;
    }
    while (q.next()) {
        bool known = false;
        PrefValue value = decodeValue(q.value(1).toInt(), q.value(2).toString(), &known);
        if (known)
            out[q.value(0).toString()] = std::move(value);
    }
    // next() is false both at the end and at an error: a damaged page ends the rows early.
    if (q.lastError().isValid()) {
        *error = q.lastError();
        return false;
    }
    return true;
}

// The checks a file passes before anything in it changes, on a read-only connection. Gives its rows.
QHash<QString, PrefValue> inspect(const QString& path) {
    using P = StoreOpenError::Problem;
    Connection c(path, true);
    if (!c.isOpen())
        fail(path, c.openError());
    const QSqlDatabase db = c.db();

    QSqlQuery q(db);
    q.setForwardOnly(true);
    // quick_check reads every page once (a few milliseconds for 5,000 keys); integrity_check also
    // compares each index with its table and costs about three times as much.
    if (!q.exec(QStringLiteral("PRAGMA quick_check")))
        fail(path, q.lastError());
    if (!q.next()) {
        if (q.lastError().isValid())
            fail(path, q.lastError());
        throw StoreOpenError(P::Damaged, path, QStringLiteral("integrity check gave no answer"));
    }
    if (const QString verdict = q.value(0).toString(); verdict != QLatin1String("ok"))
        throw StoreOpenError(P::Damaged, path, verdict);
    q.finish();

    // Ours: an empty database (a new file), or one with our table and its three columns.
    if (!q.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")) || !q.next())
        fail(path, q.lastError());
    const bool empty = q.value(0).toLongLong() == 0;
    q.finish();
    if (empty)
        return {};
    if (!q.exec(QStringLiteral("SELECT name FROM pragma_table_info('prefs')")))
        fail(path, q.lastError());
    QStringList columns;
    while (q.next())
        columns << q.value(0).toString();
    if (q.lastError().isValid())
        fail(path, q.lastError());
    q.finish();
    for (const char* wanted : {"key", "type", "value"}) {
        if (!columns.contains(QLatin1String(wanted)))
            throw StoreOpenError(P::Foreign, path,
                                 columns.isEmpty()
                                     ? QStringLiteral("no prefs table")
                                     : QStringLiteral("prefs table without column ") + QLatin1String(wanted));
    }

    QHash<QString, PrefValue> entries;
    QSqlError error;
    if (!readRows(db, entries, &error)) {
        // An error while loading is a damaged file whatever code it came with, unless it is a lock.
        const P problem = problemOf(error) == P::Busy ? P::Busy : P::Damaged;
        throw StoreOpenError(problem, path, error.text());
    }
    return entries;
}

// A new file, private from its first byte.
void createFile(const QString& path) {
    using P = StoreOpenError::Problem;
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw StoreOpenError(P::CannotCreate, path, QStringLiteral("cannot create folder ") + dir);
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        throw StoreOpenError(P::CannotCreate, path, f.errorString());
}
} // namespace

StoreOpenError::StoreOpenError(Problem problem, QString path, QString detail)
    : StoreError(path + QStringLiteral(": ") + detail), m_problem(problem), m_path(std::move(path)),
      m_detail(std::move(detail)) {}

QString SqlitePreferencesStore::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("preferences.sqlite"));
}

SqlitePreferencesStore::SqlitePreferencesStore(const QString& filePath, WalCheckpointer::Timing checkpoints) {
    using P = StoreOpenError::Problem;
    const QFileInfo info(filePath);
    if (!info.exists() && !info.isSymLink()) {
        createFile(filePath);
    } else {
        if (!info.isFile())
            throw StoreOpenError(P::Unreadable, filePath, QStringLiteral("not a regular file"));
        if (!info.isReadable())
            throw StoreOpenError(P::Unreadable, filePath, QStringLiteral("no permission to read"));
        // The owner's write bit, not access(): a file made read-only stays so even for root.
        if (!(info.permissions() & QFileDevice::WriteOwner) || !info.isWritable())
            throw StoreOpenError(P::NotWritable, filePath, QStringLiteral("the file is read-only"));
    }

    QHash<QString, PrefValue> entries = inspect(filePath);

    // Accepted: from here on the file may change.
    Connection c(filePath, false);
    if (!c.isOpen())
        fail(filePath, c.openError());
    QSqlDatabase db = c.db();
    for (const QString& sql :
         {QStringLiteral("PRAGMA journal_mode=WAL"), QStringLiteral("PRAGMA synchronous=NORMAL"),
          // The checkpointer folds the log from its own thread; here a write only appends.
          QStringLiteral("PRAGMA wal_autocheckpoint=0"),
          // A set overwrites what it replaces where that costs no more writes; a remove or a clear
          // overwrites everything it frees (see eraseFully).
          QStringLiteral("PRAGMA secure_delete=FAST"),
          QStringLiteral("PRAGMA journal_size_limit=%1").arg(kJournalSizeLimit),
          QStringLiteral("PRAGMA cache_size=-%1").arg(kCacheKiB),
          QStringLiteral("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                         "type INTEGER NOT NULL, value TEXT NOT NULL)")}) {
        QSqlQuery q(db);
        if (!q.exec(sql))
            fail(filePath, q.lastError());
    }
    // An older build's file may be readable by others; take their bits away, add none.
    const auto perms = QFile::permissions(filePath);
    const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    if (perms & others)
        QFile::setPermissions(filePath, perms & ~others);

    m_checkpointer = std::make_unique<WalCheckpointer>(filePath, checkpoints);
    m_connection = c.release();
    load(std::move(entries));
}

QHash<QString, PrefValue> SqlitePreferencesStore::salvage(const QString& filePath) {
    QHash<QString, PrefValue> entries;
    if (!QFileInfo(filePath).isFile())
        return entries;
    Connection c(filePath, true);
    if (!c.isOpen())
        return entries;
    QSqlError ignored;
    readRows(c.db(), entries, &ignored);
    return entries;
}

QString SqlitePreferencesStore::moveAside(const QString& filePath, const QDateTime& when) {
    const QFileInfo info(filePath);
    const QDir dir = info.absoluteDir();
    const QString stem = info.completeBaseName() + QStringLiteral("-set-aside-") +
                         when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
    const QString ext = info.suffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    // The main file last: a companion that cannot move leaves the file where it was.
    const QStringList parts{QStringLiteral("-wal"), QStringLiteral("-journal"), QStringLiteral("-shm"),
                            QString()};
    auto taken = [&](const QString& name) {
        for (const QString& c : parts) {
            if (QFileInfo::exists(name + c) || QFileInfo(name + c).isSymLink())
                return true;
        }
        return false;
    };
    QString target = dir.filePath(stem + ext);
    for (int n = 2; taken(target); ++n)
        target = dir.filePath(stem + QStringLiteral("-%1").arg(n) + ext);

    // The journal companions go with the file: a stale "-wal" beside a new file would be replayed into it.
    QList<std::pair<QString, QString>> moved;
    for (const QString& companion : parts) {
        const QString from = filePath + companion;
        const QString to = target + companion;
        if (!companion.isEmpty() && !QFileInfo::exists(from))
            continue;
        QFile f(from);
        if (!f.rename(to)) {
            for (auto it = moved.crbegin(); it != moved.crend(); ++it)
                QFile::rename(it->second, it->first);
            throw StoreOpenError(StoreOpenError::Problem::CannotCreate, filePath,
                                 QStringLiteral("cannot move to ") + to + QStringLiteral(": ") +
                                     f.errorString());
        }
        moved.append({from, to});
    }
    return target;
}

SqlitePreferencesStore::~SqlitePreferencesStore() {
    // The checkpointer's connection goes first: closing the last one folds the log and removes it.
    m_checkpointer.reset();
    if (m_connection.isEmpty())
        return;
    {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        db.close();
    }
    QSqlDatabase::removeDatabase(m_connection);
}

void SqlitePreferencesStore::exec(const QString& sql, const QVariantList& args) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(sql))
        throw StoreError(q.lastError().text());
    for (const QVariant& a : args)
        q.addBindValue(a);
    if (!q.exec())
        throw StoreError(q.lastError().text());
}

namespace {
const QString kUpsert =
    QStringLiteral("INSERT INTO prefs (key, type, value) VALUES (?, ?, ?) "
                   "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
} // namespace

void SqlitePreferencesStore::bindRow(QSqlQuery& q, const QString& key, const PrefValue& value) {
    int tag = TagString;
    QString text;
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                tag = TagString;
                text = v;
            } else if constexpr (std::is_same_v<T, qint64>) {
                tag = TagInt;
                text = QString::number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                tag = TagReal;
                text = QString::number(v, 'g', 17);
            } else if constexpr (std::is_same_v<T, bool>) {
                tag = TagBool;
                text = v ? QStringLiteral("1") : QStringLiteral("0");
            } else {
                tag = TagList;
                text = encodeList(v);
            }
        },
        value);
    q.bindValue(0, key);
    q.bindValue(1, tag);
    q.bindValue(2, text.isNull() ? QStringLiteral("") : text); // a null QString would bind as NULL
}

void SqlitePreferencesStore::persist(const QString& key, const PrefValue& value) {
    QSqlQuery q(QSqlDatabase::database(m_connection, false));
    if (!q.prepare(kUpsert))
        throw StoreError(q.lastError().text());
    bindRow(q, key, value);
    if (!q.exec())
        throw StoreError(q.lastError().text());
    written();
}

void SqlitePreferencesStore::persistMany(const QList<std::pair<QString, PrefValue>>& entries) {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        throw StoreError(db.lastError().text());
    try {
        // One statement for the whole batch: preparing it per row costs more than the row's write.
        QSqlQuery q(db);
        if (!q.prepare(kUpsert))
            throw StoreError(q.lastError().text());
        for (const auto& [key, value] : entries) {
            bindRow(q, key, value);
            if (!q.exec())
                throw StoreError(q.lastError().text());
        }
    } catch (...) {
        db.rollback();
        throw;
    }
    if (!db.commit()) {
        const QString err = db.lastError().text();
        db.rollback();
        throw StoreError(err);
    }
    written();
}

void SqlitePreferencesStore::written() {
    m_checkpointer->request();
}

void SqlitePreferencesStore::eraseFully(const std::function<void()>& erasing) {
    // Freed pages are zeroed too, at the cost of writing them: what the user removes leaves no trace.
    exec(QStringLiteral("PRAGMA secure_delete=ON"));
    // Back to the sets' mode whatever happened; it cannot undo the erase, so it never reports a failure.
    const auto back = [this] {
        QSqlQuery(QSqlDatabase::database(m_connection, false))
            .exec(QStringLiteral("PRAGMA secure_delete=FAST"));
    };
    try {
        erasing();
    } catch (...) {
        back();
        throw;
    }
    back();
    written();
}

void SqlitePreferencesStore::erase(const QString& key) {
    eraseFully([&] { exec(QStringLiteral("DELETE FROM prefs WHERE key = ?"), {key}); });
}

void SqlitePreferencesStore::eraseAll() {
    eraseFully([&] {
        QSqlDatabase db = QSqlDatabase::database(m_connection, false);
        if (!db.transaction())
            throw StoreError(db.lastError().text());
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("DELETE FROM prefs")) || !db.commit()) {
            const QString err = q.lastError().text();
            db.rollback();
            throw StoreError(err);
        }
    });
}

} // namespace lumavo
