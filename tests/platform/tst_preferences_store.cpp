/*
 * Tests SqlitePreferencesStore against real files in temporary directories: typed values that
 * survive reopening, key order, removal, the file's permissions, and survival of a SIGKILL right
 * after writing. Damaged, foreign and read-only files must be refused byte for byte and may only
 * be salvaged. A held write lock must fail writes while memory stays as it was. Other tests cover
 * moveAside renaming, write-ahead-log checkpoints seen through a copy of the bare file, and
 * removed values being overwritten rather than left in free pages. main doubles as the child
 * process for the kill test when an environment variable names the file.
 */
#include "platform/read_only_preferences_store.h"
#include "platform/sqlite_preferences_store.h"

#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <iostream>

using namespace lumavo;

class TestPreferencesStore : public QObject {
    Q_OBJECT
private slots:
    void typedValuesSurviveReopen_data();
    void typedValuesSurviveReopen();
    void getterOfAnotherTypeReadsAbsent();
    void keysAscendInUtf16Order();
    void removeAndClear();
    void fileIsPrivate();
    void sqlMetacharactersInKeysAndValues();
    void killedRightAfterSetLosesNothing();
    void damagedMiddlePageIsRefusedUntouched();
    void readOnlyFileStaysReadOnly();
    void refusedFileIsLeftByteForByte_data();
    void refusedFileIsLeftByteForByte();
    void existingFileOfOursIsAcceptedAndMadePrivate_data();
    void existingFileOfOursIsAcceptedAndMadePrivate();
    void lockedFileFailsWritesAndKeepsMemory();
    void moveAsideTakesTheJournalAlong();
    void readOnlyStoreRefusesEveryWrite();
    void writesReachTheFileByTheirCheckpoint();
    void logStaysBoundedOverManyLargeWrites();
    void closedFileHoldsEveryValueWithoutItsLog();
    void readerHoldingTheLogLosesNothing();
    void removedValuesLeaveNoTraceInTheFile_data();
    void removedValuesLeaveNoTraceInTheFile();
};

namespace {
// Returns an empty array when the file cannot be opened, so a missing file compares equal to an
// empty one.
QByteArray bytesOf(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Writes over the file in place from offset at, without truncating it. ReadWrite creates the file
// if it is absent. A failing QVERIFY here returns only from this helper.
void writeBytes(const QString& path, const QByteArray& bytes, qint64 at = 0) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    QVERIFY(f.seek(at));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// The file's mode bits (the "User" flags say what this process may do, which differs for root).
QFileDevice::Permissions modeOf(const QString& path) {
    // With the User flags masked off, only the Owner, Group and Other bits remain, so the result
    // does not depend on the account running the test.
    return QFile::permissions(path) &
           ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
}

// Pads to four digits, so keyOf(7) is "reflection_0007". The damaged-page test parses the number
// back after the prefix.
QString keyOf(int i) {
    return QStringLiteral("reflection_%1").arg(i, 4, 10, QLatin1Char('0'));
}
// Every value carries its own index and 40 copies of U+884C. A salvaged value can therefore be
// checked against its key, and its UTF-8 form is several bytes per character.
QString valueOf(int i) {
    return QStringLiteral("第 %1 条：").arg(i) + QString(40, QChar(0x884C));
}

// Long enough for any checkpoint on a loaded machine; only reached when something is wrong.
constexpr int kCheckpointWaitMs = 60000;
// The checkpointer with no waits of its own.
constexpr WalCheckpointer::Timing kPromptCheckpoints{0, 1, 1};

// What the file holds by itself, its log left out: a copy of it alone, salvaged.
QHash<QString, PrefValue> fileAlone(const QString& path, const QString& copyPath) {
    // QFile::copy does not overwrite an existing file, so the old copy goes first. A failed copy
    // yields an empty hash.
    QFile::remove(copyPath);
    if (!QFile::copy(path, copyPath))
        return {};
    // The copy has no -wal beside it, so salvage sees only what the main file held when it was
    // copied.
    return SqlitePreferencesStore::salvage(copyPath);
}

QString bigValue(int round) {
    // Both the prefix and the length depend on round, so every round's value differs. For example,
    // bigValue(2) is "2:" followed by 1,000,002 copies of U+884C, about 3 MB in UTF-8.
    return QStringLiteral("%1:").arg(round) + QString(1'000'000 + round, QChar(0x884C));
}

// The store is destroyed on return, which closes the file before the caller reads or overwrites
// its bytes.
void writeKeys(const QString& path, int count) {
    SqlitePreferencesStore s(path);
    for (int i = 0; i < count; ++i)
        s.setString(keyOf(i), valueOf(i));
}

// An open that succeeds returns Problem(-1), a value no test expects, so the caller's QCOMPARE
// fails. An error naming another path only warns.
StoreOpenError::Problem openProblem(const QString& path) {
    try {
        SqlitePreferencesStore s(path);
    } catch (const StoreOpenError& e) {
        if (e.path() != path)
            qWarning("the error names another path");
        return e.problem();
    }
    qWarning("the file was accepted");
    return StoreOpenError::Problem(-1);
}

// A database made by some other program, in the default rollback-journal mode.
void makeForeignDatabase(const QString& path, const QStringList& statements) {
    {
        // A named connection keeps this apart from the default one. removeDatabase runs only after
        // db has left its scope, because Qt warns when a connection is removed while a handle to
        // it still exists.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        for (const QString& sql : statements)
            QVERIFY2(QSqlQuery(db).exec(sql), qPrintable(sql));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
}
} // namespace

void TestPreferencesStore::typedValuesSurviveReopen_data() {
    QTest::addColumn<PrefValue>("value");
    // The rows cover a non-BMP character with tab and quotes, the empty string, the int64 limit, a
    // real that is not exact in binary, a real with no fraction, and lists with control
    // characters, empty members and a backslash.
    QTest::newRow("string") << PrefValue(QStringLiteral("行者 𝄞\t\"'"));
    QTest::newRow("empty string") << PrefValue(QString());
    QTest::newRow("int64 max") << PrefValue(qint64(9223372036854775807LL));
    QTest::newRow("negative int") << PrefValue(qint64(-42));
    QTest::newRow("real") << PrefValue(0.1 + 0.2);
    QTest::newRow("real integral") << PrefValue(1.0);
    QTest::newRow("bool") << PrefValue(true);
    QTest::newRow("list") << PrefValue(
        QStringList{QStringLiteral("a\x1f"), QString(), QStringLiteral("\\u"), QStringLiteral("第二")});
    QTest::newRow("empty list") << PrefValue(QStringList{});
    QTest::newRow("list of one empty") << PrefValue(QStringList{QString()});
}

void TestPreferencesStore::typedValuesSurviveReopen() {
    QFETCH(PrefValue, value);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    {
        SqlitePreferencesStore s(path);
        // The value must read back equal both while the store is open and after a new store
        // reopens the file.
        s.set("k", value);
        QVERIFY(s.get("k") == value);
    }
    SqlitePreferencesStore again(path);
    QVERIFY(again.get("k") == value);
}

void TestPreferencesStore::getterOfAnotherTypeReadsAbsent() {
    QTemporaryDir dir;
    SqlitePreferencesStore s(dir.filePath("p.sqlite"));
    s.setInt("n", 3);
    s.setString("s", "3");
    // A getter of another type reports absence rather than converting: the int 3 is no string, and
    // the string "3" is no int.
    QVERIFY(!s.getString("n"));
    QVERIFY(!s.getDouble("n"));
    QVERIFY(!s.getBool("n"));
    QVERIFY(!s.getInt("s"));
    QCOMPARE(*s.getInt("n"), qint64(3));
    QVERIFY(s.contains("n"));
    QVERIFY(!s.getString("missing"));
}

void TestPreferencesStore::keysAscendInUtf16Order() {
    QTemporaryDir dir;
    SqlitePreferencesStore s(dir.filePath("p.sqlite"));
    // U+FF5E sorts after U+1F600 in UTF-16 (0xD83D < 0xFF5E), unlike code point order.
    const QStringList keys{QStringLiteral("b"),  QStringLiteral("a_1"), QStringLiteral("a%"),
                           QStringLiteral("～"), QStringLiteral("😀"),   QStringLiteral("A"),
                           QStringLiteral("a")};
    for (const QString& k : keys)
        s.setBool(k, true);
    const QStringList expected{QStringLiteral("A"),   QStringLiteral("a"), QStringLiteral("a%"),
                               QStringLiteral("a_1"), QStringLiteral("b"), QStringLiteral("😀"),
                               QStringLiteral("～")};
    // Expected order is by UTF-16 code units: "A" (0x41) before "a" (0x61), and "a%" before "a_1"
    // because '%' is 0x25 and '_' is 0x5F. The same order after reopening shows it comes from the
    // stored keys, not from insertion order.
    QCOMPARE(s.keys(), expected);
    SqlitePreferencesStore again(dir.filePath("p.sqlite"));
    QCOMPARE(again.keys(), expected);
}

void TestPreferencesStore::removeAndClear() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    {
        SqlitePreferencesStore s(path);
        s.setString("a", "1");
        s.setString("b", "2");
        s.remove("a");
        // Removing a key that was never set is not an error.
        s.remove("never-there");
        QCOMPARE(s.keys(), QStringList{"b"});
    }
    {
        SqlitePreferencesStore s(path);
        QCOMPARE(s.keys(), QStringList{"b"});
        s.clear();
        QVERIFY(s.keys().isEmpty());
    }
    SqlitePreferencesStore s(path);
    QVERIFY(s.keys().isEmpty());
}

void TestPreferencesStore::fileIsPrivate() {
    QTemporaryDir dir;
    // The sub directory does not exist yet; the test expects the store to create it.
    const QString path = dir.filePath("sub/p.sqlite");
    SqlitePreferencesStore s(path);
    s.setString("a", "1");
    const auto perms = QFile::permissions(path);
    QVERIFY(perms & QFileDevice::ReadOwner);
    // The owner may read. Group read, other read and other write must all be clear.
    QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
}

void TestPreferencesStore::sqlMetacharactersInKeysAndValues() {
    QTemporaryDir dir;
    SqlitePreferencesStore s(dir.filePath("p.sqlite"));
    // Both key and value are SQL fragments. Reading them back, with "other" still present, shows
    // they were stored as data.
    const QString key = QStringLiteral("x'); DROP TABLE prefs; --");
    s.setString(key, QStringLiteral("'; DELETE FROM prefs; --"));
    s.setString("other", "kept");
    SqlitePreferencesStore again(dir.filePath("p.sqlite"));
    QCOMPARE(*again.getString(key), QStringLiteral("'; DELETE FROM prefs; --"));
    QCOMPARE(*again.getString("other"), QStringLiteral("kept"));
}

// The child sets values and reports; the parent kills it with SIGKILL and reopens the file.
void TestPreferencesStore::killedRightAfterSetLosesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // When this variable is set, main runs childMain on the path instead of the tests.
    env.insert("LUMAVO_PREFS_CHILD", path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    // waitForReadyRead may time out without output, so the loop tries again until the marker
    // arrives or the child has exited.
    while (!out.contains("written\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(10000);
        out += child.readAllStandardOutput();
    }
    QVERIFY2(out.contains("written\n"), out.constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));

    SqlitePreferencesStore s(path);
    // The last pass of childMain's loop is i = 199. The expected values are those of its final
    // writes, and "big" is its last write before the marker.
    QCOMPARE(*s.getString("last"), QStringLiteral("value 199"));
    QCOMPARE(*s.getInt("count"), qint64(199));
    QVERIFY(!s.contains("removed"));
    QCOMPARE(*s.getString("big"), bigValue(7));
}

// A page in the middle of the file overwritten: the file is refused as it is, and what can still be read
// is only ever read.
void TestPreferencesStore::damagedMiddlePageIsRefusedUntouched() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    constexpr int kKeys = 400;
    writeKeys(path, kKeys);
    const QByteArray good = bytesOf(path);
    // Bytes 16 and 17 of an SQLite header hold the page size, big-endian. For example, 0x10 0x00
    // gives 4096.
    const int pageSize = (uchar(good[16]) << 8) | uchar(good[17]);
    const int pages = int(good.size() / pageSize);
    // With more than eight pages, page pages/2 is neither the first page, which holds the header,
    // nor the last.
    QVERIFY(pages > 8);
    // Overwrites exactly one whole page, the one at index pages/2.
    writeBytes(path, QByteArray(pageSize, char(0xA5)), qint64(pages / 2) * pageSize);
    const QByteArray damaged = bytesOf(path);

    QCOMPARE(openProblem(path), StoreOpenError::Problem::Damaged);
    // Refusal must neither rewrite the file nor leave a log beside it.
    QCOMPARE(bytesOf(path), damaged);
    QVERIFY(!QFile::exists(path + "-wal"));

    const auto salvaged = SqlitePreferencesStore::salvage(path);
    // Salvage may lose the keys on the damaged page but must not invent any. Every key it returns
    // must parse to an index whose valueOf matches.
    QVERIFY(salvaged.size() <= kKeys);
    for (auto it = salvaged.cbegin(); it != salvaged.cend(); ++it) {
        bool ok = false;
        const int i = it.key().mid(QStringLiteral("reflection_").size()).toInt(&ok);
        QVERIFY(ok);
        QVERIFY(*it == PrefValue(valueOf(i)));
    }
    QCOMPARE(bytesOf(path), damaged);
}

// A file its owner made read-only is not made writable: refused, and readable only.
void TestPreferencesStore::readOnlyFileStaysReadOnly() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    writeKeys(path, 5);
    // Only the owner's read bit is left set, so the file is read-only even for its owner.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    const QByteArray before = bytesOf(path);

    // The open is refused as NotWritable, not Damaged. The mode stays read-only both after the
    // refusal and after salvage.
    QCOMPARE(openProblem(path), StoreOpenError::Problem::NotWritable);
    QCOMPARE(modeOf(path), QFileDevice::ReadOwner);
    const auto salvaged = SqlitePreferencesStore::salvage(path);
    QCOMPARE(salvaged.size(), 5);
    QVERIFY(salvaged.value(keyOf(3)) == PrefValue(valueOf(3)));
    QCOMPARE(modeOf(path), QFileDevice::ReadOwner);
    QCOMPARE(bytesOf(path), before);
    // Nothing beside it either: a "-wal" or "-shm" left with mode 0400 would stop the next writer.
    QVERIFY(!QFile::exists(path + "-wal"));
    QVERIFY(!QFile::exists(path + "-shm"));
}

void TestPreferencesStore::refusedFileIsLeftByteForByte_data() {
    QTest::addColumn<QStringList>("statements");
    QTest::addColumn<QByteArray>("plainBytes");
    QTest::addColumn<int>("problem");
    QTest::newRow("another program's tables")
        << QStringList{"CREATE TABLE notes (id INTEGER PRIMARY KEY, body TEXT)",
                       "INSERT INTO notes (body) VALUES ('theirs')"}
        << QByteArray() << int(StoreOpenError::Problem::Foreign);
    QTest::newRow("a prefs table of another shape")
        << QStringList{"CREATE TABLE prefs (name TEXT, data BLOB)", "INSERT INTO prefs VALUES ('a', x'00')"}
        << QByteArray() << int(StoreOpenError::Problem::Foreign);
    QTest::newRow("only a view") << QStringList{"CREATE VIEW v AS SELECT 1"} << QByteArray()
                                 << int(StoreOpenError::Problem::Foreign);
    // 300 lines of plain text: longer than a header, but not starting with SQLite's magic string.
    QTest::newRow("not a database") << QStringList{} << QByteArray("this is not sqlite\n").repeated(300)
                                    << int(StoreOpenError::Problem::Damaged);
    // The 16-byte magic string is followed by 84 bytes of 0x01, giving a 100-byte header with
    // nothing after it.
    QByteArray torn = QByteArray("SQLite format 3") + '\0';
    torn += QByteArray(84, '\x01');
    QTest::newRow("a torn header") << QStringList{} << torn << int(StoreOpenError::Problem::Damaged);
}

// Another program's database is not given a table, nor switched to WAL; a file that is no database is not
// overwritten.
void TestPreferencesStore::refusedFileIsLeftByteForByte() {
    QFETCH(QStringList, statements);
    QFETCH(QByteArray, plainBytes);
    QFETCH(int, problem);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    // Rows without plain bytes build a real database through Qt's SQLite driver; the others write
    // their bytes as the whole file.
    if (plainBytes.isEmpty())
        makeForeignDatabase(path, statements);
    else
        writeBytes(path, plainBytes);
    // Mode 0644, so the check below would catch a store that narrowed the mode of a file it
    // refused.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    const QByteArray before = bytesOf(path);
    const auto perms = modeOf(path);

    QCOMPARE(int(openProblem(path)), problem);
    QCOMPARE(bytesOf(path), before);
    QCOMPARE(modeOf(path), perms);
    QVERIFY(!QFile::exists(path + "-wal"));
    // A -journal file would mean a rollback-journal write took place, and a -wal file would mean a
    // switch to WAL.
    QVERIFY(!QFile::exists(path + "-journal"));
}

void TestPreferencesStore::existingFileOfOursIsAcceptedAndMadePrivate_data() {
    QTest::addColumn<int>("keys");
    QTest::newRow("an empty file") << 0;
    QTest::newRow("our file, readable by others") << 3;
}

void TestPreferencesStore::existingFileOfOursIsAcceptedAndMadePrivate() {
    QFETCH(int, keys);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    // With zero keys the file is empty; the store must accept it as its own rather than refuse it
    // as damaged.
    if (keys > 0)
        writeKeys(path, keys);
    else
        writeBytes(path, {});
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                            QFileDevice::ReadGroup | QFileDevice::ReadOther));
    SqlitePreferencesStore s(path);
    QCOMPARE(s.keys().size(), keys);
    s.setString("new", "1");
    // Accepting the file narrows its mode from 0644 to 0600.
    QCOMPARE(modeOf(path), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Another connection holds the write lock for as long as the writes are tried: each fails to its caller
// after SQLite's short wait, and memory keeps the value the file has.
void TestPreferencesStore::lockedFileFailsWritesAndKeepsMemory() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    SqlitePreferencesStore s(path);
    s.setString("a", "1");
    s.setString("b", "2");
    {
        QSqlDatabase holder = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("holder"));
        holder.setDatabaseName(path);
        QVERIFY(holder.open());
        // BEGIN IMMEDIATE takes the write lock and keeps it until the ROLLBACK below, so every
        // write through s inside this block fails.
        QVERIFY(QSqlQuery(holder).exec("BEGIN IMMEDIATE"));

        QVERIFY_THROWS_EXCEPTION(StoreError, s.setString("a", "changed"));
        QVERIFY_THROWS_EXCEPTION(StoreError, s.remove("b"));
        QVERIFY_THROWS_EXCEPTION(StoreError, s.clear());
        // Each failed write leaves memory as the file is: "a" is still "1", and "b" is neither
        // removed nor cleared.
        QCOMPARE(*s.getString("a"), QStringLiteral("1"));
        QCOMPARE(*s.getString("b"), QStringLiteral("2"));

        QVERIFY(QSqlQuery(holder).exec("ROLLBACK"));
        holder.close();
    }
    // Removed only after holder has left its scope.
    QSqlDatabase::removeDatabase(QStringLiteral("holder"));
    // Once the lock is released, the same write that failed above succeeds.
    s.setString("a", "changed");
    QCOMPARE(*s.getString("a"), QStringLiteral("changed"));
}

void TestPreferencesStore::moveAsideTakesTheJournalAlong() {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.sqlite");
    const QDateTime when(QDate(2025, 1, 31), QTime(14, 30, 5));
    writeBytes(path, "main");
    writeBytes(path + "-wal", "wal");
    writeBytes(path + "-shm", "shm");

    const QString aside = SqlitePreferencesStore::moveAside(path, when);
    // The new name is the base name, "-set-aside-", the time as yyyyMMdd-hhmmss and the original
    // suffix. The -wal and -shm files are moved under that name too.
    QCOMPARE(aside, dir.filePath("preferences-set-aside-20250131-143005.sqlite"));
    QCOMPARE(bytesOf(aside), QByteArray("main"));
    QCOMPARE(bytesOf(aside + "-wal"), QByteArray("wal"));
    QCOMPARE(bytesOf(aside + "-shm"), QByteArray("shm"));
    QVERIFY(!QFile::exists(path));
    QVERIFY(!QFile::exists(path + "-wal"));
    QVERIFY(!QFile::exists(path + "-shm"));

    writeBytes(path, "second");
    const QString second = SqlitePreferencesStore::moveAside(path, when);
    // A name already taken gets "-2" before the suffix, and the first set-aside file is untouched.
    // No -wal follows when there was none to move.
    QCOMPARE(second, dir.filePath("preferences-set-aside-20250131-143005-2.sqlite"));
    QCOMPARE(bytesOf(second), QByteArray("second"));
    QCOMPARE(bytesOf(aside), QByteArray("main"));
    QVERIFY(!QFile::exists(second + "-wal"));
}

void TestPreferencesStore::readOnlyStoreRefusesEveryWrite() {
    // Built from a hash of values: every write throws StoreError and leaves the value and the keys
    // unchanged.
    ReadOnlyPreferencesStore s({{QStringLiteral("a"), PrefValue(qint64(1))}});
    QVERIFY_THROWS_EXCEPTION(StoreError, s.setInt("a", 2));
    QVERIFY_THROWS_EXCEPTION(StoreError, s.setString("new", "x"));
    QVERIFY_THROWS_EXCEPTION(StoreError, s.remove("a"));
    QVERIFY_THROWS_EXCEPTION(StoreError, s.clear());
    QCOMPARE(*s.getInt("a"), qint64(1));
    QCOMPARE(s.keys(), QStringList{"a"});
}

// A write goes to the log; the checkpoint after it puts it in the file itself.
void TestPreferencesStore::writesReachTheFileByTheirCheckpoint() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    SqlitePreferencesStore s(path, kPromptCheckpoints);
    s.setString("small", "1");
    s.setString("read_map", bigValue(0));
    s.setMany({{"a", qint64(1)}, {"b", true}});
    s.remove("a");
    // Blocks until the checkpointer has served the writes, or until the wait ends. folded must be
    // true here for the file alone to hold the values.
    const WalCheckpointer::Progress p = s.checkpointer().waitUntilServed(kCheckpointWaitMs);
    QVERIFY(p.attempts >= 1);
    QVERIFY(p.folded);
    const auto alone = fileAlone(path, dir.filePath("copy.sqlite"));
    // Three keys: small, read_map and b, because a was removed before the checkpoint.
    QCOMPARE(alone.size(), 3);
    QVERIFY(alone.value("small") == PrefValue(QStringLiteral("1")));
    QVERIFY(alone.value("read_map") == PrefValue(bigValue(0)));
    QVERIFY(alone.value("b") == PrefValue(true));
}

// Each large write is folded back before the next: the log's file is written over, not grown.
void TestPreferencesStore::logStaysBoundedOverManyLargeWrites() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    SqlitePreferencesStore s(path, kPromptCheckpoints);
    constexpr int kRounds = 12;
    qint64 largestLog = 0;
    for (int round = 0; round < kRounds; ++round) {
        s.setString("read_map", bigValue(round));
        QVERIFY(s.checkpointer().waitUntilServed(kCheckpointWaitMs).folded);
        // QFileInfo gives size 0 when there is no -wal file.
        largestLog = std::max(largestLog, QFileInfo(path + "-wal").size());
    }
    // One value is about 3 MB in the file (UTF-8); the rounds together write 36 MB.
    const qint64 oneValue = bigValue(0).toUtf8().size();
    // If each checkpoint did not let the log be written over, twelve rounds would leave it near
    // twelve values; below three values, it is being reused.
    QVERIFY2(largestLog < 3 * oneValue, qPrintable(QString::number(largestLog)));
    QVERIFY(fileAlone(path, dir.filePath("copy.sqlite")).value("read_map") ==
            PrefValue(bigValue(kRounds - 1)));
}

// Closing folds whatever the checkpointer had not yet: no log is left and the file has every value.
void TestPreferencesStore::closedFileHoldsEveryValueWithoutItsLog() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    {
        // Checkpoints that would come only after far longer than the test.
        SqlitePreferencesStore s(path, {kCheckpointWaitMs * 10, 1, 1});
        for (int round = 0; round < 4; ++round) {
            s.setString(QStringLiteral("map_%1").arg(round), bigValue(round));
            s.setInt(QStringLiteral("n_%1").arg(round), round);
        }
        // Zero attempts here means that whatever the file holds after this block was put there by
        // closing the store.
        QCOMPARE(s.checkpointer().progress().attempts, quint64(0));
    }
    QVERIFY(!QFile::exists(path + "-wal"));
    const auto alone = fileAlone(path, dir.filePath("copy.sqlite"));
    // Eight keys: four map_ and four n_.
    QCOMPARE(alone.size(), 8);
    SqlitePreferencesStore again(path);
    for (int round = 0; round < 4; ++round) {
        QCOMPARE(*again.getString(QStringLiteral("map_%1").arg(round)), bigValue(round));
        QCOMPARE(*again.getInt(QStringLiteral("n_%1").arg(round)), qint64(round));
        QVERIFY(alone.value(QStringLiteral("map_%1").arg(round)) == PrefValue(bigValue(round)));
    }
}

// Another program reading an old snapshot keeps checkpoints from folding the log: writes go on, and what
// stays in the log is there for the next opening.
void TestPreferencesStore::readerHoldingTheLogLosesNothing() {
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    {
        SqlitePreferencesStore first(path);
        first.setString("old", "1");
    }
    {
        QSqlDatabase reader = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("reader"));
        reader.setDatabaseName(path);
        QVERIFY(reader.open());
        {
            QSqlQuery q(reader);
            // BEGIN followed by a SELECT opens a read transaction, whose snapshot holds only "old"
            // = "1" until the COMMIT below.
            QVERIFY(q.exec("BEGIN"));
            QVERIFY(q.exec("SELECT count(*) FROM prefs"));
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 1);
        }
        {
            SqlitePreferencesStore s(path, kPromptCheckpoints);
            s.setString("read_map", bigValue(1));
            s.setString("old", "2");
            // The reader's snapshot keeps the checkpoint from folding the log. Writes still
            // succeed, and the store reads its own newest value.
            QVERIFY(!s.checkpointer().waitUntilServed(kCheckpointWaitMs).folded);
            QCOMPARE(*s.getString("old"), QStringLiteral("2"));
        }
        // The store is closed and the reader still holds its snapshot: the log is still there.
        QVERIFY(QFile::exists(path + "-wal"));
        QVERIFY(QSqlQuery(reader).exec("COMMIT"));
        reader.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
    // Opening again after the reader has committed finds the values that were left in the log.
    SqlitePreferencesStore again(path);
    QCOMPARE(*again.getString("old"), QStringLiteral("2"));
    QCOMPARE(*again.getString("read_map"), bigValue(1));
}

void TestPreferencesStore::removedValuesLeaveNoTraceInTheFile_data() {
    QTest::addColumn<bool>("clearAll");
    QTest::addColumn<int>("size");
    // Values of about 20000 and about 60 characters, each both removed one key at a time and
    // cleared all at once.
    QTest::newRow("long values removed") << false << 20000;
    QTest::newRow("short values removed") << false << 60;
    QTest::newRow("long values cleared") << true << 20000;
    QTest::newRow("short values cleared") << true << 60;
}

// What the user removes or clears is overwritten in the file, its freed pages too, not only unlinked.
void TestPreferencesStore::removedValuesLeaveNoTraceInTheFile() {
    QFETCH(bool, clearAll);
    QFETCH(int, size);
    QTemporaryDir dir;
    const QString path = dir.filePath("p.sqlite");
    const QString marker = QStringLiteral("PRIVATE-NOTE-");
    {
        SqlitePreferencesStore s(path);
        s.setString("kept", "k");
        for (int i = 0; i < 50; ++i)
            s.setString(QStringLiteral("note_%1").arg(i), marker.repeated(size / marker.size() + 1));
        if (clearAll) {
            s.clear();
        } else {
            for (int i = 0; i < 50; ++i)
                s.remove(QStringLiteral("note_%1").arg(i));
        }
    }
    QVERIFY(!QFile::exists(path + "-wal"));
    // The closed file must hold the marker nowhere, not even in freed pages. The check above shows
    // that no log holds it either.
    QVERIFY(!bytesOf(path).contains(marker.toUtf8()));
    SqlitePreferencesStore again(path);
    QCOMPARE(again.keys(), clearAll ? QStringList{} : QStringList{"kept"});
}

// Runs only in the child started by killedRightAfterSetLosesNothing. It makes the writes the
// parent checks, prints the marker, and then blocks on stdin until the parent kills it.
static int childMain(const QString& path) {
    SqlitePreferencesStore s(path);
    s.setString("removed", "x");
    for (int i = 0; i < 200; ++i) {
        s.setString("last", QStringLiteral("value %1").arg(i));
        s.setInt("count", i);
    }
    s.remove("removed");
    // Large enough that the kill may come while its checkpoint runs.
    s.setString("big", bigValue(7));
    // std::endl flushes, so the parent sees the line even though the child never exits on its own.
    std::cout << "written" << std::endl;
    std::getchar(); // wait for the kill
    return 0;
}

// A hand-written main instead of QTEST_MAIN, so the same binary serves as the child when the
// variable is set.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("LUMAVO_PREFS_CHILD"))
        return childMain(qEnvironmentVariable("LUMAVO_PREFS_CHILD"));
    TestPreferencesStore t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_preferences_store.moc"
