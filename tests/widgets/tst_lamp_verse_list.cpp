#include "services/insight_service.h"
#include "support/flush_posted_events.h"
#include "support/test_platform.h"
#include "ui/card.h"
#include "ui/fonts.h"
#include "ui/growing_text_field.h"
#include "widgets/insight_note_tile.h"
#include "widgets/lamp_verse_block.h"
#include "widgets/lamp_verse_list.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

QString manyVerses(int count) {
    QString s = u"💡【路上的灯】\n"_s;
    for (int k = 1; k <= count; ++k)
        s += u"📖 诗篇 119:"_s + QString::number(k) +
             u" “你的话是我脚前的灯，是我路上的光。”\n【处境】诗人正处在被人轻视的日子。\n"
             u"【落地】今天只求找到一句话。\n"_s;
    return s;
}

// A long 💡 text in a scrolling page of a phone's height, as the reader holds it; `above` pixels of other
// content before it.
struct Scrolled {
    explicit Scrolled(int verses, int above = 0) {
        area.setObjectName(u"lampScroll"_s);
        area.resize(420, 600);
        area.setWidgetResizable(true);
        auto* page = new QWidget;
        page->setObjectName(u"lampPage"_s);
        auto* column = new QVBoxLayout(page);
        if (above > 0) {
            auto* before = new QWidget;
            before->setFixedHeight(above);
            column->addWidget(before);
        }
        list = buildLampVerseList(manyVerses(verses), u"3.2"_s, u"stage_03"_s, ReaderSkin::paper());
        column->addWidget(list);
        area.setWidget(page);
        area.show();
        (void)QTest::qWaitForWindowActive(&area);
        settleEvents(4);
    }
    ~Scrolled() { flushPostedEvents(); }
    QScrollBar* bar() const { return area.verticalScrollBar(); }
    // Scrolls, and lets the list make what came near.
    void scrollTo(int value) {
        bar()->setValue(value);
        settleEvents(3);
    }
    // The block under the middle of what shows.
    LampVerseBlock* blockInView() const {
        const int middle = area.viewport()->height() / 2;
        for (LampVerseBlock* block : list->blocks()) {
            const int top = block->mapTo(area.viewport(), QPoint()).y();
            if (top <= middle && top + block->height() > middle)
                return block;
        }
        return nullptr;
    }

    TestPlatform p;
    QScrollArea area;
    LampVerseList* list;
};

QString focusedTileKey() {
    for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
        if (auto* tile = qobject_cast<InsightNoteTile*>(w))
            return tile->key();
    return {};
}

QColor boxColor(const LampVerseBlock* block) {
    return block->findChild<Card*>(u"lampVerseBox"_s)->color();
}

} // namespace

class TestLampVerseList : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }
    void cleanup() { flushPostedEvents(); }

    void onlyTheVersesNearTheScreenAreMade() {
        Scrolled s(40);
        const QList<LampVerseBlock*>& blocks = s.list->blocks();
        QCOMPARE(blocks.size(), 40);
        QVERIFY(blocks.first()->isReady());
        QVERIFY(blocks.first()->findChild<InsightNoteTile*>());
        QVERIFY(!blocks.last()->isReady());
        QVERIFY(!blocks.last()->findChild<QWidget*>());
        // The others hold their room: the page scrolls down to the last verse.
        QVERIFY(s.bar()->maximum() > 40 * 300);
        // Asking for a tile makes its verse.
        QCOMPARE(blocks[30]->noteTile()->key(), u"insight_stage_03_3.2_31"_s);
        QVERIFY(blocks[30]->isReady());
    }

    void aFarVerseIsMadeAsItComesIntoViewAndKeepsItsNote() {
        Scrolled s(40);
        LampVerseBlock* last = s.list->blocks().last();
        s.scrollTo(s.bar()->maximum());
        QVERIFY(last->isReady());
        QVERIFY(last->visibleRegion().boundingRect().height() > 0);
        // The verses scrolled past without stopping were never made.
        QVERIFY(!s.list->blocks()[20]->isReady());

        auto* tile = last->findChild<InsightNoteTile*>();
        QVERIFY(tile);
        QCOMPARE(tile->key(), u"insight_stage_03_3.2_40"_s);
        QTRY_VERIFY(!tile->isLoading());
        tile->field()->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(u"最后一处"_s);
        QCoreApplication::sendEvent(tile->field(), &commit);
        QTest::mouseClick(tile->findChild<QPushButton*>(u"insightSave"_s), Qt::LeftButton);
        QTRY_COMPARE(tile->versions().size(), 1);
        const auto stored =
            runTask(InsightService::getRecords(u"stage_03"_s, u"3.2"_s, 40, InsightKind::lamp));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].text, u"最后一处"_s);
    }

    // While the reader stays, the verses that follow below are made a turn at a time, up to two windows
    // down; what shows does not move meanwhile, and the far ones wait.
    void theVersesBelowAreMadeAheadWithoutMovingWhatShows() {
        Scrolled s(40);
        s.scrollTo(1500);
        LampVerseBlock* shown = s.blockInView();
        QVERIFY(shown);
        const int value = s.bar()->value();
        const int top = shown->mapTo(s.area.viewport(), QPoint()).y();
        const int viewBottom = s.list->mapFrom(s.area.viewport(), QPoint(0, s.area.viewport()->height())).y();
        for (int i = 0; i < 40; ++i) {
            settleEvents(1);
            QCOMPARE(s.bar()->value(), value);
            QCOMPARE(shown->mapTo(s.area.viewport(), QPoint()).y(), top);
        }
        const int reach = 2 * s.area.window()->height();
        int ahead = 0;
        for (LampVerseBlock* block : s.list->blocks()) {
            if (block->geometry().top() > viewBottom + reach + 400) {
                QVERIFY2(!block->isReady(), qPrintable(QString::number(block->index())));
            } else if (block->geometry().top() > viewBottom &&
                       block->geometry().top() < viewBottom + reach - 300) {
                QVERIFY2(block->isReady(), qPrintable(QString::number(block->index())));
                ++ahead;
            }
        }
        QVERIFY(ahead >= 2);
        QVERIFY(!s.list->blocks().last()->isReady());
    }

    // A list that begins below what shows makes the verses that will come into view first before its top
    // does, not all at once when it arrives.
    void aListBelowTheScreenMakesItsFirstVersesBeforeItShows() {
        Scrolled s(40, 700);
        QVERIFY(s.list->visibleRegion().isEmpty());
        QVERIFY(s.list->blocks().first()->isReady());
        QVERIFY(!s.list->blocks().last()->isReady());
    }

    // Read down to the end, every verse is made, each under its own number.
    void scrollingThroughMakesEveryVerse() {
        Scrolled s(40);
        const int step = s.area.viewport()->height();
        for (int value = 0; value < s.bar()->maximum() + step; value += step)
            s.scrollTo(std::min(value, s.bar()->maximum()));
        for (LampVerseBlock* block : s.list->blocks()) {
            QVERIFY2(block->isReady(), qPrintable(QString::number(block->index())));
            QCOMPARE(block->noteTile()->key(), u"insight_stage_03_3.2_"_s + QString::number(block->index()));
        }
        // Stacked in order, edge to edge, each as tall as its parts.
        int y = 0;
        for (LampVerseBlock* block : s.list->blocks()) {
            QCOMPARE(block->y(), y);
            QCOMPARE(block->height(), block->heightForWidth(s.list->width()));
            y += block->height();
        }
        QCOMPARE(s.list->height(), y);
    }

    // Tab and Shift+Tab walk the note fields in verse order, into verses not made yet.
    void tabWalksTheVersesInOrder() {
        Scrolled s(12);
        QVERIFY(!s.list->blocks()[8]->isReady());
        s.list->blocks().first()->noteTile()->field()->setFocus(Qt::TabFocusReason);
        QStringList forward;
        for (int i = 0; i < 60 && forward.size() < 12; ++i) {
            const QString key = focusedTileKey();
            if (!key.isEmpty() && (forward.isEmpty() || forward.last() != key))
                forward << key;
            // The scroll area brings what has the focus into view, also in a verse made just now.
            QVERIFY(!QApplication::focusWidget()->visibleRegion().isEmpty());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            settleEvents(1);
        }
        QStringList expected;
        for (int k = 1; k <= 12; ++k)
            expected << u"insight_stage_03_3.2_"_s + QString::number(k);
        QCOMPARE(forward, expected);

        Scrolled back(12);
        // Far below what shows; Shift+Tab from the last verse's field reaches it first.
        QVERIFY(!back.list->blocks()[10]->isReady());
        back.list->blocks().last()->noteTile()->field()->setFocus(Qt::TabFocusReason);
        QStringList backward;
        for (int i = 0; i < 60 && backward.size() < 12; ++i) {
            const QString key = focusedTileKey();
            if (!key.isEmpty() && (backward.isEmpty() || backward.last() != key))
                backward << key;
            if (i > 0)
                QVERIFY(!QApplication::focusWidget()->visibleRegion().isEmpty());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
            settleEvents(1);
        }
        std::reverse(expected.begin(), expected.end());
        QCOMPARE(backward, expected);
    }

    // A verse made above what shows is taller or shorter than the room it held; what shows stays put.
    void aVerseMadeAboveTheViewKeepsWhatShowsInPlace() {
        Scrolled s(40);
        s.scrollTo(s.bar()->maximum());
        const int made = int(std::count_if(s.list->blocks().cbegin(), s.list->blocks().cend(),
                                           [](const LampVerseBlock* b) { return b->isReady(); }));
        // Up by one screen: what shows now was made already, what lies a screen above it was not.
        s.bar()->setValue(s.bar()->value() - s.area.viewport()->height());
        LampVerseBlock* shown = s.blockInView();
        QVERIFY(shown);
        QVERIFY(shown->isReady());
        const int top = shown->mapTo(s.area.viewport(), QPoint()).y();
        settleEvents(3);
        QVERIFY(std::count_if(s.list->blocks().cbegin(), s.list->blocks().cend(),
                              [](const LampVerseBlock* b) { return b->isReady(); }) > made);
        QCOMPARE(shown->mapTo(s.area.viewport(), QPoint()).y(), top);
    }

    // A verse made above what shows settles later too (its note tile reads its notes): what shows stays.
    void aVerseAboveSettlingLaterKeepsWhatShowsInPlace() {
        Scrolled s(40);
        s.scrollTo(s.bar()->maximum());
        s.bar()->setValue(s.bar()->value() - s.area.viewport()->height());
        LampVerseBlock* shown = s.blockInView();
        QVERIFY(shown);
        const int top = shown->mapTo(s.area.viewport(), QPoint()).y();
        QCoreApplication::processEvents();
        for (LampVerseBlock* block : s.list->blocks())
            if (block->isReady())
                QTRY_VERIFY(!block->noteTile()->isLoading());
        settleEvents(3);
        QCOMPARE(shown->mapTo(s.area.viewport(), QPoint()).y(), top);
    }

    void aSkinReachesVersesOffScreenAsTheyComeNear() {
        Scrolled s(40);
        LampVerseBlock* first = s.list->blocks().first();
        LampVerseBlock* last = s.list->blocks().last();
        s.scrollTo(s.bar()->maximum());
        QVERIFY(last->isReady());
        s.scrollTo(0);

        s.list->setSkin(ReaderSkin::night());
        QVERIFY(first->isReady());
        QCOMPARE(boxColor(first), QColor(0xFF2E2818));
        // Made but far off: still in the paper look until it comes near.
        QVERIFY(!last->isReady());
        QCOMPARE(boxColor(last), QColor(0xFFFFFDF6));
        s.scrollTo(s.bar()->maximum());
        QVERIFY(last->isReady());
        QCOMPARE(boxColor(last), QColor(0xFF2E2818));
        QCOMPARE(last->noteTile()->fields().skin, std::optional<ReaderSkin>(ReaderSkin::night()));
    }
};

QTEST_MAIN(TestLampVerseList)
#include "tst_lamp_verse_list.moc"
