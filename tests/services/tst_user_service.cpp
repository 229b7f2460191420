/*
 * Tests UserService's devotional-day counter and its logout against TestPlatform's in-memory
 * stores. Counter rows seed the preference as an integer, a real or a string to show which stored
 * forms are read as a count. Store failures must surface as StoreError and leave the count
 * unchanged. Logout must remove only the login keys from both the secure and the plain store.
 */
#include "platform/preferences_store.h"
#include "services/user_service.h"
#include "support/test_platform.h"

#include <QTest>
#include <limits>
#include <qcoro/qcorotask.h>

using namespace lumavo;
using namespace lumavo::test;

class TestUserService : public QObject {
    Q_OBJECT
private slots:
    void incrementDevotionalDays_data() {
        // The QVariant's type chooses which setter seeds the key; an invalid QVariant leaves it
        // unset.
        QTest::addColumn<QVariant>("before"); // invalid for no key
        QTest::addColumn<qint64>("after");
        QTest::newRow("missing") << QVariant() << qint64(1);
        QTest::newRow("counted") << QVariant(qint64(5)) << qint64(6);
        // A whole real 3.0 is read as 3.
        QTest::newRow("whole real") << QVariant(3.0) << qint64(4);
        // Surrounding spaces are ignored, so " 7 " becomes 8.
        QTest::newRow("digits as text") << QVariant(QString(" 7 ")) << qint64(8);
        // Text that is not a number counts as 0, giving 1.
        QTest::newRow("words") << QVariant(QString("seven")) << qint64(1);
        // At the qint64 maximum the count stays put instead of overflowing.
        QTest::newRow("at the top") << QVariant(std::numeric_limits<qint64>::max())
                                    << std::numeric_limits<qint64>::max();
    }
    void incrementDevotionalDays() {
        QFETCH(QVariant, before);
        QFETCH(qint64, after);
        TestPlatform p;
        const QString key = UserService::devotionalDaysKey();
        if (before.typeId() == QMetaType::LongLong)
            p.prefs().setInt(key, before.toLongLong());
        else if (before.typeId() == QMetaType::Double)
            p.prefs().setDouble(key, before.toDouble());
        else if (before.typeId() == QMetaType::QString)
            p.prefs().setString(key, before.toString());

        runTask(UserService::incrementDevotionalDays());

        // The result is stored back as an integer whatever form it had before.
        QCOMPARE(p.prefs().getInt(key), std::optional(after));
    }

    // A failing write and then a failing read both throw StoreError, and the stored 2 is
    // untouched.
    void incrementPassesStoreFailures() {
        TestPlatform p;
        p.prefs().setInt(UserService::devotionalDaysKey(), 2);
        p.memoryPrefs()->failWrites = true;
        QVERIFY_THROWS_EXCEPTION(StoreError, runTask(UserService::incrementDevotionalDays()));
        p.memoryPrefs()->failWrites = false;
        p.memoryPrefs()->failReads = true;
        QVERIFY_THROWS_EXCEPTION(StoreError, runTask(UserService::incrementDevotionalDays()));
        p.memoryPrefs()->failReads = false;
        QCOMPARE(p.prefs().getInt(UserService::devotionalDaysKey()), std::optional<qint64>(2));
    }

    void logoutRemovesOnlyTheLogin() {
        TestPlatform p;
        p.secure.values = {{"auth_token", "t"},
                           {"user_id", "u"},
                           {"stable_user_id", "s"},
                           {"device_id", "d"},
                           {"dark_mode", "true"}};
        p.prefs().setString("auth_token", "t");
        p.prefs().setString("user_id", "u");
        p.prefs().setString("my_prayers_v1", "[]");
        p.prefs().setInt(UserService::devotionalDaysKey(), 3);

        runTask(UserService::logout());

        // Only the device id and dark_mode survive; the auth token, user id and stable user id are
        // removed.
        QCOMPARE(p.secure.values.keys(), (QStringList{"dark_mode", "device_id"}));
        // The plain-store login copies are removed, while prayers and devotional days stay.
        QCOMPARE(p.prefs().keys(), (QStringList{"devotional_days", "my_prayers_v1"}));
    }
};

QTEST_GUILESS_MAIN(TestUserService)
#include "tst_user_service.moc"
