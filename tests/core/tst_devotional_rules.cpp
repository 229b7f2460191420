/*
 * Tests the day-based rules. It covers the day string, the Sunday check, the rotation pointer that
 * steps at most once per calendar day, cutting text to a length with an ellipsis, lamp entries
 * read from JSON, and the starting point of the devotional note index. Each rotation row is one
 * call to advance with the previous request's stored day and pointer. The test builds the stored
 * day from the previous time with dayString and passes the current time's local date, so zone rows
 * check which calendar date a local time falls on.
 */
#include "core/devotional_note_index.h"
#include "core/devotional_rotation.h"
#include "core/json.h"
#include "core/lamp_entry.h"
#include "core/text_cut.h"

#include <QTest>
#include <QTimeZone>
#include <qfloat16.h> // QCOMPARE on JSON values looks at every conversion, qfloat16 among them

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// Builds a wall-clock time in a named IANA zone, so date() gives that zone's local date.
QDateTime inZone(const char* zone, QDate date, QTime time) {
    return QDateTime(date, time, QTimeZone(zone));
}

} // namespace

class TestDevotionalRules : public QObject {
    Q_OBJECT

private slots:
    void dayString_data() {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("day");
        // Month and day are written without zero padding.
        QTest::newRow("single digits") << QDate(2026, 1, 5) << u"2026-1-5"_s;
        QTest::newRow("two digits") << QDate(2026, 12, 14) << u"2026-12-14"_s;
        QTest::newRow("month end") << QDate(2026, 2, 28) << u"2026-2-28"_s;
        QTest::newRow("leap day") << QDate(2028, 2, 29) << u"2028-2-29"_s;
    }
    void dayString() {
        QFETCH(QDate, date);
        QFETCH(QString, day);
        QCOMPARE(DevotionalRotation::dayString(date), day);
    }

    void sundays() {
        QVERIFY(DevotionalRotation::isSunday(QDate(2026, 3, 1)));
        QVERIFY(!DevotionalRotation::isSunday(QDate(2026, 3, 2)));
        QVERIFY(!DevotionalRotation::isSunday(QDate(2026, 2, 28)));
    }

    // One request after another, each with the day and pointer the one before stored.
    void rotation_data() {
        QTest::addColumn<QDateTime>("previous"); // invalid: nothing stored yet
        QTest::addColumn<qint64>("storedPointer");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("moved");

        const QDateTime none;
        const auto sh = [](QDate d, QTime t = QTime(9, 0)) { return inZone("Asia/Shanghai", d, t); };
        // An empty stored day counts as a new day: pointer 0 steps to 1.
        QTest::newRow("first request ever") << none << qint64(0) << sh(QDate(2026, 3, 2)) << 92 << 1 << true;
        QTest::newRow("same day again") << sh(QDate(2026, 3, 2), QTime(0, 1)) << qint64(1)
                                        << sh(QDate(2026, 3, 2), QTime(23, 59)) << 92 << 1 << false;
        QTest::newRow("next day") << sh(QDate(2026, 3, 2)) << qint64(1) << sh(QDate(2026, 3, 3)) << 92 << 2
                                  << true;
        // However many days passed, the pointer steps once: 4 becomes 5.
        QTest::newRow("three days skipped: one step")
            << sh(QDate(2026, 3, 2)) << qint64(4) << sh(QDate(2026, 3, 6)) << 92 << 5 << true;
        QTest::newRow("month end") << sh(QDate(2026, 1, 31)) << qint64(7) << sh(QDate(2026, 2, 1)) << 92 << 8
                                   << true;
        // (91 + 1) mod 92 = 0.
        QTest::newRow("year end") << sh(QDate(2026, 12, 31)) << qint64(91) << sh(QDate(2027, 1, 1)) << 92 << 0
                                  << true;
        // (6 + 1) mod 7 = 0.
        QTest::newRow("sunday pool wraps")
            << sh(QDate(2026, 3, 1)) << qint64(6) << sh(QDate(2026, 3, 8)) << 7 << 0 << true;
        QTest::newRow("pool of one") << sh(QDate(2026, 3, 2)) << qint64(0) << sh(QDate(2026, 3, 3)) << 1 << 0
                                     << true;
        // On the same day a pointer beyond the pool is only clamped for the index, 50 giving 9.
        // The stored pointer stays 50.
        QTest::newRow("pointer past the end, same day: the last")
            << sh(QDate(2026, 3, 2)) << qint64(50) << sh(QDate(2026, 3, 2)) << 10 << 9 << false;
        // On a new day the step wraps instead: (50 + 1) mod 10 = 1.
        QTest::newRow("pointer past the end, next day")
            << sh(QDate(2026, 3, 2)) << qint64(50) << sh(QDate(2026, 3, 3)) << 10 << 1 << true;
        // On the same day a negative pointer clamps to the first index.
        QTest::newRow("negative, same day: the first")
            << sh(QDate(2026, 3, 2)) << qint64(-3) << sh(QDate(2026, 3, 2)) << 10 << 0 << false;
        // On a new day the wrap is floored: -3 + 1 = -2, and -2 mod 10 = 8.
        QTest::newRow("negative, next day")
            << sh(QDate(2026, 3, 2)) << qint64(-3) << sh(QDate(2026, 3, 3)) << 10 << 8 << true;
        // Adding 1 to the largest qint64 would overflow. The expected 8 is (max mod 10 = 7) + 1,
        // so the step is computed without overflowing.
        QTest::newRow("huge, next day") << sh(QDate(2026, 3, 2)) << std::numeric_limits<qint64>::max()
                                        << sh(QDate(2026, 3, 3)) << 10 << 8 << true;
        // The smallest qint64 mod 10, floored, is 2, and 2 + 1 gives 3.
        QTest::newRow("most negative, next day")
            << sh(QDate(2026, 3, 2)) << std::numeric_limits<qint64>::min() << sh(QDate(2026, 3, 3)) << 10 << 3
            << true;
        // Shanghai's day turns at its own midnight, not at 08:00 when UTC's does.
        QTest::newRow("before 08:00 is still the local day")
            << sh(QDate(2026, 3, 2), QTime(23, 0)) << qint64(1) << sh(QDate(2026, 3, 3), QTime(7, 30)) << 92
            << 2 << true;
        // UTC 23:00 is Shanghai 07:00 on the following local day, the same day as the stored
        // 00:30, so there is no step.
        QTest::newRow("UTC time of the same local day")
            << sh(QDate(2026, 3, 3), QTime(0, 30)) << qint64(2)
            << QDateTime(QDate(2026, 3, 2), QTime(23, 0), QTimeZone::utc())
                   .toTimeZone(QTimeZone("Asia/Shanghai"))
            << 92 << 2 << false;
        // New York moves its clocks on 8 March 2026 (02:00 to 03:00) and back on 1 November.
        const auto ny = [](QDate d, QTime t) { return inZone("America/New_York", d, t); };
        // Both times share one local date, even though an hour of clock time does not exist
        // between them.
        QTest::newRow("DST start: both sides of the jump are one day")
            << ny(QDate(2026, 3, 8), QTime(1, 30)) << qint64(3) << ny(QDate(2026, 3, 8), QTime(3, 30)) << 92
            << 3 << false;
        QTest::newRow("DST start: day before to day of")
            << ny(QDate(2026, 3, 7), QTime(23, 30)) << qint64(3) << ny(QDate(2026, 3, 8), QTime(0, 30)) << 92
            << 4 << true;
        QTest::newRow("DST end: the repeated hour is one day")
            << ny(QDate(2026, 11, 1), QTime(0, 30)) << qint64(5) << ny(QDate(2026, 11, 1), QTime(23, 30))
            << 92 << 5 << false;
        QTest::newRow("DST end: next day") << ny(QDate(2026, 11, 1), QTime(23, 30)) << qint64(5)
                                           << ny(QDate(2026, 11, 2), QTime(0, 10)) << 92 << 6 << true;
    }
    // When the pointer moved it is stored as the new index. Otherwise it is returned untouched,
    // even when the index was clamped.
    void rotation() {
        QFETCH(QDateTime, previous);
        QFETCH(qint64, storedPointer);
        QFETCH(QDateTime, now);
        QFETCH(int, count);
        QFETCH(int, index);
        QFETCH(bool, moved);
        const QString storedDay =
            previous.isValid() ? DevotionalRotation::dayString(previous.date()) : QString();
        const DevotionalRotation::Step step =
            DevotionalRotation::advance(storedDay, storedPointer, count, now.date());
        QCOMPARE(step.index, index);
        QCOMPARE(step.moved, moved);
        QCOMPARE(step.day, DevotionalRotation::dayString(now.date()));
        if (moved)
            QCOMPARE(step.pointer, qint64(index));
        else
            QCOMPARE(step.pointer, storedPointer);
    }

    // An empty pool gives index 0 and no step, whatever the stored pointer and day.
    void rotationOfAnEmptyPool() {
        const auto step = DevotionalRotation::advance(u""_s, 4, 0, QDate(2026, 3, 2));
        QCOMPARE(step.index, 0);
        QVERIFY(!step.moved);
    }

    void cut_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("shown");
        // Limits count UTF-16 units. A text of exactly the limit is kept whole, and a longer one
        // is cut to the limit with "…" added.
        const QString a80 = QString(80, u'经');
        QTest::newRow("80 whole") << a80 << 80 << a80;
        QTest::newRow("81 cut") << a80 + u'文' << 80 << a80 + u"…"_s;
        QTest::newRow("61 cut at 60") << QString(61, u'心') << 60 << QString(60, u'心') + u"…"_s;
        QTest::newRow("60 whole") << QString(60, u'心') << 60 << QString(60, u'心');
        // An emoji across the 80th unit is left out whole rather than split.
        const QString pairAt = QString(79, u'经') + u"😀"_s + u"后"_s;
        // Units 80 and 81 hold the emoji's two halves. Cutting at 80 would split it, so the emoji
        // is dropped and 79 units remain.
        QTest::newRow("pair across the cut") << pairAt << 80 << QString(79, u'经') + u"…"_s;
        const QString pairBefore = QString(78, u'经') + u"😀"_s + u"后"_s;
        // 78 units plus the emoji's two make exactly 80, so the emoji fits.
        QTest::newRow("pair inside the cut") << pairBefore << 80 << QString(78, u'经') + u"😀…"_s;
        // The first emoji holds units 60 and 61, so it is dropped along with the second.
        QTest::newRow("pair across 60") << QString(59, u'心') + u"🙏🙏"_s << 60 << QString(59, u'心') + u"…"_s;
        QTest::newRow("empty") << QString() << 80 << QString();
    }
    void cut() {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(QString, shown);
        QCOMPARE(TextCut::withEllipsis(text, limit), shown);
    }

    void lampFromJson() {
        // Unknown members and a null text member are accepted. The null text member reads as
        // empty.
        const Json ok = Json::parse(R"({"stage":"stage_03","section":"3.2","blockIndex":2,"ref":"诗篇 23:1",
            "text":"耶和华是我的牧者","ziyuan":null,"extra":[1]})");
        const auto lamp = LampEntry::fromJson(ok);
        QVERIFY(lamp);
        QCOMPARE(lamp->stage, u"stage_03"_s);
        QCOMPARE(lamp->ref, u"诗篇 23:1"_s);
        QVERIFY(lamp->ziyuan.isEmpty());
        QVERIFY(lamp->intro.isEmpty());
        // A non-string reference refuses the whole entry.
        QVERIFY(!LampEntry::fromJson(Json::parse(R"({"ref":3})")));
        // A block index given as a string refuses the entry, while a null one does not.
        QVERIFY(!LampEntry::fromJson(Json::parse(R"({"ref":"x","blockIndex":"2"})")));
        // A null block index counts as absent, as null does for the text members.
        const auto nullIndex = LampEntry::fromJson(Json::parse(R"({"ref":"x","blockIndex":null})"));
        QVERIFY(nullIndex);
        QCOMPARE(nullIndex->ref, u"x"_s);
        // Only a JSON object can be a lamp.
        QVERIFY(!LampEntry::fromJson(Json::parse(R"(["ref"])")));
    }

    // The lamp's number in its section's 💡 block; 1 where the index gives none that can name a block.
    void lampBlockIndex_data() {
        QTest::addColumn<QString>("member"); // the "blockIndex" member's JSON, empty for none
        QTest::addColumn<int>("number");
        QTest::newRow("absent") << QString() << 1;
        QTest::newRow("null") << u"null"_s << 1;
        QTest::newRow("second") << u"2"_s << 2;
        QTest::newRow("whole real") << u"3.0"_s << 3;
        QTest::newRow("fraction") << u"2.5"_s << 1;
        QTest::newRow("zero") << u"0"_s << 1;
        QTest::newRow("negative") << u"-2"_s << 1;
        // 2^32 + 2 would read as 2 if truncated to 32 bits. Getting 1 shows the value is
        // range-checked.
        QTest::newRow("beyond int") << u"4294967298"_s << 1;
        QTest::newRow("beyond int64") << u"18446744073709551615"_s << 1;
        QTest::newRow("huge real") << u"1e300"_s << 1;
    }
    void lampBlockIndex() {
        QFETCH(QString, member);
        QFETCH(int, number);
        // An entry with only a reference is always valid, so the test sees only the block index
        // rule.
        Json obj = {{"ref", "x"}};
        if (!member.isEmpty())
            obj["blockIndex"] = Json::parse(member.toStdString());
        const auto lamp = LampEntry::fromJson(obj);
        QVERIFY(lamp);
        QCOMPARE(lamp->blockIndex, number);
    }

    void rawContent_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("raw");
        // The raw content opens with a 📖 line, then the reference and verse text, then bracketed
        // labelled parts. Missing parts leave no line.
        QTest::newRow("reference, verse and application only")
            << uR"({"ref":"创世记 12:1","text":"你要离开本地","luodi":"放手"})"_s
            << u"📖\n创世记 12:1\n你要离开本地\n【落地】放手"_s;
        // The labelled parts come in a fixed order whatever the JSON order. The interpretation is
        // unlabelled, and intro is left out once a verse is present.
        QTest::newRow("every part in order")
            << uR"({"ref":"R","text":"T","ziyuan":"Z","chujing":"C","luodi":"L","interp":"I","intro":"N"})"_s
            << u"📖\nR\nT\n【字源】Z\n【处境】C\n【落地】L\nI"_s;
        // With neither reference nor text the intro stands alone, and the labelled parts are
        // dropped.
        QTest::newRow("intro alone") << uR"({"intro":"1.1 离开本地","luodi":"L"})"_s << u"1.1 离开本地"_s;
        QTest::newRow("intro with a verse") << uR"({"intro":"N","text":"T"})"_s << u"📖\nT"_s;
        // An empty entry still gives the 📖 line.
        QTest::newRow("nothing") << u"{}"_s << u"📖"_s;
    }
    void rawContent() {
        QFETCH(QString, json);
        QFETCH(QString, raw);
        const auto lamp = LampEntry::fromJson(Json::parse(json.toStdString()));
        QVERIFY(lamp);
        QCOMPARE(lamp->rawContent(), raw);
        // An entry is intro-only exactly when its raw content lacks the opening 📖.
        QCOMPARE(lamp->isIntroOnly(), !raw.startsWith(u"📖"_s));
    }

    // base picks the starting note index from the stored index text. Absent or blank text gives an
    // empty object, and a stored object is kept as it is. Only damaged text calls the key lister,
    // dating every listed note at now.
    void noteIndexBase() {
        int asked = 0;
        // Counts calls, so the test can prove the key list is fetched only when needed.
        const auto keys = [&asked] {
            ++asked;
            return QStringList{u"devotional_note_a::1"_s, u"devotional_note_b::2"_s};
        };
        const QString now = u"2026-03-01T09:00:00.000"_s;
        QCOMPARE(DevotionalNoteIndex::base(std::nullopt, keys, now), Json::object());
        QCOMPARE(DevotionalNoteIndex::base(u"  "_s, keys, now), Json::object());
        const Json kept =
            DevotionalNoteIndex::base(uR"({"devotional_note_a::1":"2025-01-01T00:00:00"})"_s, keys, now);
        QCOMPARE(kept, Json::parse(R"({"devotional_note_a::1":"2025-01-01T00:00:00"})"));
        // None of the first three calls listed the notes.
        QCOMPARE(asked, 0);
        // A damaged index (not JSON, or JSON but no object) keeps every written note, dated now.
        const Json want = Json::parse(
            R"({"devotional_note_a::1":"2026-03-01T09:00:00.000","devotional_note_b::2":"2026-03-01T09:00:00.000"})");
        QCOMPARE(DevotionalNoteIndex::base(u"{broken"_s, keys, now), want);
        QCOMPARE(DevotionalNoteIndex::base(u"[1,2]"_s, keys, now), want);
        // Each damaged index listed the notes once.
        QCOMPARE(asked, 2);
    }
};

QTEST_GUILESS_MAIN(TestDevotionalRules)
#include "tst_devotional_rules.moc"
