/*
 * Tests UsageTracker, which stores the days the app was opened as a JSON array of zero-padded day
 * strings under storeKey() and counts a streak of consecutive days ending today or yesterday.
 * Cases seed the stored text with listText, set the platform clock, run recordOpen, streakDays or
 * _read through runTask, and compare counts or the exact stored text. Calendar days follow the
 * clock's own time zone, shown with Berlin times around daylight-saving changes. Store failures
 * must neither throw out of the tracker nor lose stored days.
 */
#include "core/json.h"
#include "platform/preferences_store.h"
#include "services/usage_tracker.h"
#include "support/test_platform.h"

#include <QTest>
#include <QTimeZone>
#include <qcoro/qcorotask.h>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// Compact JSON array text in the form the tracker writes, so stored text can be compared as a
// string.
QString listText(const QStringList& days) {
    Json a = Json::array();
    for (const QString& d : days)
        a.push_back(toStd(d));
    return QString::fromUtf8(dumpCompact(a));
}

// No zone is given, so the time is in the system's local zone; the default hour of 9 keeps it well
// inside the day.
QDateTime shanghai(int y, int m, int d, int h = 9) {
    return QDateTime(QDate(y, m, d), QTime(h, 0));
}

// A fixed zone, so daylight-saving changes apply whatever the machine's zone.
QDateTime berlin(int y, int m, int d, int h, int min) {
    return QDateTime(QDate(y, m, d), QTime(h, min), QTimeZone("Europe/Berlin"));
}

QString stored(TestPlatform& p) {
    return p.prefs().getString(UsageTracker::storeKey()).value_or("<none>");
}

} // namespace

class TestUsageTracker : public QObject {
    Q_OBJECT
private slots:
    void dayStringIsZeroPadded() {
        QCOMPARE(UsageTracker::_fmt(QDate(2025, 3, 7)), QString("2025-03-07"));
        // Years below 1000 are padded to four digits.
        QCOMPARE(UsageTracker::_fmt(QDate(987, 12, 31)), QString("0987-12-31"));
    }

    void streak_data() {
        QTest::addColumn<QStringList>("days");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("expected");
        const QDateTime mar7 = shanghai(2025, 3, 7);
        QTest::newRow("three days to today")
            << QStringList{"2025-03-05", "2025-03-06", "2025-03-07"} << mar7 << 3;
        // A streak may end yesterday and still count, here 2.
        QTest::newRow("ends yesterday") << QStringList{"2025-03-05", "2025-03-06"} << mar7 << 2;
        // A last day two days back breaks the streak, giving 0.
        QTest::newRow("ended two days ago") << QStringList{"2025-03-05"} << mar7 << 0;
        QTest::newRow("nothing stored") << QStringList{} << mar7 << 0;
        QTest::newRow("today alone") << QStringList{"2025-03-07"} << mar7 << 1;
        // Counting back from today stops at the missing day, so the two older days are ignored: 2.
        QTest::newRow("gap stops the count")
            << QStringList{"2025-03-03", "2025-03-04", "2025-03-06", "2025-03-07"} << mar7 << 2;
        QTest::newRow("late evening") << QStringList{"2025-03-06", "2025-03-07"}
                                      << QDateTime(QDate(2025, 3, 7), QTime(23, 59, 59)) << 2;
        QTest::newRow("over the new year")
            << QStringList{"2024-12-30", "2024-12-31", "2025-01-01"} << shanghai(2025, 1, 1) << 3;
        QTest::newRow("over a leap day")
            << QStringList{"2024-02-28", "2024-02-29", "2024-03-01"} << shanghai(2024, 3, 1) << 3;
        // The night of 29 March 2026 is an hour short in Berlin: 24 hours before midnight is still the 28th.
        QTest::newRow("spring change, to today")
            << QStringList{"2026-03-28", "2026-03-29", "2026-03-30"} << berlin(2026, 3, 30, 0, 30) << 3;
        // The tracker steps back by calendar days, not 24-hour spans, so the short night still
        // links both days.
        QTest::newRow("spring change, from yesterday")
            << QStringList{"2026-03-28", "2026-03-29"} << berlin(2026, 3, 30, 0, 30) << 2;
        // At 23:30 on the 23-hour day, yesterday is still the previous calendar date.
        QTest::newRow("spring change, on the short day")
            << QStringList{"2026-03-27", "2026-03-28", "2026-03-29"} << berlin(2026, 3, 29, 23, 30) << 3;
        QTest::newRow("autumn change")
            << QStringList{"2026-10-24", "2026-10-25", "2026-10-26"} << berlin(2026, 10, 26, 0, 10) << 3;
        // Yesterday is taken in Berlin's calendar, so the single stored day counts as 1.
        QTest::newRow("day of Berlin, not of Shanghai")
            << QStringList{"2026-03-28"} << berlin(2026, 3, 29, 22, 0) << 1;
    }
    void streak() {
        QFETCH(QStringList, days);
        QFETCH(QDateTime, now);
        QFETCH(int, expected);
        TestPlatform p;
        // Set before any tracker call, since each call reads today from the clock.
        p.clock.setNow(now);
        // An empty list leaves the key unset to cover the no-key case.
        if (!days.isEmpty())
            p.prefs().setString(UsageTracker::storeKey(), listText(days));
        QCOMPARE(runTask(UsageTracker::streakDays()), expected);
    }

    void unreadableDaysGiveNoStreak_data() {
        QTest::addColumn<QString>("text");
        // None of these texts is a JSON array, so the streak is 0 and _read returns an empty set.
        QTest::newRow("empty") << "";
        QTest::newRow("not JSON") << "2026-03-01";
        QTest::newRow("an object") << "{\"2026-03-01\":true}";
        QTest::newRow("a string") << "\"2026-03-01\"";
    }
    void unreadableDaysGiveNoStreak() {
        QFETCH(QString, text);
        TestPlatform p;
        p.prefs().setString(UsageTracker::storeKey(), text);
        QCOMPARE(runTask(UsageTracker::streakDays()), 0);
        QVERIFY(runTask(UsageTracker::_read()).isEmpty());
    }

    // A read failure gives a streak of 0 instead of an exception.
    void failingStoreGivesNoStreak() {
        TestPlatform p;
        p.prefs().setString(UsageTracker::storeKey(), listText({"2026-03-01"}));
        p.memoryPrefs()->failReads = true;
        QCOMPARE(runTask(UsageTracker::streakDays()), 0);
    }

    void readTurnsElementsIntoText() {
        TestPlatform p;
        // A number element becomes its digits as text, and the duplicate day collapses in the set.
        p.prefs().setString(UsageTracker::storeKey(), "[\"2026-03-01\",20260302,\"2026-03-01\"]");
        QCOMPARE(runTask(UsageTracker::_read()), (QSet<QString>{"2026-03-01", "20260302"}));
    }

    void recordOpen_data() {
        QTest::addColumn<QString>("before"); // "<none>" for no key
        QTest::addColumn<QString>("after");
        QTest::newRow("first day") << "<none>" << listText({"2026-03-01"});
        // The written list is sorted as text with today added.
        QTest::newRow("added in order")
            << listText({"2026-02-28", "2026-02-27"}) << listText({"2026-02-27", "2026-02-28", "2026-03-01"});
        // Ordering is textual, so a day sorting after today stays after it.
        QTest::newRow("older than today but later in text order")
            << listText({"2026-12-01"}) << listText({"2026-03-01", "2026-12-01"});
        // With today present the text is left exactly as it was, unsorted.
        QTest::newRow("today already there")
            << listText({"2026-03-01", "2026-02-01"}) << listText({"2026-03-01", "2026-02-01"});
        // From the cut-off text, both days are kept, even the last one with its closing quote
        // missing.
        QTest::newRow("cut-off list keeps its days")
            << "[\"2026-02-27\",\"2026-02-28" << listText({"2026-02-27", "2026-02-28", "2026-03-01"});
        // An object yields no days, so only today is written.
        QTest::newRow("not a list") << "{}" << listText({"2026-03-01"});
    }
    void recordOpen() {
        QFETCH(QString, before);
        QFETCH(QString, after);
        TestPlatform p;
        if (before != "<none>")
            p.prefs().setString(UsageTracker::storeKey(), before);
        runTask(UsageTracker::recordOpen());
        QCOMPARE(stored(p), after);
    }

    // No write is counted when today is already stored.
    void recordOpenWritesNothingWhenTodayIsThere() {
        TestPlatform p;
        p.prefs().setString(UsageTracker::storeKey(), listText({"2026-03-01"}));
        const int writes = p.memoryPrefs()->writes;
        runTask(UsageTracker::recordOpen());
        QCOMPARE(p.memoryPrefs()->writes, writes);
    }

    // 730 stored days ending yesterday plus today make 731; the oldest is dropped to keep 730, and
    // all of them are consecutive, so the streak is 730.
    void recordOpenKeepsTheNewest730Days() {
        TestPlatform p;
        QStringList days;
        const QDate today(2026, 3, 1);
        // i runs from 730 down to 1, so the list is oldest first and ends yesterday.
        for (int i = 730; i >= 1; --i)
            days << UsageTracker::_fmt(today.addDays(-i));
        p.prefs().setString(UsageTracker::storeKey(), listText(days));

        runTask(UsageTracker::recordOpen());

        QStringList expected = days.mid(1);
        expected << "2026-03-01";
        QCOMPARE(stored(p), listText(expected));
        QCOMPARE(runTask(UsageTracker::streakDays()), 730);
    }

    // Neither a failed read nor a failed write may replace the stored days, and no exception
    // escapes recordOpen.
    void recordOpenNeverLosesDaysToAFailingStore() {
        TestPlatform p;
        const QString days = listText({"2026-02-27", "2026-02-28"});
        p.prefs().setString(UsageTracker::storeKey(), days);

        p.memoryPrefs()->failReads = true;
        runTask(UsageTracker::recordOpen());
        p.memoryPrefs()->failReads = false;
        QCOMPARE(stored(p), days);

        p.memoryPrefs()->failWrites = true;
        runTask(UsageTracker::recordOpen());
        p.memoryPrefs()->failWrites = false;
        QCOMPARE(stored(p), days);
    }

    void recordOpenUsesTheClocksOwnDay() {
        TestPlatform p;
        // 23:30 in Berlin is already the next morning in Shanghai.
        p.clock.setNow(berlin(2026, 3, 29, 23, 30));
        runTask(UsageTracker::recordOpen());
        QCOMPARE(stored(p), listText({"2026-03-29"}));
    }
};

// Runs the slots under a QCoreApplication without GUI support.
QTEST_GUILESS_MAIN(TestUsageTracker)
#include "tst_usage_tracker.moc"
