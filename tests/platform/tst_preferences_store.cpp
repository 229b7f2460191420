#include <QtTest>
#include "platform/sqlite_preferences_store.h"
class TestPreferencesStore : public QObject {
    Q_OBJECT
private slots:
    void roundTrip() {
        QTemporaryDir dir;
        lumavo::SqlitePreferencesStore s(dir.filePath("p.sqlite"));
        s.setString("a", "x");
        QCOMPARE(*s.getString("a"), QString("x"));
    }
};
QTEST_GUILESS_MAIN(TestPreferencesStore)
#include "tst_preferences_store.moc"
