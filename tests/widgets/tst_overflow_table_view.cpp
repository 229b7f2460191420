/*
 * Tests OverflowTableView, which lays out rows of strings as a grid. The first row fixes the
 * column count, empty input shows nothing, a muted hint appears once the table is wider than the
 * space it gets, and a mouse drag scrolls it sideways. Most tests place the view in a Shown window
 * and compare the window width against the static estimateWidth. One test wraps the view in a
 * ReaderSurface so that changes to the reader's text scale reach it.
 */
#include "services/reader_settings.h"
#include "support/test_platform.h"
#include "ui/fonts.h"
#include "widgets/overflow_table_view.h"
#include "widgets/reader_surface.h"

#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// Lets a test write nested brace lists of QStringList and get a TableRows from them.
TableRows table(std::initializer_list<QStringList> rows) {
    return TableRows(rows);
}

// The table alone in a window of the given width.
struct Shown {
    // The margins are zero, so the view is exactly as wide as the window, and hintAtTheEdge relies
    // on that. The trailing stretch keeps the view at its own height instead of the 400 px window
    // height. processEvents lets the layout and the show finish before any assertion.
    explicit Shown(TableRows rows, int width, ReaderSkin skin = ReaderSkin::paper()) {
        window.resize(width, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        view = new OverflowTableView(std::move(rows), std::move(skin));
        layout->addWidget(view);
        layout->addStretch(1);
        window.show();
        QCoreApplication::processEvents();
    }
    QWidget window;
    // Parented through the layout to window, so it is destroyed along with the window.
    OverflowTableView* view;
};

} // namespace

class TestOverflowTableView : public QObject {
    Q_OBJECT
private slots:
    // Installs the app's fonts once, so text measurements and estimateWidth agree across every
    // test.
    void initTestCase() { Fonts::install(); }
    // Flushes widgets queued with deleteLater so that none outlive the test that made them.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Row 1 has five cells but only the first three count. Row 2 has one cell, and its missing
    // cells read as empty strings rather than failing.
    void theFirstRowSetsTheColumns() {
        const TableRows rows = table({{u"事项"_s, u"计划"_s, u"完成"_s},
                                      {u"祷告"_s, u"每天"_s, u"是"_s, u"多出来的"_s, u"也多"_s},
                                      {u"读经"_s}});
        OverflowTableView view(rows, ReaderSkin::paper());
        QCOMPARE(view.columnCount(), 3);
        QCOMPARE(view.cellText(1, 2), u"是"_s);
        QCOMPARE(view.cellText(1, 3), QString()); // beyond the count: not shown
        QCOMPARE(view.cellText(2, 0), u"读经"_s);
        QCOMPARE(view.cellText(2, 1), QString());
        QCOMPARE(view.cellText(2, 2), QString());
        // Extra cells do not widen the table.
        QCOMPARE(OverflowTableView::estimateWidth(rows),
                 OverflowTableView::estimateWidth(table(
                     {{u"事项"_s, u"计划"_s, u"完成"_s}, {u"祷告"_s, u"每天"_s, u"是"_s}, {u"读经"_s}})));
    }

    // Both rows leave the first row with no cells, once because there are no rows and once because
    // the first row is empty.
    void nothingToShow_data() {
        QTest::addColumn<TableRows>("rows");
        QTest::newRow("no rows") << TableRows();
        QTest::newRow("empty first row") << table({{}, {u"a"_s, u"b"_s}});
    }
    // An empty table builds no scroll area at all and takes zero height in the layout.
    void nothingToShow() {
        QFETCH(TableRows, rows);
        Shown s(rows, 300);
        QCOMPARE(s.view->columnCount(), 0);
        QCOMPARE(s.view->height(), 0);
        QVERIFY(!s.view->isHintShown());
        QVERIFY(!s.view->findChild<QScrollArea*>());
    }

    // The two middle rows fix the boundary: the view needs estimate + 2 px before the hint stays
    // off. With an estimate of 300, a 302 px window shows no hint, while 301 shows it.
    void hintAtTheEdge_data() {
        QTest::addColumn<int>("extra"); // window width minus the estimate
        QTest::addColumn<bool>("hint");
        QTest::newRow("wide enough") << 40 << false;
        QTest::newRow("exactly the estimate plus the border") << 2 << false;
        QTest::newRow("one pixel short") << 1 << true;
        QTest::newRow("far too narrow") << -200 << true;
    }
    void hintAtTheEdge() {
        QFETCH(int, extra);
        QFETCH(bool, hint);
        test::TestPlatform p;
        const TableRows rows =
            table({{u"阶段"_s, u"我要做的事"_s, u"一起同行的人"_s, u"什么时候"_s},
                   {u"第一程"_s, u"每天早上读一段经文"_s, u"小组里的两位朋友"_s, u"三月"_s}});
        const int estimate = OverflowTableView::estimateWidth(rows);
        // The 60 px floor keeps the "far too narrow" row from asking for a negative or tiny
        // window.
        Shown s(rows, std::max(60, estimate + extra));
        QCOMPARE(s.view->isHintShown(), hint);
        if (hint) {
            // The label is looked up by object name, and its colour must be the paper skin's muted
            // colour.
            auto* text = s.view->findChild<QLabel*>(u"overflowTableHintText"_s);
            QCOMPARE(text->text(), u"表格未完整显示，可左右滑动查看其余内容"_s);
            QCOMPARE(text->palette().color(QPalette::WindowText), ReaderSkin::paper().muted);
        }
    }

    // A header-only table still builds a grid one row tall, and a second row must make that grid
    // taller.
    void headerRowOnly() {
        Shown s(table({{u"只有表头"_s, u"第二列"_s}}), 400);
        auto* grid = s.view->findChild<QWidget*>(u"overflowTableGrid"_s);
        QVERIFY(grid);
        const int oneRow = grid->height();
        Shown two(table({{u"只有表头"_s, u"第二列"_s}, {u"一"_s, u"二"_s}}), 400);
        QVERIFY(two.view->findChild<QWidget*>(u"overflowTableGrid"_s)->height() > oneRow);
        QVERIFY(!s.view->isHintShown());
    }

    // The estimate stays at text scale 1, but a table that only overflows at the reader's larger text still
    // says so.
    void largerReaderTextShowsTheHint() {
        // The window is 10 px wider than the estimate, so the table fits at the starting text
        // scale.
        test::TestPlatform p;
        const TableRows rows = table({{u"项目"_s, u"内容"_s}, {u"每日"_s, u"读经与祷告，写下一句话"_s}});
        const int width = OverflowTableView::estimateWidth(rows) + 10;
        QWidget window;
        window.resize(width, 400);
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new QWidget;
        auto* pageLayout = new QVBoxLayout(page);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto* view = new OverflowTableView(rows, ReaderSkin::paper());
        pageLayout->addWidget(view);
        pageLayout->addStretch(1);
        // The view sits inside a ReaderSurface, so a scale change can reach it from the reader
        // settings.
        layout->addWidget(new ReaderSurface(page));
        window.show();
        QCoreApplication::processEvents();
        QVERIFY(!view->isHintShown());
        // At scale index 4 the larger text pushes the table past the window, and the hint has to
        // appear without a rebuild. Going back to index 1 must clear it again.
        test::runTask(ReaderSettings::instance().setScaleIndex(4));
        QCoreApplication::processEvents();
        QVERIFY(view->isHintShown());
        test::runTask(ReaderSettings::instance().setScaleIndex(1));
        QCoreApplication::processEvents();
        QVERIFY(!view->isHintShown());
    }

    // Four long headers in a 160 px window overflow, so the horizontal scroll bar has room to
    // move.
    void dragScrollsSideways() {
        const TableRows rows =
            table({{u"很长的表头一"_s, u"很长的表头二"_s, u"很长的表头三"_s, u"很长的表头四"_s}});
        Shown s(rows, 160);
        auto* scroll = s.view->findChild<QScrollArea*>();
        QVERIFY(scroll->horizontalScrollBar()->maximum() > 0);
        QWidget* viewport = scroll->viewport();
        // Pressing at x = 120 and moving to x = 40 drags 80 px to the left, which must scroll the
        // content right by exactly 80.
        QTest::mousePress(viewport, Qt::LeftButton, {}, QPoint(120, 10));
        // The move event is built by hand so that its buttons state carries the held left button
        // during the drag.
        QMouseEvent move(QEvent::MouseMove, QPointF(40, 10), viewport->mapToGlobal(QPointF(40, 10)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &move);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(40, 10));
        QCOMPARE(scroll->horizontalScrollBar()->value(), 80);
    }

    // The hint label exists even while the table fits, so its colour can be checked after a skin
    // change.
    void restyleInPlace() {
        Shown s(table({{u"a"_s}, {u"b"_s}}), 300);
        auto* grid = s.view->findChild<QWidget*>(u"overflowTableGrid"_s);
        s.view->setSkin(ReaderSkin::night());
        QCOMPARE(s.view->skin(), ReaderSkin::night());
        // The grid pointer stays the same, so setSkin restyles the existing widgets instead of
        // rebuilding them.
        QCOMPARE(s.view->findChild<QWidget*>(u"overflowTableGrid"_s), grid);
        QCOMPARE(
            s.view->findChild<QLabel*>(u"overflowTableHintText"_s)->palette().color(QPalette::WindowText),
            ReaderSkin::night().muted);
    }
};

// Creates the application object and runs each private slot as a test. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestOverflowTableView)
#include "tst_overflow_table_view.moc"
