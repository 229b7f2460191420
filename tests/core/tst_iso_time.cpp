/*
 * Pins down which ISO 8601 date-time texts IsoTime accepts and what instant or wall-clock fields
 * it gives back. The accepted table maps each text to milliseconds since the epoch. The rejected
 * table lists texts that both parse and toEpochMs must refuse. The remaining slots check that
 * parse and read keep the written date, time and offset instead of converting them, including a
 * local time inside a daylight-saving gap. Texts without a zone are read in the process's local
 * zone, so the expected values hold only under the +08:00 zone the constants assume.
 */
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
    // Offsets may carry a colon, omit it, or give hours alone. A fraction of any length after a
    // dot or a comma is cut to milliseconds. "z" works in either case, a single space may replace
    // "T", and a bare date means local midnight.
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
        // .9996 gives 999 ms; rounding would carry into the next second.
        QTest::newRow("fraction cut, not rounded") << "2026-03-01T09:00:00.9996Z" << k0900Utc + 999;
        QTest::newRow("one fraction digit") << "2026-03-01T09:00:00.5Z" << k0900Utc + 500;
        QTest::newRow("comma fraction") << "2026-03-01T09:00:00,25Z" << k0900Utc + 250;
        QTest::newRow("nanoseconds") << "2026-03-01T09:00:00.123456789Z" << k0900Utc + 123;
        QTest::newRow("local fraction") << "2026-03-01T17:00:00.042" << k0900Utc + 42;
        // +16:00 is accepted; offset hours are refused only from 24 on.
        QTest::newRow("offset crosses the day") << "2026-03-02T01:00:00+16:00" << k0900Utc;
        QTest::newRow("leap day") << "2024-02-29T23:59:59Z" << qint64(1709251199000);
        QTest::newRow("before the epoch") << "1969-12-31T23:59:59Z" << qint64(-1000);
        // Local 01:00 on the next day is 17:00 UTC on the first, eight hours past the constant.
        QTest::newRow("early morning is the day before in utc")
            << "2026-03-02T01:00:00" << k0900Utc + 8 * kHour;
        // Forms the read history, the stores and the live classes may write besides the strictest one.
        QTest::newRow("date only is local midnight") << "2026-03-01" << k0900Utc - 17 * kHour;
        // Without a zone the space form is local too: 09:00 at +08:00 is 01:00 UTC, eight hours
        // before the constant.
        QTest::newRow("space for T") << "2026-03-01 09:00:00" << k0900Utc - 8 * kHour;
        QTest::newRow("space, no seconds, utc") << "2026-03-01 09:00Z" << k0900Utc;
        QTest::newRow("space with offset") << "2026-03-01 17:00:00.5+08:00" << k0900Utc + 500;
        QTest::newRow("lower-case z") << "2026-03-01T09:00:00z" << k0900Utc;
        QTest::newRow("long fraction") << "2026-03-01T09:00:00.99999999999999999999Z" << k0900Utc + 999;
        QTest::newRow("date only, leap day") << "2024-02-29" << qint64(1709136000000);
    }
    void accepted() {
        QFETCH(QString, text);
        QFETCH(qint64, epochMs);
        const auto ms = IsoTime::toEpochMs(text);
        QVERIFY2(ms.has_value(), qPrintable(text));
        QCOMPARE(*ms, epochMs);
    }

    // The match covers the whole text in extended form. That means no surrounding blanks,
    // two-digit fields, a real calendar day, hours below 24, no leap second, and a fraction only
    // after seconds and with at least one digit. Offsets need two-digit hours and, after a colon,
    // minutes. Only one zone is allowed, digits must be ASCII, year 0 is refused, and date and
    // time are split by exactly one space or "T".
    void rejected_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("lower-case t") << "2026-03-01t09:00:00";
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
        QTest::newRow("date with zone") << "2026-03-01Z";
        QTest::newRow("date and T") << "2026-03-01T";
        QTest::newRow("date and blank") << "2026-03-01 ";
        QTest::newRow("two blanks") << "2026-03-01  09:00:00";
        QTest::newRow("blank before zone") << "2026-03-01T09:00:00 Z";
        QTest::newRow("date only, no such day") << "2026-02-29";
        QTest::newRow("tab for T") << "2026-03-01\t09:00:00";
    }
    void rejected() {
        QFETCH(QString, text);
        // Checks that parse and toEpochMs agree on every refusal.
        QVERIFY2(!IsoTime::parse(text).has_value(), qPrintable(text));
        QVERIFY(!IsoTime::toEpochMs(text).has_value());
    }

    // Code that shows a time reads the written wall-clock fields back, whatever the zone.
    void keepsWrittenFields() {
        // A text without a zone comes back as Qt::LocalTime with the fields as written,
        // milliseconds included.
        const auto local = IsoTime::parse(QStringLiteral("2026-03-01T17:05:09.5"));
        QVERIFY(local);
        QCOMPARE(local->timeSpec(), Qt::LocalTime);
        QCOMPARE(local->date(), QDate(2026, 3, 1));
        QCOMPARE(local->time(), QTime(17, 5, 9, 500));
        // The offset stays attached instead of being converted: the time remains 03:30 and
        // offsetFromUtc is −(5·3600 + 30·60) = −19800 seconds.
        const auto offset = IsoTime::parse(QStringLiteral("2026-03-01T03:30:00-05:30"));
        QVERIFY(offset);
        QCOMPARE(offset->time(), QTime(3, 30));
        QCOMPARE(offset->offsetFromUtc(), -(5 * 3600 + 30 * 60));
    }

    // read gives the fields as written plus an optional offset, which is empty without a zone and
    // 0 for "z". The last row shows a local time that never occurred still comes back unchanged.
    void readGivesWrittenFields_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<int>("offset"); // -1: none
        QTest::newRow("local") << "2026-03-01T17:05:09.5" << QDate(2026, 3, 1) << QTime(17, 5, 9, 500) << -1;
        QTest::newRow("date alone") << "2026-03-01" << QDate(2026, 3, 1) << QTime(0, 0) << -1;
        QTest::newRow("z") << "2026-03-01 23:59z" << QDate(2026, 3, 1) << QTime(23, 59) << 0;
        QTest::newRow("offset") << "2026-03-01T03:30:00-05:30" << QDate(2026, 3, 1) << QTime(3, 30) << -19800;
        // Asia/Shanghai put its clocks forward from 02:00 to 03:00 on 1986-05-04: this time never showed.
        QTest::newRow("in a daylight-saving gap")
            << "1986-05-04T02:30:00.000" << QDate(1986, 5, 4) << QTime(2, 30) << -1;
    }
    void readGivesWrittenFields() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        QFETCH(QTime, time);
        QFETCH(int, offset);
        const auto f = IsoTime::read(text);
        QVERIFY(f);
        QCOMPARE(f->date, date);
        QCOMPARE(f->time, time);
        QCOMPARE(f->offsetSeconds, offset == -1 ? std::nullopt : std::optional<int>(offset));
    }

    // A skipped local time still reads: as the instant it would be without the jump (02:30 at +08:00).
    void localTimeInGapStillParses() {
        const auto ms = IsoTime::toEpochMs(QStringLiteral("1986-05-04T02:30:00"));
        QVERIFY(ms);
        QCOMPARE(*ms, QDateTime(QDate(1986, 5, 3), QTime(18, 30), Qt::UTC).toMSecsSinceEpoch());
        const auto at = IsoTime::parse(QStringLiteral("1986-05-04T02:30:00"));
        // parse also yields a valid QDateTime for the skipped time rather than an invalid one.
        QVERIFY(at && at->isValid());
        // Either side of the gap reads as usual.
        QCOMPARE(*IsoTime::toEpochMs(QStringLiteral("1986-05-04T01:59:59")),
                 QDateTime(QDate(1986, 5, 3), QTime(17, 59, 59), Qt::UTC).toMSecsSinceEpoch());
        QCOMPARE(*IsoTime::toEpochMs(QStringLiteral("1986-05-04T03:00:00")),
                 QDateTime(QDate(1986, 5, 3), QTime(18, 0), Qt::UTC).toMSecsSinceEpoch());
    }
};

QTEST_GUILESS_MAIN(TestIsoTime)
#include "tst_iso_time.moc"
