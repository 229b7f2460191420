#include "platform/file_secure_store.h"
#include "platform/keychain_secure_store.h"

#include "support/run_task.h"
#include <QTemporaryDir>
#include <QTest>

using namespace lumavo;

class TestSecureStore : public QObject {
    Q_OBJECT
private slots:
    void fileStoreRoundTripAndPrivacy();
    void fileStoreUnreadableFileIsAFailure();
    void keychainWithoutKeyringFallsBackToFile();
    void realKeyringRoundTrip();
};

void TestSecureStore::fileStoreRoundTripAndPrivacy() {
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.json");
    FileSecureStore s(path);
    QVERIFY(!test::runTask(s.read("device_id")));
    test::runTask(s.write("device_id", "d-1"));
    test::runTask(s.write("auth_token", "a.b.c"));
    test::runTask(s.remove("auth_token"));
    test::runTask(s.remove("never-there"));
    FileSecureStore again(path);
    QCOMPARE(*test::runTask(again.read("device_id")), QStringLiteral("d-1"));
    QVERIFY(!test::runTask(again.read("auth_token")));
    const auto perms = QFile::permissions(path);
    QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
}

void TestSecureStore::fileStoreUnreadableFileIsAFailure() {
    QTemporaryDir dir;
    const QString path = dir.filePath("secrets.json");
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("{not json");
    f.close();
    FileSecureStore s(path);
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, test::runTask(s.read("dark_mode")));
    // A failed read must not be "repaired" by a write that would drop the other secrets.
    QVERIFY_THROWS_EXCEPTION(SecureStoreError, test::runTask(s.write("dark_mode", "true")));
}

void TestSecureStore::keychainWithoutKeyringFallsBackToFile() {
    if (qEnvironmentVariableIsSet("LUMAVO_REAL_KEYRING"))
        QSKIP("a keyring is running");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/bus");
    QTemporaryDir dir;
    KeychainSecureStore s("lumavo-test", dir.filePath("fallback.json"));
    test::runTask(s.write("dark_mode", "true"));
    QVERIFY(s.usingFallback());
    QCOMPARE(*test::runTask(s.read("dark_mode")), QStringLiteral("true"));
    QVERIFY(QFile::exists(dir.filePath("fallback.json")));
}

// Run by the keyring wrapper (dbus-run-session with an unlocked gnome-keyring-daemon).
void TestSecureStore::realKeyringRoundTrip() {
    if (!qEnvironmentVariableIsSet("LUMAVO_REAL_KEYRING"))
        QSKIP("needs the keyring wrapper");
    QTemporaryDir dir;
    KeychainSecureStore s("lumavo-test", dir.filePath("fallback.json"));
    test::runTask(s.write("device_id", "real-device"));
    QVERIFY2(!s.usingFallback(), "the keyring did not answer");
    QCOMPARE(*test::runTask(s.read("device_id")), QStringLiteral("real-device"));
    test::runTask(s.remove("device_id"));
    QVERIFY(!test::runTask(s.read("device_id")));
    test::runTask(s.remove("device_id"));
    QVERIFY(!QFile::exists(dir.filePath("fallback.json")));
}

QTEST_GUILESS_MAIN(TestSecureStore)
#include "tst_secure_store.moc"
