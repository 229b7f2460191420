// SQLite's library mapped on a worker thread before the application starts, as main does: the store's
// driver then finds it loaded, and the store works as it does without it.
#include "platform/sqlite_preferences_store.h"
#include "platform/sqlite_warm_up.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

using namespace lumavo;

namespace {
bool mapped() {
#ifdef Q_OS_LINUX
    // A handle of its own is taken only where the library is already in the process.
    void* handle = dlopen(SqliteWarmUp::libraryName(), RTLD_NOW | RTLD_NOLOAD);
    if (handle)
        dlclose(handle);
    return handle != nullptr;
#else
    return false;
#endif
}
} // namespace

class TestSqliteWarmUp : public QObject {
    Q_OBJECT
public:
    bool mappedBefore = false;
    bool mappedAfter = false;

private slots:
    void mapsTheLibraryBeforeTheStoreOpens() {
#ifndef Q_OS_LINUX
        QSKIP("SQLite is no library of its own here");
#endif
        QVERIFY(!mappedBefore); // nothing of the test had loaded it
        QVERIFY(mappedAfter);
    }

    void theStoreWorksAsWithout() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("p.sqlite"));
        {
            SqlitePreferencesStore store(path);
            store.setString(QStringLiteral("k"), QStringLiteral("v"));
        }
        SqlitePreferencesStore again(path);
        QCOMPARE(again.getString(QStringLiteral("k")), std::optional<QString>(QStringLiteral("v")));
    }
};

int main(int argc, char** argv) {
    TestSqliteWarmUp test;
    test.mappedBefore = mapped();
    // Made before the application, as in main; its worker has ended once it has.
    std::optional<SqliteWarmUp> warmUp(std::in_place);
    QCoreApplication app(argc, argv);
    warmUp.reset();
    test.mappedAfter = mapped();
    return QTest::qExec(&test, argc, argv);
}

#include "tst_sqlite_warm_up.moc"
