#include "platform/sqlite_preferences_store.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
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
};

void TestPreferencesStore::typedValuesSurviveReopen_data() {
    QTest::addColumn<PrefValue>("value");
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
    const QString path = dir.filePath("sub/p.sqlite");
    SqlitePreferencesStore s(path);
    s.setString("a", "1");
    const auto perms = QFile::permissions(path);
    QVERIFY(perms & QFileDevice::ReadOwner);
    QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
}

void TestPreferencesStore::sqlMetacharactersInKeysAndValues() {
    QTemporaryDir dir;
    SqlitePreferencesStore s(dir.filePath("p.sqlite"));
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
    env.insert("LUMAVO_PREFS_CHILD", path);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray out;
    while (!out.contains("written\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(10000);
        out += child.readAllStandardOutput();
    }
    QVERIFY2(out.contains("written\n"), out.constData());
    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));

    SqlitePreferencesStore s(path);
    QCOMPARE(*s.getString("last"), QStringLiteral("value 199"));
    QCOMPARE(*s.getInt("count"), qint64(199));
    QVERIFY(!s.contains("removed"));
}

static int childMain(const QString& path) {
    SqlitePreferencesStore s(path);
    s.setString("removed", "x");
    for (int i = 0; i < 200; ++i) {
        s.setString("last", QStringLiteral("value %1").arg(i));
        s.setInt("count", i);
    }
    s.remove("removed");
    std::cout << "written" << std::endl;
    std::getchar(); // wait for the kill
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("LUMAVO_PREFS_CHILD"))
        return childMain(qEnvironmentVariable("LUMAVO_PREFS_CHILD"));
    TestPreferencesStore t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_preferences_store.moc"
