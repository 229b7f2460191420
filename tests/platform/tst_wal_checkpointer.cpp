#include "platform/wal_checkpointer.h"

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

using namespace lumavo;

namespace {

// Long enough for any checkpoint on a loaded machine; only reached when something is wrong.
constexpr int kWaitMs = 60000;

// Nothing but the waits the tests ask for.
constexpr WalCheckpointer::Timing kPrompt{0, 1, 1};

// A connection of the test's own, closed and removed when it goes.
class Connection {
public:
    Connection(const QString& name, const QString& path, const QString& options = {}) : m_name(name) {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(options);
        m_open = db.open();
    }
    ~Connection() {
        QSqlDatabase::database(m_name, false).close();
        QSqlDatabase::removeDatabase(m_name);
    }
    bool isOpen() const { return m_open; }
    bool exec(const QString& sql, const QVariantList& args = {}) const {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        if (!q.prepare(sql))
            return false;
        for (const QVariant& a : args)
            q.addBindValue(a);
        const bool ok = q.exec();
        if (!ok)
            qWarning("%s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        return ok;
    }
    QStringList values() const {
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        QStringList out;
        if (q.exec(QStringLiteral("SELECT v FROM t ORDER BY rowid")))
            while (q.next())
                out << q.value(0).toString();
        return out;
    }

private:
    QString m_name;
    bool m_open = false;
};

// A WAL database whose writer never folds the log itself, as the preferences store's.
std::unique_ptr<Connection> openWriter(const QString& path) {
    auto writer = std::make_unique<Connection>(QStringLiteral("writer"), path);
    if (!writer->isOpen() || !writer->exec(QStringLiteral("PRAGMA journal_mode=WAL")) ||
        !writer->exec(QStringLiteral("PRAGMA wal_autocheckpoint=0")) ||
        !writer->exec(QStringLiteral("CREATE TABLE t (v TEXT NOT NULL)")))
        return nullptr;
    return writer;
}

// The rows the database file holds by itself, without its log: what a checkpoint has folded back.
QStringList valuesInFileAlone(const QString& path, const QString& copyPath) {
    QFile::remove(copyPath);
    if (!QFile::copy(path, copyPath))
        return {QStringLiteral("(no copy)")};
    const Connection alone(QStringLiteral("alone"),
                           QUrl::fromLocalFile(copyPath).toString(QUrl::FullyEncoded) +
                               QStringLiteral("?immutable=1"),
                           QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_OPEN_URI"));
    return alone.isOpen() ? alone.values() : QStringList{QStringLiteral("(not opened)")};
}

QString big(char fill, int size) {
    return QString(size, QLatin1Char(fill));
}

} // namespace

class TestWalCheckpointer : public QObject {
    Q_OBJECT
private slots:
    void foldsTheLogBackAfterARequest();
    void requestsOfABurstShareOneCheckpoint();
    void aReaderDelaysTheFoldButLosesNothing();
    void endsWhileARetryWaits();
};

// Writes stay in the log until a request, and its checkpoint puts every one of them in the file.
void TestWalCheckpointer::foldsTheLogBackAfterARequest() {
    QTemporaryDir dir;
    const QString path = dir.filePath("db.sqlite");
    auto writer = openWriter(path);
    QVERIFY(writer);
    const QStringList written{"one", big('b', 1'500'000), "three"};
    for (const QString& v : written)
        QVERIFY(writer->exec(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {v}));
    QVERIFY(valuesInFileAlone(path, dir.filePath("copy.sqlite")).isEmpty());

    WalCheckpointer checkpointer(path, kPrompt);
    QCOMPARE(checkpointer.progress().attempts, quint64(0));
    checkpointer.request();
    const WalCheckpointer::Progress done = checkpointer.waitUntilServed(kWaitMs);
    QVERIFY(done.attempts >= 1);
    QVERIFY(done.folded);
    QCOMPARE(valuesInFileAlone(path, dir.filePath("copy.sqlite")), written);
}

// Requests made while the checkpointer waits for a burst to end are all served by one checkpoint.
void TestWalCheckpointer::requestsOfABurstShareOneCheckpoint() {
    QTemporaryDir dir;
    const QString path = dir.filePath("db.sqlite");
    auto writer = openWriter(path);
    QVERIFY(writer);
    // A settling wait longer than any test: only the fold asked for ends it.
    WalCheckpointer checkpointer(path, {kWaitMs * 10, 1, 1});
    for (int i = 0; i < 5; ++i) {
        QVERIFY(writer->exec(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {QString::number(i)}));
        checkpointer.request();
    }
    QVERIFY(checkpointer.foldNow());
    QCOMPARE(checkpointer.progress().attempts, quint64(1));
    // Nothing is left to serve.
    QCOMPARE(checkpointer.waitUntilServed(kWaitMs).attempts, quint64(1));
    QCOMPARE(valuesInFileAlone(path, dir.filePath("copy.sqlite")), (QStringList{"0", "1", "2", "3", "4"}));
}

// A reader on an older snapshot keeps the newer frames in the log: writes still go through, nothing is
// lost, and once the reader is done a retry folds the rest without another request.
void TestWalCheckpointer::aReaderDelaysTheFoldButLosesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("db.sqlite");
    auto writer = openWriter(path);
    QVERIFY(writer);
    QVERIFY(writer->exec(QStringLiteral("INSERT INTO t (v) VALUES ('before')")));
    WalCheckpointer checkpointer(path, kPrompt);
    {
        Connection reader(QStringLiteral("reader"), path);
        QVERIFY(reader.exec(QStringLiteral("BEGIN")));
        QCOMPARE(reader.values(), QStringList{"before"});

        const QString after = big('a', 800'000);
        QVERIFY(writer->exec(QStringLiteral("INSERT INTO t (v) VALUES (?)"), {after}));
        QVERIFY(!checkpointer.foldNow());
        // What the file lacks is still in the log, for every connection but the reader's snapshot.
        QCOMPARE(writer->values(), (QStringList{"before", after}));
        QCOMPARE(Connection(QStringLiteral("late"), path).values(), (QStringList{"before", after}));
        QCOMPARE(reader.values(), QStringList{"before"});

        const quint64 attempts = checkpointer.progress().attempts;
        QVERIFY(reader.exec(QStringLiteral("COMMIT")));
        // Retried on its own: a folded checkpoint is the last that runs, so waiting for it ends.
        WalCheckpointer::Progress p = checkpointer.waitForAttempts(attempts + 1, kWaitMs);
        while (!p.folded && p.attempts > attempts)
            p = checkpointer.waitForAttempts(p.attempts + 1, kWaitMs);
        QVERIFY(p.folded);
        QCOMPARE(valuesInFileAlone(path, dir.filePath("copy.sqlite")), (QStringList{"before", after}));
    }
}

// Going while a retry is due later neither waits for it nor loses what the log holds.
void TestWalCheckpointer::endsWhileARetryWaits() {
    QTemporaryDir dir;
    const QString path = dir.filePath("db.sqlite");
    auto writer = openWriter(path);
    QVERIFY(writer);
    {
        Connection reader(QStringLiteral("reader"), path);
        QVERIFY(reader.exec(QStringLiteral("BEGIN")));
        QCOMPARE(reader.values(), QStringList{});
        QVERIFY(writer->exec(QStringLiteral("INSERT INTO t (v) VALUES ('kept')")));
        {
            // The retry would come only after far longer than any test.
            WalCheckpointer checkpointer(path, {0, kWaitMs * 10, kWaitMs * 10});
            QVERIFY(!checkpointer.foldNow());
        }
        QVERIFY(reader.exec(QStringLiteral("COMMIT")));
    }
    QCOMPARE(writer->values(), QStringList{"kept"});
    writer.reset(); // the last connection folds the log as it closes
    QVERIFY(!QFile::exists(path + "-wal"));
    QCOMPARE(valuesInFileAlone(path, dir.filePath("copy.sqlite")), QStringList{"kept"});
}

QTEST_GUILESS_MAIN(TestWalCheckpointer)
#include "tst_wal_checkpointer.moc"
