/*
 * Checks the reading rules behind the reader. ReadingProgress turns each scroll update (offset,
 * scroll maximum, time in ms, and whether the user caused it) into a progress fraction, an
 * at-the-end flag and, for fast user scrolling, a reminder level counted up to three.
 * ReadMarkRules chooses the mark button's face and words from whether the section was ever read
 * and whether the end was reached. It also extracts the short section number from an id and
 * decides from a parsed stage file whether a section is the last one. Each test builds a fresh
 * ReadingProgress, so no state carries between rows. The table-driven rows pin exact thresholds
 * with boundary pairs.
 */
#include "core/json.h"
#include "core/read_mark_rules.h"
#include "core/reading_progress.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// One scroll update of a sequence: at `at` ms, offset `px` of a page scrolling up to `max`.
struct Step {
    // This is the update time in epoch milliseconds.
    qint64 at;
    double px;
    // The default maximum is large enough that the swipes in the tables never reach the end of the
    // page.
    double max = 10000;
    // A false value marks the app's own scrolling, such as a jump to a block.
    bool byUser = true;
};

// The reminder levels the sequence shows, in order (0 entries left out).
QList<int> levelsShown(ReadingProgress& p, const QList<Step>& steps) {
    QList<int> levels;
    // Only updates whose result has a nonzero reminderLevel are collected, so the list holds just
    // the reminders shown, in order.
    for (const Step& s : steps)
        if (int l = p.scrolled(s.px, s.max, s.at, s.byUser).reminderLevel)
            levels << l;
    return levels;
}

constexpr qint64 T0 = 1'772'326'800'000; // 2026-03-01 09:00 Shanghai, in epoch ms

} // namespace

// The declaration is needed so QList<Step> can be used as a QTest data column.
Q_DECLARE_METATYPE(QList<Step>)

class TestReadingProgress : public QObject {
    Q_OBJECT
private slots:
    void startsAtTheEnd() {
        ReadingProgress p;
        QCOMPARE(p.progress(), 0.0);
        QVERIFY(p.reachedEnd()); // a page too short to scroll offers the mark at once
        QCOMPARE(p.remindersShown(), 0);
    }

    // The rows pin the rules. Progress is px/max clamped to 0..1, so 1040 gives 1.0 and -20 gives
    // 0.0. The end counts as reached from 32 px before the maximum: with a maximum of 1000, 968
    // reaches it and 967 does not. With a maximum of 20 the end is reached even at offset 0.
    void progressAndEnd_data() {
        QTest::addColumn<double>("px");
        QTest::addColumn<double>("max");
        QTest::addColumn<double>("progress");
        QTest::addColumn<bool>("atEnd");
        QTest::newRow("top of a long page") << 0.0 << 1000.0 << 0.0 << false;
        QTest::newRow("half way") << 500.0 << 1000.0 << 0.5 << false;
        QTest::newRow("33 px short of the end") << 967.0 << 1000.0 << 0.967 << false;
        QTest::newRow("32 px short of the end") << 968.0 << 1000.0 << 0.968 << true;
        QTest::newRow("at the end") << 1000.0 << 1000.0 << 1.0 << true;
        QTest::newRow("overscrolled past the end") << 1040.0 << 1000.0 << 1.0 << true;
        QTest::newRow("above the top") << -20.0 << 1000.0 << 0.0 << false;
        QTest::newRow("page shorter than the slack") << 0.0 << 20.0 << 0.0 << true;
    }
    void progressAndEnd() {
        QFETCH(double, px);
        QFETCH(double, max);
        QFETCH(double, progress);
        QFETCH(bool, atEnd);
        ReadingProgress p;
        p.scrolled(px, max, T0);
        QCOMPARE(p.progress(), progress);
        QCOMPARE(p.reachedEnd(), atEnd);
    }

    void aPageThatStopsScrollingIsAtTheEndAgain() {
        ReadingProgress p;
        // changed reports that the state moved. The third update repeats the second, so nothing
        // changes and it reports false.
        QVERIFY(p.scrolled(0, 1000, T0).changed);
        QVERIFY(!p.reachedEnd());
        // The page shrank (a card closed) until it no longer scrolls.
        QVERIFY(p.scrolled(0, 0, T0 + 5).changed);
        QVERIFY(p.reachedEnd());
        QVERIFY(!p.scrolled(0, 0, T0 + 10).changed);
    }

    // The rows pin the skim rule. Only consecutive user updates more than 16 ms and less than 600
    // ms apart are measured. A speed above 1600 px/s in either direction counts: 800 px in 500 ms
    // is exactly 1600 and shows nothing, while 801 px shows a reminder. Another reminder needs
    // more than 4000 ms since the last one. For example, a reminder at +100 followed by a fast
    // update at +4101 gives level 2, but one at +4100 gives nothing. Levels stop at 3.
    void fastSwipe_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<int>>("levels");
        QTest::newRow("4000 px/s") << QList<Step>{{T0, 0}, {T0 + 500, 2000}} << QList<int>{1};
        QTest::newRow("1600 px/s exactly") << QList<Step>{{T0, 0}, {T0 + 500, 800}} << QList<int>{};
        QTest::newRow("just over 1600 px/s") << QList<Step>{{T0, 0}, {T0 + 500, 801}} << QList<int>{1};
        QTest::newRow("upwards counts too") << QList<Step>{{T0, 3000}, {T0 + 100, 2000}} << QList<int>{1};
        QTest::newRow("10 ms apart") << QList<Step>{{T0, 0}, {T0 + 10, 2000}} << QList<int>{};
        QTest::newRow("16 ms apart") << QList<Step>{{T0, 0}, {T0 + 16, 2000}} << QList<int>{};
        QTest::newRow("17 ms apart") << QList<Step>{{T0, 0}, {T0 + 17, 2000}} << QList<int>{1};
        QTest::newRow("599 ms apart") << QList<Step>{{T0, 0}, {T0 + 599, 2000}} << QList<int>{1};
        QTest::newRow("600 ms apart") << QList<Step>{{T0, 0}, {T0 + 600, 2000}} << QList<int>{};
        QTest::newRow("700 ms apart") << QList<Step>{{T0, 0}, {T0 + 700, 5000}} << QList<int>{};
        QTest::newRow("the first update alone") << QList<Step>{{T0, 9000}} << QList<int>{};
        QTest::newRow("three levels, 4001 ms apart")
            << QList<Step>{{T0, 0},           {T0 + 100, 1000},  {T0 + 4101, 1000},
                           {T0 + 4201, 2000}, {T0 + 8202, 2000}, {T0 + 8302, 3000}}
            << QList<int>{1, 2, 3};
        QTest::newRow("a fourth fast scroll shows nothing")
            << QList<Step>{{T0, 0},           {T0 + 100, 1000},  {T0 + 4101, 1000},  {T0 + 4201, 2000},
                           {T0 + 8202, 2000}, {T0 + 8302, 3000}, {T0 + 20000, 3000}, {T0 + 20100, 4000}}
            << QList<int>{1, 2, 3};
        QTest::newRow("exactly 4000 ms after the last reminder")
            << QList<Step>{{T0, 0}, {T0 + 100, 1000}, {T0 + 4000, 1000}, {T0 + 4100, 2000}} << QList<int>{1};
        QTest::newRow("4001 ms after the last reminder")
            << QList<Step>{{T0, 0}, {T0 + 100, 1000}, {T0 + 4001, 1000}, {T0 + 4101, 2000}}
            << QList<int>{1, 2};
        // Each update is measured only against the one before it: 600 px in the second 400 ms is
        // 1500 px/s, which is under the limit.
        QTest::newRow("a slow update between resets the measure")
            << QList<Step>{{T0, 0}, {T0 + 400, 100}, {T0 + 800, 700}} << QList<int>{};
    }
    void fastSwipe() {
        QFETCH(QList<Step>, steps);
        QFETCH(QList<int>, levels);
        ReadingProgress p;
        QCOMPARE(levelsShown(p, steps), levels);
        // The count kept by remindersShown() matches the number of levels seen, so it also stops
        // at 3.
        QCOMPARE(p.remindersShown(), levels.size());
    }

    void theAppsOwnScrollingIsNeverSkimming_data() {
        QTest::addColumn<QList<Step>>("steps");
        QTest::addColumn<QList<int>>("levels");
        // A jump to a block far down, then the user goes on slowly from there.
        QTest::newRow("a jump, then a slow user scroll") << QList<Step>{{T0, 0},
                                                                        {T0 + 50, 0, 10000, false},
                                                                        {T0 + 100, 6000, 10000, false},
                                                                        {T0 + 300, 6100}}
                                                         << QList<int>{};
        // The user's update right after the jump starts from where the jump ended.
        QTest::newRow("a user scroll right after a jump")
            << QList<Step>{{T0 + 100, 6000, 10000, false}, {T0 + 200, 6050}} << QList<int>{};
        // The user's update is measured from the jump's end point: 3000 px in 100 ms is 30000
        // px/s, which gives level 1.
        QTest::newRow("a fast user scroll after a jump still counts")
            << QList<Step>{{T0 + 100, 6000, 10000, false}, {T0 + 200, 3000}} << QList<int>{1};
    }
    void theAppsOwnScrollingIsNeverSkimming() {
        QFETCH(QList<Step>, steps);
        QFETCH(QList<int>, levels);
        ReadingProgress p;
        QCOMPARE(levelsShown(p, steps), levels);
    }

    void theAppsOwnScrollingStillMovesTheProgress() {
        ReadingProgress p;
        // A non-user update at the maximum still sets progress to 1.0 and the end flag.
        p.scrolled(10000, 10000, T0, false);
        QCOMPARE(p.progress(), 1.0);
        QVERIFY(p.reachedEnd());
    }

    // The text is chosen from a per-level list by the time value. A level above 3 uses the level-3
    // list, and the level-2 row passes an epoch-sized value rather than a small index.
    void reminderTexts_data() {
        QTest::addColumn<int>("level");
        QTest::addColumn<qint64>("micros");
        QTest::addColumn<QString>("text");
        QTest::newRow("level 1 at 0")
            << 1 << qint64(0) << u"嘿，你这手指比创业风口还快 😄 这一里路，值得你慢一点走。"_s;
        QTest::newRow("level 1 at 13")
            << 1 << qint64(13)
            << u"你划得这么快，是不是想早点「完成任务」？这一里，恰恰不欢迎「完成任务」。"_s;
        QTest::newRow("level 1 at 9")
            << 1 << qint64(9) << u"你赶得好急呀——是生意催你，还是心里在催自己？这一里，允许你停。"_s;
        QTest::newRow("level 2 at 5")
            << 2 << qint64(1'772'326'800'000'005) << u"快，有时候是怕。慢下来，才看得见这一步该怎么走。"_s;
        QTest::newRow("level 2 at 9")
            << 2 << qint64(9) << u"读得快，不等于走得快。这一里，是为你此刻的处境留的。"_s;
        QTest::newRow("level 3 at 2")
            << 3 << qint64(2) << u"这一里路，你随时可以回来。我们不数你读了几天，只在意你走没走稳。"_s;
        QTest::newRow("level 3 at 4")
            << 3 << qint64(4) << u"最后一句：创业再难，也别难为自己。我们陪你，不赶时间。"_s;
        QTest::newRow("level 4 uses the last list")
            << 4 << qint64(3) << u"好啦，不追着你了。这一里就在原地，等你愿意慢下来的时候。"_s;
    }
    void reminderTexts() {
        QFETCH(int, level);
        QFETCH(qint64, micros);
        QFETCH(QString, text);
        QCOMPARE(ReadingProgress::reminderText(level, micros), text);
    }

    // The levels-1 and 2 lists hold 10 texts each and the level-3 list holds 3. The first level-2
    // entry is pinned to a fixed text.
    void reminderListSizes() {
        QCOMPARE(ReadingProgress::reminderTexts(1).size(), 10);
        QCOMPARE(ReadingProgress::reminderTexts(2).size(), 10);
        QCOMPARE(ReadingProgress::reminderTexts(3).size(), 3);
        QCOMPARE(ReadingProgress::reminderTexts(2)[0],
                 u"创业不是儿戏，一步踏错就可能全盘皆输。这一里，是让你先站稳，不是先冲。"_s);
    }

    // The face depends only on readEver and reachedEnd. Having read the section before wins even
    // when the end is not reached, as in the "read" row. isLast changes the words for the Read and
    // Ready faces but not for NotAtEnd.
    void markWords_data() {
        QTest::addColumn<bool>("readEver");
        QTest::addColumn<bool>("reachedEnd");
        QTest::addColumn<bool>("isLast");
        QTest::addColumn<int>("face");
        QTest::addColumn<QString>("words");
        using F = ReadMarkRules::Face;
        QTest::newRow("read") << true << false << false << int(F::Read) << u"这一里路，已经走完"_s;
        QTest::newRow("read, last") << true << true << true << int(F::Read) << u"这一程已经读完"_s;
        QTest::newRow("ready") << false << true << false << int(F::Ready) << u"这一里路，我走完了"_s;
        QTest::newRow("ready, last") << false << true << true << int(F::Ready) << u"标记这一程已经读完"_s;
        QTest::newRow("not at end") << false << false << false << int(F::NotAtEnd)
                                    << u"请先把这一里路读到底"_s;
        QTest::newRow("not at end, last")
            << false << false << true << int(F::NotAtEnd) << u"请先把这一里路读到底"_s;
    }
    void markWords() {
        QFETCH(bool, readEver);
        QFETCH(bool, reachedEnd);
        QFETCH(bool, isLast);
        QFETCH(int, face);
        QFETCH(QString, words);
        const auto f = ReadMarkRules::face(readEver, reachedEnd);
        QCOMPARE(int(f), face);
        QCOMPARE(ReadMarkRules::words(f, isLast), words);
    }

    void dialogTexts() {
        QCOMPARE(ReadMarkRules::dialogTitle(), u"这一里，你走完了"_s);
        QCOMPARE(ReadMarkRules::journeyDoneBody(), u"这一程的路你已经走完了。"_s);
        QCOMPARE(ReadMarkRules::dialogAction(), u"好的"_s);
        QCOMPARE(ReadMarkRules::notAtEndMessage(), u"请先把这一里路读到底，再标记走完 ✝"_s);
        // The not-at-end message's display time is a fixed constant of 2000 ms.
        QCOMPARE(ReadMarkRules::kNotAtEndMessageMs, 2000);
    }

    // Only ASCII digits, a dot and ASCII digits at the end of the id are accepted, after an
    // optional prefix ending in a dot. For example, "stage_02.2.1" gives "2.1", while a trailing
    // dot, trailing letters, full-width digits or a trailing line break give nothing.
    void justRead_data() {
        QTest::addColumn<QString>("sectionId");
        QTest::addColumn<QString>("justRead"); // "-" for none
        QTest::newRow("ordinary") << u"3.2"_s << u"3.2"_s;
        QTest::newRow("two-digit") << u"12.10"_s << u"12.10"_s;
        QTest::newRow("prefixed") << u"stage_02.2.1"_s << u"2.1"_s;
        QTest::newRow("stopover") << u"zhu"_s << u"-"_s;
        QTest::newRow("trailing point") << u"3."_s << u"-"_s;
        QTest::newRow("followed by text") << u"3.2a"_s << u"-"_s;
        QTest::newRow("full-width digits") << u"３.２"_s << u"-"_s;
        QTest::newRow("ends with a line break") << u"3.2\n"_s << u"-"_s;
    }
    void justRead() {
        QFETCH(QString, sectionId);
        QFETCH(QString, justRead);
        // The empty result is mapped to "-" through value_or, so it can be compared as a string.
        QCOMPARE(ReadMarkRules::justRead(sectionId).value_or(u"-"_s), justRead);
    }

    // The rows pin the rule. The last section is the last id in the "sections" array that has the
    // number form, so "zhu" is skipped and 3.9 counts as last. Numeric JSON ids are read as their
    // text. Entries without an id, or that are not objects, are skipped. A missing or non-array
    // "sections" always gives false.
    void lastSection_data() {
        QTest::addColumn<QByteArray>("stageFile");
        QTest::addColumn<QString>("sectionId");
        QTest::addColumn<bool>("last");
        const QByteArray nine =
            R"({"sections":[{"id":"3.1"},{"id":"3.2"},{"id":"3.3"},{"id":"3.4"},{"id":"3.5"},)"
            R"({"id":"3.6"},{"id":"3.7"},{"id":"3.8"},{"id":"3.9"},{"id":"zhu"}]})";
        QTest::newRow("3.9 of 3.1..3.9") << nine << u"3.9"_s << true;
        QTest::newRow("3.8 of 3.1..3.9") << nine << u"3.8"_s << false;
        QTest::newRow("the stopover") << nine << u"zhu"_s << false;
        QTest::newRow("ids not of the form")
            << QByteArray(R"({"sections":[{"id":"a"},{"id":"b"}]})") << u"b"_s << false;
        QTest::newRow("numeric ids are read as text")
            << QByteArray(R"({"sections":[{"id":1.5},{"id":2.5}]})") << u"2.5"_s << true;
        QTest::newRow("a section without id and a non-object")
            << QByteArray(R"({"sections":[{"id":"1.1"},{"id":"1.2"},{},7]})") << u"1.2"_s << true;
        QTest::newRow("no sections list") << QByteArray(R"({"sections":{"id":"1.1"}})") << u"1.1"_s << false;
        QTest::newRow("empty object") << QByteArray("{}") << u"1.1"_s << false;
    }
    void lastSection() {
        QFETCH(QByteArray, stageFile);
        QFETCH(QString, sectionId);
        QFETCH(bool, last);
        const auto json = parseJsonObject(stageFile);
        // The row stops here if the bytes do not parse as a JSON object.
        QVERIFY(json);
        QCOMPARE(ReadMarkRules::isLastSection(*json, sectionId), last);
    }
};

// Only a core application is created, because these tests build no widgets.
QTEST_GUILESS_MAIN(TestReadingProgress)
#include "tst_reading_progress.moc"
