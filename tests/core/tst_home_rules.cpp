/*
 * Checks the pure layout and text rules behind the home page and the stage page with Qt's
 * table-driven tests. The rules covered are the saying shown at a given moment, the current stage
 * taken from read-map keys, the grid's columns, side margin and card aspect ratio, a stage entry's
 * meta line and fallbacks, palette wraparound, and which course-index entries count as stages.
 * Each _data slot fills rows that its same-named slot fetches and compares against static
 * functions. No slot keeps state for another, so they can run in any order.
 */
#include "core/course_index.h"
#include "core/home_banner.h"
#include "core/json.h"
#include "core/stage_entry_text.h"
#include "core/stage_grid_shape.h"
#include "core/stage_palette.h"
#include "support/read_map_of.h"

#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

// The home page's rules and the grid shapes it shares with the stage page.
class TestHomeRules : public QObject {
    Q_OBJECT
private slots:
    void sayingOfTheDay_data();
    void sayingOfTheDay();
    void currentStage_data();
    void currentStage();
    void columnsAndMargins_data();
    void columnsAndMargins();
    void aspectRatio_data();
    void aspectRatio();
    void sectionAspectRatio_data();
    void sectionAspectRatio();
    void stageMeta_data();
    void stageMeta();
    void entryFallbacks();
    void palette();
    void courseIndexStages();
};

// The rows tie the saying to whole days elapsed since the first row's midnight, counted toward
// zero and then wrapped into 0..6. So 23:59 the same day is still 0, seven days on is 0 again, and
// 347 days on gives 347 mod 7 = 4. Before that midnight, one minute back still truncates to 0. A
// full day back (−1) and a day and a half back (−1.5, truncated to −1) both wrap to 6.
void TestHomeRules::sayingOfTheDay_data() {
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<int>("row");
    auto at = [](int y, int m, int d, int h = 0, int min = 0) {
        return QDateTime(QDate(y, m, d), QTime(h, min));
    };
    QTest::newRow("2026-01-01") << at(2026, 1, 1) << 0;
    QTest::newRow("2026-01-01 23:59") << at(2026, 1, 1, 23, 59) << 0;
    QTest::newRow("2026-01-02") << at(2026, 1, 2) << 1;
    QTest::newRow("2026-01-04") << at(2026, 1, 4, 8) << 3;
    QTest::newRow("2026-01-08") << at(2026, 1, 8, 9) << 0;
    QTest::newRow("2026-12-14") << at(2026, 12, 14, 10) << 4;
    QTest::newRow("less than a day before") << at(2025, 12, 31, 0, 1) << 0;
    QTest::newRow("exactly a day before") << at(2025, 12, 31) << 6;
    QTest::newRow("2025-12-30 noon") << at(2025, 12, 30, 12) << 6;
}

// The index is checked before the text, so the seven sayings listed here must match HomeBanner's
// list in the same order.
void TestHomeRules::sayingOfTheDay() {
    QFETCH(QDateTime, now);
    QFETCH(int, row);
    QCOMPARE(HomeBanner::sayingRow(now), row);
    static const QStringList sayings = {"不是与别人赛跑，是与自己里面的呼召对齐。",
                                        "根若稳，枝自然舒展。",
                                        "真正的成功，是生命的成熟。",
                                        "Lumavo，一程一里，慢慢前行。",
                                        "听见旷野的声音，才听得见呼召。",
                                        "你不是孤身上路，有一群路人同行。",
                                        "今日所需的力量，今日必不缺席。"};
    QCOMPARE(HomeBanner::sayingOfTheDay(now), sayings[row]);
}

// A match is "stage_", then ASCII digits, then a dot, and only the first match in each key counts:
// "x.stage_02.stage_08.1" gives 2. A failed spot such as "stage_5x" still lets a later "stage_6."
// in the same key count. The result is the largest number over all keys, or 0 when none match.
// Values past qint64 are skipped, while leading zeros alone do not overflow.
void TestHomeRules::currentStage_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<qint64>("stage");
    QTest::newRow("two stages") << QStringList{"stage_03.3.2", "stage_11.1.1"} << qint64(11);
    QTest::newRow("empty") << QStringList{} << qint64(0);
    QTest::newRow("stopover counts") << QStringList{"stage_07.zhu", "stage_02.2.1"} << qint64(7);
    QTest::newRow("no dot after the digits") << QStringList{"stage_09", "stage_04.4.1"} << qint64(4);
    QTest::newRow("digits too long are skipped")
        << QStringList{"stage_99999999999999999999.1.1", "stage_05.5.2"} << qint64(5);
    QTest::newRow("first match of a key") << QStringList{"x.stage_02.stage_08.1"} << qint64(2);
    QTest::newRow("a later match after a miss")
        << QStringList{"stage_5x.stage_6.", "astage_3.2"} << qint64(6);
    QTest::newRow("leading zeros") << QStringList{"stage_000000000000000000000012.1"} << qint64(12);
    QTest::newRow("no digits, full-width digits")
        << QStringList{"stage_.1", "stage_\uFF19.1", "stage_2"} << qint64(0);
}

void TestHomeRules::currentStage() {
    QFETCH(QStringList, keys);
    QFETCH(qint64, stage);
    QCOMPARE(HomeBanner::currentStageOf(readMapOf(keys)), stage);
}

// Columns change at strict thresholds: above 900 gives four, above 700 three, otherwise two. The
// margin is 220 at 1200, 70 at 900 and 901, and 12 from 740 down.
void TestHomeRules::columnsAndMargins_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("columns");
    QTest::addColumn<int>("margin");
    QTest::newRow("1200") << 1200 << 4 << 220;
    QTest::newRow("901") << 901 << 4 << 70;
    QTest::newRow("900") << 900 << 3 << 70;
    QTest::newRow("701") << 701 << 3 << 12;
    QTest::newRow("740: never below the narrow margin") << 740 << 3 << 12;
    QTest::newRow("700") << 700 << 2 << 12;
    QTest::newRow("360") << 360 << 2 << 12;
    QTest::newRow("300") << 300 << 2 << 12;
}

// One column rule for the home grid and a stage page's section grid.
void TestHomeRules::columnsAndMargins() {
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(int, margin);
    QCOMPARE(StageGridShape::gridColumns(width), columns);
    QCOMPARE(StageGridShape::sideMargin(width), margin);
}

// The ratio is card width over card height, clamped into 1.0..1.9. Height 399 gives 1.0, while
// exactly 400 leaves a row height of 0 and clamps high. At 420 wide there are two columns, so 24
// stages make 12 rows. Height 700 then gives 300/12 = 25, and 179/25 clamps to 1.9; height 9000
// gives 8600/12 ≈ 717 and clamps to 1.0. The narrow no-stage row has (300 − 24 − 32 − 6)/2 = 119
// against 130.
void TestHomeRules::aspectRatio_data() {
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height");
    QTest::addColumn<int>("stages");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("lower than 400") << 420 << 399 << 24 << 1.0;
    QTest::newRow("exactly 400") << 420 << 400 << 24 << 1.9;
    QTest::newRow("short rows clamp high") << 420 << 700 << 24 << 1.9;
    // cw = (420 - 24 - 32 - 6) / 2 = 179, ch = (2200 - 400) / 12 = 150.
    QTest::newRow("in between") << 420 << 2200 << 24 << 179.0 / 150.0;
    QTest::newRow("tall rows clamp low") << 420 << 9000 << 24 << 1.0;
    // No stage: ch = 130; cw = (1200 - 440 - 32 - 18) / 4 = 177.5.
    QTest::newRow("no stages") << 1200 << 800 << 0 << 177.5 / 130;
    QTest::newRow("no stages, narrow") << 300 << 800 << 0 << 1.0;
    QTest::newRow("no width at all") << 0 << 400 << 24 << 1.0;
}

void TestHomeRules::aspectRatio() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stages);
    QFETCH(qreal, ratio);
    // QCOMPARE compares qreal fuzzily, so quotients such as 179/150 need not match to the last
    // bit.
    QCOMPARE(StageGridShape::stageAspectRatio(width, height, stages), ratio);
}

void TestHomeRules::sectionAspectRatio_data() {
    QTest::addColumn<int>("columns");
    QTest::addColumn<qreal>("ratio");
    QTest::newRow("4") << 4 << 1.0;
    QTest::newRow("3") << 3 << 1.0;
    QTest::newRow("2") << 2 << 1.05;
}

void TestHomeRules::sectionAspectRatio() {
    QFETCH(int, columns);
    QFETCH(qreal, ratio);
    QCOMPARE(StageGridShape::sectionAspectRatio(columns), ratio);
}

// The line shows the count less one when the count reads as an integer, either a JSON integer or
// integer text with blanks trimmed. A real (even a whole one), non-numeric text, a missing value
// and an unsigned value past qint64 all fall back to 0. One and zero both give 0, yet −2 is kept,
// so only positive counts lose one. A non-empty perspective follows after " · ".
void TestHomeRules::stageMeta_data() {
    QTest::addColumn<Json>("count");
    QTest::addColumn<QString>("perspective");
    QTest::addColumn<QString>("line");
    QTest::newRow("13") << Json(13) << ""
                        << "共12里路";
    QTest::newRow("text 13") << Json("13") << ""
                             << "共12里路";
    QTest::newRow("text with blanks") << Json(" 13 ") << ""
                                      << "共12里路";
    QTest::newRow("1") << Json(1) << ""
                       << "共0里路";
    QTest::newRow("0") << Json(0) << ""
                       << "共0里路";
    QTest::newRow("negative stays") << Json(-2) << ""
                                    << "共-2里路";
    QTest::newRow("missing") << Json() << ""
                             << "共0里路";
    QTest::newRow("not a number") << Json("十三") << ""
                                  << "共0里路";
    QTest::newRow("a real is no integer") << Json(13.0) << ""
                                          << "共0里路";
    QTest::newRow("beyond int64") << Json(std::uint64_t(18446744073709551615ULL)) << ""
                                  << "共0里路";
    QTest::newRow("with perspective") << Json(6) << "离开，是为了跟随"
                                      << "共5里路 · 离开，是为了跟随";
}

void TestHomeRules::stageMeta() {
    QFETCH(Json, count);
    QFETCH(QString, perspective);
    QFETCH(QString, line);
    QCOMPARE(StageEntryText::_stageMeta(count, perspective), line);
}

// Without a usable id, the fallback is index + 1 padded to two digits (4 gives "05", 11 gives
// "12"), and a blank id counts as missing. The number takes text or an integer from "number", else
// index + 1 unpadded.
void TestHomeRules::entryFallbacks() {
    QCOMPARE(StageEntryText::stageIdOf(Json::object(), 4), QStringLiteral("05"));
    QCOMPARE(StageEntryText::stageIdOf(Json::object({{"id", "stage_07"}}), 4), QStringLiteral("stage_07"));
    QCOMPARE(StageEntryText::stageIdOf(Json::object({{"id", "  "}}), 11), QStringLiteral("12"));
    QCOMPARE(StageEntryText::stageNumberOf(Json::object(), 4), QStringLiteral("5"));
    QCOMPARE(StageEntryText::stageNumberOf(Json::object({{"number", "十"}}), 4), QStringLiteral("十"));
    QCOMPARE(StageEntryText::stageNumberOf(Json::object({{"number", 7}}), 0), QStringLiteral("7"));
}

// Stage colours cycle over 24 pairs, with negative indices wrapping from the end (−1 matches 23).
// Section colours cycle the same way over the first eight (8 matches 0, −1 matches 7).
void TestHomeRules::palette() {
    QCOMPARE(StagePalette::_getStageColors(24), StagePalette::_getStageColors(0));
    QCOMPARE(StagePalette::_getStageColors(-1), StagePalette::_getStageColors(23));
    QCOMPARE(StagePalette::_getStageColors(23).second, 0xFF8AAC66u);
    QCOMPARE(StagePalette::_getStageColors(0), (ArgbPair{0xFFF3E3CE, 0xFFE2C3A3}));
    // The stage page's sections take the first eight pairs.
    for (int k = 0; k < 8; ++k)
        QCOMPARE(StagePalette::sectionColors(k), StagePalette::_getStageColors(k));
    QCOMPARE(StagePalette::sectionColors(8), StagePalette::sectionColors(0));
    QCOMPARE(StagePalette::sectionColors(-1), StagePalette::sectionColors(7));
}

// Only object elements of the "stages" array count, so 3 and null are dropped and entry 1 is the
// "stage_02" object. A missing "stages", a "stages" that is an object, or an array root all give
// no entries.
void TestHomeRules::courseIndexStages() {
    QCOMPARE(CourseIndex::path(), QStringLiteral("assets/data/index.json"));
    const Json index = Json::parse(R"({"stages":[{"id":"stage_01"},3,null,{"id":"stage_02"}]})");
    const auto entries = CourseIndex::stageEntries(index);
    QCOMPARE(entries.size(), size_t(2));
    QCOMPARE(jsonString(*entries[1], "id").value_or(QString()), QStringLiteral("stage_02"));
    QVERIFY(CourseIndex::stageEntries(Json::object()).empty());
    QVERIFY(CourseIndex::stageEntries(Json::parse(R"({"stages":{"id":1}})")).empty());
    QVERIFY(CourseIndex::stageEntries(Json::array()).empty());
}

QTEST_GUILESS_MAIN(TestHomeRules)
#include "tst_home_rules.moc"
