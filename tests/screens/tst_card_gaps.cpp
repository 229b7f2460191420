/*
 * Measures the spacing between cards on the reader's section screen, the stage detail screen and
 * the home page at phone and wide widths. Each test pushes a screen onto a shown navigation stack
 * and waits until the screen has built its cards. It then maps each card's box into one widget
 * with boxIn and compares the gaps between neighbouring boxes. For grids laid out row by row it
 * does this through gridGaps. Because the box leaves out the contents margins, the gaps measured
 * are those between the visible card edges, not the widget edges.
 */
#include "screens/home_page_new.h"
#include "screens/reader/section_block_card.h"
#include "screens/reader/section_detail_screen.h"
#include "screens/stage_detail_screen.h"
#include "services/reader_settings.h"
#include "support/flush_posted_events.h"
#include "support/packaged_section.h"
#include "support/packaged_stage_entry.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/fonts.h"
#include "ui/gradient_card.h"
#include "ui/navigation_stack.h"
#include "ui/page.h"
#include "ui/ratio_grid_layout.h"
#include "widgets/stage_section_card.h"

#include <QScrollArea>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// A card's box (its geometry less the room it keeps for its shadow) in the coordinates of `area`.
QRect boxIn(const QWidget* card, const QWidget* area) {
    // Widget mapping only translates, so mapping the top-left corner and keeping the size places
    // the whole box.
    const QRect box = card->rect().marginsRemoved(card->contentsMargins());
    return QRect(card->mapTo(area, box.topLeft()), box.size());
}

// The gaps between the boxes of cards in one row, and between rows, of a grid's cards.
std::pair<QSet<int>, QSet<int>> gridGaps(const QList<QWidget*>& cards, const QWidget* area, int columns) {
    // Cards are taken in reading order, row by row, so cards i and i + columns sit one above the
    // other. A gap is the next left minus the previous right minus one, because QRect::right() is
    // left + width - 1. Boxes at 0 with width 100 (right 99) and at 108 give 108 - 99 - 1 = 8.
    // Returning sets means one uniform gap compares equal to a one-element set.
    QSet<int> across, down;
    // Pairs that would cross a row end are skipped: with 5 cards in 2 columns, i = 1 and i = 3
    // drop out, leaving pairs (0,1) and (2,3).
    for (int i = 0; i + 1 < cards.size(); ++i)
        if ((i + 1) % columns != 0)
            across << boxIn(cards[i + 1], area).left() - boxIn(cards[i], area).right() - 1;
    // For the same 5 cards this gives pairs (0,2), (1,3) and (2,4), so a short last row is still
    // measured against the row above.
    for (int i = 0; i + columns < cards.size(); ++i)
        down << boxIn(cards[i + columns], area).top() - boxIn(cards[i], area).bottom() - 1;
    return {across, down};
}

// A shown navigation stack of the given size with a titled first page already on it, so each
// screen under test is pushed above that page.
struct Window {
    NavigationStack stack;
    explicit Window(QSize size) {
        stack.resize(size);
        stack.push(new Page(u"首页"_s));
        stack.show();
    }
};

} // namespace

class TestCardGaps : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }
    // Runs events still posted by the finished test before the next one begins.
    void cleanup() { flushPostedEvents(); }

    void readerCards_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("phone") << 420 << false;
        QTest::newRow("phone night") << 420 << true;
        // This width is more than the 760 px column plus 16 px on each side, so the centred-column
        // case applies.
        QTest::newRow("1600: the 760 px column") << 1600 << false;
    }
    // The header card 16 px in from the page's side, 16 px above the first block card; 12 px between block
    // cards; on a wide window the cards keep a 760 px column in the middle.
    void readerCards() {
        QFETCH(int, width);
        QFETCH(bool, dark);
        TestPlatform p;
        auto look = useAppLook(dark);
        // The reader settings are loaded for the row's dark flag and run to completion before the
        // screen is built.
        runTask(ReaderSettings::instance().load(dark));
        Window w(QSize(width, 800));
        auto* s = new SectionDetailScreen(u"stage_01"_s, u"1.1"_s, u"1.1里 "_s,
                                          packagedSection(u"stage_01"_s, u"1.1"_s));
        w.stack.push(s);
        // Geometry is read only once the screen has reached its Section view, and settleEvents
        // then lets further events run.
        QTRY_COMPARE(s->view(), SectionDetailScreen::View::Section);
        settleEvents(4);
        QWidget* viewport = s->scrollArea()->viewport();
        QWidget* header = s->findChild<QWidget*>(u"headerCard"_s);
        QVERIFY(header);
        const QRect head = boxIn(header, viewport);
        // 760 + 32 is the column plus two 16 px sides. At 420 the side is 16; at 1600 it is half
        // of what the viewport leaves beside the column, so a 1600 px viewport gives (1600 - 760)
        // / 2 = 420.
        const int side = width > 760 + 32 ? (viewport->width() - 760) / 2 : 16;
        QCOMPARE(head.left(), side);
        // The right margin is the viewport width minus one minus right(), so both margins must
        // equal side.
        QCOMPARE(viewport->width() - 1 - head.right(), side);
        const QList<SectionBlockCard*> cards = s->blockCards();
        // More than three cards makes sure the loop checks several gaps.
        QVERIFY(cards.size() > 3);
        QCOMPARE(boxIn(cards[0], viewport).top() - head.bottom() - 1, 16);
        for (int i = 0; i + 1 < cards.size(); ++i) {
            QCOMPARE(boxIn(cards[i + 1], viewport).top() - boxIn(cards[i], viewport).bottom() - 1, 12);
            // Every block card shares the header's left edge and width, so all the cards stand in
            // one column.
            QCOMPARE(boxIn(cards[i], viewport).left(), head.left());
            QCOMPARE(boxIn(cards[i], viewport).width(), head.width());
        }
    }

    void stagePage_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("dark");
        QTest::newRow("phone") << 420 << false;
        QTest::newRow("phone dark") << 420 << true;
        QTest::newRow("1600: the 760 px column") << 1600 << false;
    }
    // 8 px between the section cards' edges both ways, 12 px between the stage's cards and under the grid
    // to the stopover card, every edge 16 px in (or in the centred 760 px column).
    void stagePage() {
        QFETCH(int, width);
        QFETCH(bool, dark);
        TestPlatform p;
        auto look = useAppLook(dark);
        runTask(ReaderSettings::instance().load(dark));
        Window w(QSize(width, 900));
        auto* page = new StageDetailScreenNew(u"stage_02"_s, packagedStageEntry(u"stage_02"_s));
        w.stack.push(page);
        QTRY_VERIFY(page->isBuilt());
        settleEvents(4);
        auto* scroll = page->findChild<QScrollArea*>(u"stageScroll"_s);
        // Boxes are measured in the scroll area's content widget, so the scroll position does not
        // change the results.
        QWidget* area = scroll->widget();
        QList<QWidget*> cards;
        for (StageSectionCard* c : page->sectionCards())
            cards << c;
        QVERIFY(cards.size() > 3);
        // The grid's own column count is used, because it depends on the window width.
        const int columns = page->sectionGrid()->columns();
        const auto [across, down] = gridGaps(cards, area, columns);
        QCOMPARE(across, QSet<int>{8});
        QCOMPARE(down, QSet<int>{8});
        // Here side is derived from the scroll area's width rather than the viewport's.
        const int side = width > 760 + 32 ? (scroll->width() - 760) / 2 : 16;
        QCOMPARE(boxIn(cards[0], area).left(), side);
        QWidget* notice = page->findChild<QWidget*>(u"noticeCard"_s);
        QWidget* stay = page->findChild<QWidget*>(u"stayCard"_s);
        QVERIFY(notice && stay);
        QCOMPARE(boxIn(notice, area).left(), side);
        QCOMPARE(boxIn(cards[0], area).top() - boxIn(notice, area).bottom() - 1, 12);
        QCOMPARE(boxIn(stay, area).top() - boxIn(cards.last(), area).bottom() - 1, 12);
        QCOMPARE(boxIn(stay, area).left(), side);
        // The header card is checked only when the screen has one; its box must start 16 px below
        // the top of the content.
        if (QWidget* header = page->findChild<QWidget*>(u"stageHeaderCard"_s))
            QCOMPARE(boxIn(header, area).top(), 16);
    }

    // 6 px between the home page's stage cards, both ways.
    void homeGrid() {
        TestPlatform p;
        auto look = useAppLook(false);
        Window w(QSize(420, 860));
        auto* home = new HomePageNew;
        w.stack.push(home);
        QTRY_VERIFY(home->findChild<QWidget*>(u"stageGrid"_s));
        settleEvents(4);
        QWidget* grid = home->findChild<QWidget*>(u"stageGrid"_s);
        QList<QWidget*> cards;
        // Cards are collected by numbered name until the first number that is missing, which keeps
        // them in grid order for gridGaps.
        for (int k = 0;; ++k) {
            auto* c = grid->findChild<GradientCard*>(u"stageCard_%1"_s.arg(k));
            if (!c)
                break;
            cards << c;
        }
        QVERIFY(cards.size() >= 24);
        // Two columns are passed for the 420 px window.
        const auto [across, down] = gridGaps(cards, grid, 2);
        QCOMPARE(across, QSet<int>{6});
        QCOMPARE(down, QSet<int>{6});
    }
};

QTEST_MAIN(TestCardGaps)
#include "tst_card_gaps.moc"
