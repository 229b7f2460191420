/*
 * Checks what AppStartup::openPreferences does with a preferences file that opens, is damaged,
 * cannot be written, was made by some other program, or has no place to live, and what
 * DataFileDialog shows and returns. A fake question built by questionFor records each
 * StoreOpenError problem it is asked about. It replies with the next scripted DataFileChoice, and
 * with Quit once the script runs out, so each test fixes both the order of questions and the
 * answers. Coroutine results are awaited through runTask. Damage is made by writing an SQLite file
 * through SqlitePreferencesStore and then overwriting one of its pages in place.
 */
#include "app/app_startup.h"
#include "app/data_file_dialog.h"
#include "platform/read_only_preferences_store.h"
#include "platform/sqlite_preferences_store.h"
#include "support/prepare_widget_tests.h"
#include "support/run_task.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

class TestDataFileOpening : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }
    // Lets events still pending from the finished case run before the next case starts.
    void cleanup() { QCoreApplication::processEvents(); }
    void usableFileOpensWithoutAsking();
    void damagedFileIsOnlyReadWhenReadOnlyIsChosen();
    void freshFileMovesTheOldOneAside();
    void quitLeavesTheFileAndGivesNoStore();
    void readOnlyFileCanOnlyBeRead();
    void failedMoveAsksAgain();
    void noPlaceForTheFileRunsReadOnlyOnNothing();
    void dialogNamesTheFileAndTheReason_data();
    void dialogNamesTheFileAndTheReason();
};

namespace {
// What the fake question was asked, and what it answers, in turn.
struct Asked {
    // One entry for each call of the question, in call order, so tests can compare the whole
    // sequence.
    QList<StoreOpenError::Problem> problems;
    // Consumed front to back; once it is empty the question answers Quit.
    QList<DataFileChoice> answers;
};

// Wraps an already known choice in a task that completes at once, so the fake question returns a
// task as DataFileDialog::ask does.
QCoro::Task<DataFileChoice> answer(DataFileChoice choice) {
    co_return choice;
}

// The lambda holds asked by reference, so asked must outlive every call made during the opening;
// each test keeps it on its stack across the whole runTask.
DataFileQuestion questionFor(Asked& asked) {
    return [&asked](StoreOpenError e) {
        asked.problems << e.problem();
        // With answers {FreshFile, ReadOnly}, the first question gets FreshFile, the second
        // ReadOnly, and any third Quit.
        return answer(asked.answers.isEmpty() ? DataFileChoice::Quit : asked.answers.takeFirst());
    };
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    // A missing or unopenable file reads as an empty array, so a comparison with earlier bytes
    // fails instead of throwing.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Our file with `count` keys and its middle page overwritten.
void writeDamagedFile(const QString& path, int count) {
    {
        // The store closes at the end of this block, so it has let go of the file before its bytes
        // are changed.
        SqlitePreferencesStore s(path);
        for (int i = 0; i < count; ++i)
            s.setString(QStringLiteral("key_%1").arg(i, 4, 10, QLatin1Char('0')), QString(60, QChar(0x8DEF)));
    }
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QByteArray head = f.read(100);
    // Bytes 16 and 17 of an SQLite header hold the page size, big-endian; for the bytes 0x10 0x00
    // this gives 4096.
    const int pageSize = (uchar(head[16]) << 8) | uchar(head[17]);
    // Seeks to the start of the middle page: a 40960-byte file with 4096-byte pages has 10 pages,
    // 10 / 2 = 5, so the offset is 20480.
    QVERIFY(f.seek((f.size() / pageSize / 2) * pageSize));
    // The whole page gets one repeated byte while the header stays intact, so the file still opens
    // as SQLite but cannot be read in full.
    f.write(QByteArray(pageSize, char(0x5A)));
}

QStringList setAside(const QString& dir) {
    // Matches any suffix after the prefix, so every copy left beside the data file counts.
    return QDir(dir).entryList({QStringLiteral("preferences-set-aside-*.sqlite")}, QDir::Files);
}

// Returns the first visible top-level widget of type T, or null; hidden windows left over from
// earlier cases are passed over.
template <typename T> T* findTopLevel() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible())
            return t;
    return nullptr;
}
} // namespace

void TestDataFileOpening::usableFileOpensWithoutAsking() {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.sqlite");
    Asked asked;
    // A missing file at a writable path opens without any question.
    auto store = runTask(AppStartup::openPreferences(path, questionFor(asked)));
    QVERIFY(store);
    store->setString("a", "1");
    QVERIFY(asked.problems.isEmpty());
    // The store is dropped first, so the second connection reads what the first one wrote.
    store.reset();
    SqlitePreferencesStore again(path);
    QCOMPARE(*again.getString("a"), QStringLiteral("1"));
}

// Read-only on a damaged file: the rows that can be read, no write reported as done, the file as it was.
void TestDataFileOpening::damagedFileIsOnlyReadWhenReadOnlyIsChosen() {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.sqlite");
    writeDamagedFile(path, 300);
    const QByteArray damaged = bytesOf(path);
    // Only one answer is scripted; a second question would get Quit and leave the store null.
    Asked asked{{}, {DataFileChoice::ReadOnly}};
    auto store = runTask(AppStartup::openPreferences(path, questionFor(asked)));
    QVERIFY(store);
    QCOMPARE(asked.problems, QList{StoreOpenError::Problem::Damaged});
    QVERIFY(dynamic_cast<ReadOnlyPreferencesStore*>(store.get()));
    // Rows on the overwritten page may be lost, so only an upper bound holds.
    QVERIFY(store->keys().size() <= 300);
    QVERIFY_THROWS_EXCEPTION(StoreError, store->setString("streak", "1"));
    // The refused write is not kept in memory either.
    QVERIFY(!store->contains("streak"));
    store.reset();
    // The bytes must match exactly: opening read-only leaves the file untouched.
    QCOMPARE(bytesOf(path), damaged);
    QVERIFY(setAside(dir.path()).isEmpty());
}

void TestDataFileOpening::freshFileMovesTheOldOneAside() {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.sqlite");
    writeDamagedFile(path, 300);
    const QByteArray damaged = bytesOf(path);
    Asked asked{{}, {DataFileChoice::FreshFile}};
    auto store = runTask(AppStartup::openPreferences(path, questionFor(asked)));
    QVERIFY(store);
    QCOMPARE(asked.problems, QList{StoreOpenError::Problem::Damaged});
    // The fresh file starts empty; the old rows exist only in the set-aside copy.
    QVERIFY(store->keys().isEmpty());
    store->setString("a", "1");
    store.reset();

    const QStringList aside = setAside(dir.path());
    QCOMPARE(aside.size(), 1);
    // The set-aside copy holds the damaged bytes unchanged.
    QCOMPARE(bytesOf(dir.filePath(aside.first())), damaged);
    SqlitePreferencesStore again(path);
    QCOMPARE(again.keys(), QStringList{"a"});
}

void TestDataFileOpening::quitLeavesTheFileAndGivesNoStore() {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.sqlite");
    writeDamagedFile(path, 300);
    const QByteArray damaged = bytesOf(path);
    Asked asked{{}, {DataFileChoice::Quit}};
    // Quit gives a null store.
    QVERIFY(!runTask(AppStartup::openPreferences(path, questionFor(asked))));
    QCOMPARE(asked.problems.size(), 1);
    QCOMPARE(bytesOf(path), damaged);
    QVERIFY(setAside(dir.path()).isEmpty());
}

void TestDataFileOpening::readOnlyFileCanOnlyBeRead() {
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.sqlite");
    {
        SqlitePreferencesStore s(path);
        s.setInt("streak", 7);
    }
    // Owner read only, with no write bit, so the problem reported is NotWritable rather than
    // Damaged.
    QVERIFY(QFile::setPermissions(path, QFileDevice::ReadOwner));
    Asked asked{{}, {DataFileChoice::ReadOnly}};
    auto store = runTask(AppStartup::openPreferences(path, questionFor(asked)));
    QVERIFY(store);
    QCOMPARE(asked.problems, QList{StoreOpenError::Problem::NotWritable});
    QCOMPARE(*store->getInt("streak"), qint64(7));
    QVERIFY_THROWS_EXCEPTION(StoreError, store->setInt("streak", 1));
    QCOMPARE(*store->getInt("streak"), qint64(7));
    // Opening read-only does not give the write bit back.
    QVERIFY(!(QFile::permissions(path) & QFileDevice::WriteOwner));
}

// A fresh file in a folder where nothing can be moved asks again with that reason; without a file
// there, read-only starts empty.
void TestDataFileOpening::failedMoveAsksAgain() {
    QTemporaryDir dir;
    const QString folder = dir.filePath("data");
    QVERIFY(QDir().mkpath(folder));
    const QString path = QDir(folder).filePath("preferences.sqlite");
    {
        // A separately named connection writes an SQLite file with a table of its own, which the
        // opener reports as Foreign.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QVERIFY(QSqlQuery(db).exec("CREATE TABLE notes (body TEXT)"));
        db.close();
    }
    // removeDatabase comes after db has gone out of scope, because Qt warns when a connection
    // still in use is removed.
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    const QByteArray before = bytesOf(path);
    // The file stays where it is when its folder cannot change: a directory in the way of the new name.
    QVERIFY(QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    // Probes whether a rename is refused; if this user can still rename here, everything is put
    // back and the case is skipped.
    const bool folderLocked = !QFile(path).rename(path + ".probe");
    if (!folderLocked) {
        QFile::rename(path + ".probe", path);
        QFile::setPermissions(folder,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QSKIP("this user may change any folder (root): no move can be made to fail here");
    }
    // FreshFile fails to move the file and brings a second question with CannotCreate; ReadOnly
    // then ends the questions.
    Asked asked{{}, {DataFileChoice::FreshFile, DataFileChoice::ReadOnly}};
    auto store = runTask(AppStartup::openPreferences(path, questionFor(asked)));
    // Permissions are restored before any check, so a failing QVERIFY still leaves the temporary
    // folder removable.
    QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QVERIFY(store);
    QCOMPARE(asked.problems,
             (QList{StoreOpenError::Problem::Foreign, StoreOpenError::Problem::CannotCreate}));
    QVERIFY(store->keys().isEmpty());
    QCOMPARE(bytesOf(path), before);
}

// A plain file where the folder should be: no file can be made, a fresh one neither, read-only is empty.
void TestDataFileOpening::noPlaceForTheFileRunsReadOnlyOnNothing() {
    QTemporaryDir dir;
    {
        // An empty regular file named data takes the place of the folder the path needs, so that
        // folder cannot be made.
        QFile blocker(dir.filePath("data"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
    }
    const QString path = dir.filePath("data/preferences.sqlite");
    Asked asked{{}, {DataFileChoice::FreshFile, DataFileChoice::ReadOnly}};
    auto store = runTask(AppStartup::openPreferences(path, questionFor(asked)));
    QVERIFY(store);
    QCOMPARE(asked.problems,
             (QList{StoreOpenError::Problem::CannotCreate, StoreOpenError::Problem::CannotCreate}));
    QVERIFY(store->keys().isEmpty());
    // Even a store over nothing refuses writes.
    QVERIFY_THROWS_EXCEPTION(StoreError, store->setString("a", "1"));
}

void TestDataFileOpening::dialogNamesTheFileAndTheReason_data() {
    QTest::addColumn<bool>("fileExists");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("choice");
    QTest::newRow("read-only") << true << "dataFileReadOnly" << int(DataFileChoice::ReadOnly);
    QTest::newRow("fresh file") << true << "dataFileFresh" << int(DataFileChoice::FreshFile);
    QTest::newRow("quit") << true << "dataFileQuit" << int(DataFileChoice::Quit);
    // An empty button name stands for pressing Escape.
    QTest::newRow("escape") << true << "" << int(DataFileChoice::Quit);
    // Enter takes the default way, the one that changes nothing.
    QTest::newRow("enter") << true << "enter" << int(DataFileChoice::ReadOnly);
    // Without a file on disk there is no fresh-file button, and Enter still picks ReadOnly.
    QTest::newRow("enter, no file to move aside") << false << "enter" << int(DataFileChoice::ReadOnly);
    QTest::newRow("no file to move aside") << false << "dataFileReadOnly" << int(DataFileChoice::ReadOnly);
}

// The question is a window of its own, answered from the event loop the test runs (no exec()).
void TestDataFileOpening::dialogNamesTheFileAndTheReason() {
    QFETCH(bool, fileExists);
    QFETCH(QString, button);
    QFETCH(int, choice);
    QTemporaryDir dir;
    const QString path = dir.filePath("preferences.sqlite");
    if (fileExists) {
        // Opening for writing creates an empty file; only the fact that it exists matters here.
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    const StoreOpenError error(StoreOpenError::Problem::Damaged, path, "database disk image is malformed");

    // ask shows the dialog and returns a task that is awaited only after the click, so the test
    // drives the dialog while it is open.
    auto task = DataFileDialog::ask(error);
    // QTRY_VERIFY spins the event loop until the window is visible.
    QTRY_VERIFY(findTopLevel<DataFileDialog>());
    auto* dialog = findTopLevel<DataFileDialog>();
    QCOMPARE(dialog->windowTitle(), QStringLiteral("无法打开数据文件"));
    QCOMPARE(dialog->findChild<QLabel*>("dataFilePath")->text(), QDir::toNativeSeparators(path));
    QCOMPARE(dialog->findChild<QLabel*>("dataFileReason")->text(), DataFileDialog::reasonText(error));
    QCOMPARE(dialog->findChild<QLabel*>("dataFileReason")->text(),
             QStringLiteral("文件已损坏，无法完整读取。"));
    // The fresh-file button exists only when there is a file to move aside.
    QCOMPARE(bool(dialog->findChild<QPushButton*>("dataFileFresh")), fileExists);
    // With WA_QuitOnClose off, closing the question does not end the application even when it is
    // the last window.
    QVERIFY(!dialog->testAttribute(Qt::WA_QuitOnClose));
    if (button.isEmpty()) {
        QTest::keyClick(dialog, Qt::Key_Escape);
    } else if (button == "enter") {
        // The key goes where the focus is when the dialog comes up, as a user's would.
        QTRY_VERIFY(dialog->isActiveWindow() && dialog->focusWidget());
        QTest::keyClick(dialog->focusWidget(), Qt::Key_Return);
    } else
        QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton);
    // runTask waits for the answer the key or click produced; it is compared as an int to match
    // the data column.
    QCOMPARE(int(runTask(std::move(task))), choice);
}

QTEST_MAIN(TestDataFileOpening)
#include "tst_data_file_opening.moc"
