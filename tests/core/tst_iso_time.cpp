#include "core/iso_time.h"

#include <QTest>

using lumavo::IsoTime;

namespace {
// 2026-03-01T09:00:00Z; the tests run with TZ=Asia/Shanghai (+08:00, no daylight saving).
constexpr qint64 k0900Utc = 1772355600000;
constexpr qint64 kHour = 3600 * 1000;
} // namespace

class TestIsoTime : public QObject {
    Q_OBJECT
private slots:
    void accepted_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("epochMs");
        QTest::newRow("utc") << "2026-03-01T09:00:00Z" << k0900Utc;
        QTest::newRow("no zone is local") << "2026-03-01T17:00:00" << k0900Utc;
        QTest::newRow("offset with colon") << "2026-03-01T17:00:00+08:00" << k0900Utc;
        QTest::newRow("offset without colon") << "2026-03-01T17:00:00+0800" << k0900Utc;
        QTest::newRow("offset hours only") << "2026-03-01T17:00:00+08" << k0900Utc;
        QTest::newRow("negative offset") << "2026-03-01T03:30:00-05:30" << k0900Utc;
        QTest::newRow("minus zero") << "2026-03-01T09:00:00-00:00" << k0900Utc;
        QTest::newRow("no seconds") << "2026-03-01T09:00Z" << k0900Utc;
        QTest::newRow("fraction cut, not rounded") << "2026-03-01T09:00:00.9996Z" << k0900Utc + 999;
        QTest::newRow("one fraction digit") << "2026-03-01T09:00:00.5Z" << k0900Utc + 500;
        QTest::newRow("comma fraction") << "2026-03-01T09:00:00,25Z" << k0900Utc + 250;
        QTest::newRow("nanoseconds") << "2026-03-01T09:00:00.123456789Z" << k0900Utc + 123;
        QTest::newRow("local fraction") << "2026-03-01T17:00:00.042" << k0900Utc + 42;
        QTest::newRow("offset crosses the day") << "2026-03-02T01:00:00+16:00" << k0900Utc;
        QTest::newRow("leap day") << "2024-02-29T23:59:59Z" << qint64(1709251199000);
        QTest::newRow("before the epoch") << "1969-12-31T23:59:59Z" << qint64(-1000);
        QTest::newRow("early morning is the day before in utc")
            << "2026-03-02T01:00:00" << k0900Utc + 8 * kHour;
    }
    void accepted() {
        QFETCH(QString, text);
        QFETCH(qint64, epochMs);
        const auto ms = IsoTime::toEpochMs(text);
        QVERIFY2(ms.has_value(), qPrintable(text));
        QCOMPARE(*ms, epochMs);
    }

    void rejected_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("date only") << "2026-03-01";
        QTest::newRow("space for T") << "2026-03-01 09:00:00";
        QTest::newRow("lower-case t") << "2026-03-01t09:00:00";
        QTest::newRow("lower-case z") << "2026-03-01T09:00:00z";
        QTest::newRow("basic form") << "20260301T090000Z";
        QTest::newRow("one-digit month") << "2026-3-01T09:00:00";
        QTest::newRow("hour only") << "2026-03-01T09";
        QTest::newRow("no such day") << "2026-02-29T00:00:00";
        QTest::newRow("month 13") << "2026-13-01T00:00:00";
        QTest::newRow("day 0") << "2026-03-00T00:00:00";
        QTest::newRow("hour 24") << "2026-03-01T24:00:00";
        QTest::newRow("minute 60") << "2026-03-01T23:60:00";
        QTest::newRow("leap second") << "2026-03-01T23:59:60Z";
        QTest::newRow("dot without digits") << "2026-03-01T09:00:00.Z";
        QTest::newRow("fraction without seconds") << "2026-03-01T09:00.5Z";
        QTest::newRow("trailing text") << "2026-03-01T09:00:00Zjunk";
        QTest::newRow("leading blank") << " 2026-03-01T09:00:00Z";
        QTest::newRow("trailing blank") << "2026-03-01T09:00:00Z ";
        QTest::newRow("one-digit offset") << "2026-03-01T09:00:00+8";
        QTest::newRow("offset colon, no minutes") << "2026-03-01T09:00:00+08:";
        QTest::newRow("offset hour 24") << "2026-03-01T09:00:00+24:00";
        QTest::newRow("offset minute 60") << "2026-03-01T09:00:00+08:60";
        QTest::newRow("zone twice") << "2026-03-01T09:00:00Z+08:00";
        QTest::newRow("full-width digit") << QString::fromUtf8("２026-03-01T09:00:00Z");
        QTest::newRow("expanded year") << "+2026-03-01T09:00:00Z";
        QTest::newRow("year 0") << "0000-01-01T00:00:00Z";
        QTest::newRow("unix seconds") << "1772355600";
    }
    void rejected() {
        QFETCH(QString, text);
        QVERIFY2(!IsoTime::parse(text).has_value(), qPrintable(text));
        QVERIFY(!IsoTime::toEpochMs(text).has_value());
    }

    // Code that shows a time reads the written wall-clock fields back, whatever the zone.
    void keepsWrittenFields() {
        const auto local = IsoTime::parse(QStringLiteral("2026-03-01T17:05:09.5"));
        QVERIFY(local);
        QCOMPARE(local->timeSpec(), Qt::LocalTime);
        QCOMPARE(local->date(), QDate(2026, 3, 1));
        QCOMPARE(local->time(), QTime(17, 5, 9, 500));
        const auto offset = IsoTime::parse(QStringLiteral("2026-03-01T03:30:00-05:30"));
        QVERIFY(offset);
        QCOMPARE(offset->time(), QTime(3, 30));
        QCOMPARE(offset->offsetFromUtc(), -(5 * 3600 + 30 * 60));
    }
};

QTEST_GUILESS_MAIN(TestIsoTime)
#include "tst_iso_time.moc"
