#include "platform/sqlite_preferences_store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QUuid>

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
} // namespace

QString SqlitePreferencesStore::defaultPath() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation))
        .filePath(QStringLiteral("preferences.sqlite"));
}

SqlitePreferencesStore::SqlitePreferencesStore(const QString& filePath)
    : m_connection(QStringLiteral("prefs-") + QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    QDir().mkpath(QFileInfo(filePath).absolutePath());
    if (!QFile::exists(filePath)) {
        QFile f(filePath);
        if (!f.open(QIODevice::WriteOnly))
            throw StoreError(QStringLiteral("cannot create ") + filePath);
    }
    QFile::setPermissions(filePath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
    db.setDatabaseName(filePath);
    if (!db.open())
        throw StoreError(db.lastError().text());
    exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    exec(QStringLiteral("PRAGMA synchronous=NORMAL"));
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, "
                        "type INTEGER NOT NULL, value TEXT NOT NULL)"));

    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("SELECT key, type, value FROM prefs")))
        throw StoreError(q.lastError().text());
    QHash<QString, PrefValue> entries;
    while (q.next()) {
        const QString key = q.value(0).toString();
        const QString v = q.value(2).toString();
        switch (q.value(1).toInt()) {
        case TagString:
            entries.insert(key, v);
            break;
        case TagInt:
            entries.insert(key, v.toLongLong());
            break;
        case TagReal:
            entries.insert(key, v.toDouble());
            break;
        case TagBool:
            entries.insert(key, v == QLatin1String("1"));
            break;
        case TagList:
            entries.insert(key, decodeList(v));
            break;
        default:
            break; // a tag from a newer build: skip rather than guess
        }
    }
    load(std::move(entries));
}

SqlitePreferencesStore::~SqlitePreferencesStore() {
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

void SqlitePreferencesStore::persist(const QString& key, const PrefValue& value) {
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
    exec(QStringLiteral("INSERT INTO prefs (key, type, value) VALUES (?, ?, ?) "
                        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"),
         {key, tag, text.isNull() ? QStringLiteral("") : text}); // a null QString would bind as NULL
}

void SqlitePreferencesStore::erase(const QString& key) {
    exec(QStringLiteral("DELETE FROM prefs WHERE key = ?"), {key});
}

void SqlitePreferencesStore::eraseAll() {
    QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    if (!db.transaction())
        throw StoreError(db.lastError().text());
    QSqlQuery q(db);
    if (!q.exec(QStringLiteral("DELETE FROM prefs")) || !db.commit()) {
        const QString err = q.lastError().text();
        db.rollback();
        throw StoreError(err);
    }
}

} // namespace lumavo
