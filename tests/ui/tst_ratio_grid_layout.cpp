// The fixed-ratio grid: cells of one shape in rows, and, when asked, a row as tall as its tallest cell's
// contents need (large text in a narrow window), so no card is cut.
#include "ui/ratio_grid_layout.h"

#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using namespace lumavo;

namespace {

// A box whose contents need `need` px in height (through a layout's height for width).
QWidget* box(int need) {
    auto* w = new QWidget;
    auto* column = new QVBoxLayout(w);
    column->setContentsMargins(0, 0, 0, 0);
    auto* inner = new QWidget;
    inner->setMinimumHeight(need);
    column->addWidget(inner);
    return w;
}

} // namespace

class TstRatioGridLayout : public QObject {
    Q_OBJECT
private slots:
    void cellsKeepTheirShape() {
        QWidget host;
        auto* grid = new RatioGridLayout(&host);
        grid->setColumns(2);
        grid->setSpacing(8);
        grid->setAspectRatio(2.0);
        for (int i = 0; i < 3; ++i)
            grid->addWidget(box(10));
        QCOMPARE(grid->heightForWidth(208), 50 + 8 + 50);
        host.resize(208, 108);
        grid->activate();
        QCOMPARE(grid->itemAt(2)->geometry(), QRect(0, 58, 100, 50));
        QCOMPARE(grid->cellRect(2, QRect(0, 0, 208, 108)), QRect(0, 58, 100, 50));
    }

    void rowsGrowForTallContents_data() {
        QTest::addColumn<bool>("fit");
        QTest::newRow("fixed shape") << false;
        QTest::newRow("rows hold their contents") << true;
    }
    void rowsGrowForTallContents() {
        QFETCH(bool, fit);
        QWidget host;
        auto* grid = new RatioGridLayout(&host);
        grid->setColumns(2);
        grid->setSpacing(8);
        grid->setAspectRatio(2.0);
        grid->setRowsHoldContents(fit);
        grid->addWidget(box(10));
        grid->addWidget(box(70)); // more than the 50 px its shape gives
        grid->addWidget(box(10));
        const int first = fit ? 70 : 50;
        QCOMPARE(grid->heightForWidth(208), first + 8 + 50);
        host.resize(208, first + 58);
        grid->activate();
        QCOMPARE(grid->itemAt(0)->geometry(), QRect(0, 0, 100, first)); // the whole row grows
        QCOMPARE(grid->itemAt(1)->geometry(), QRect(108, 0, 100, first));
        QCOMPARE(grid->itemAt(2)->geometry(), QRect(0, first + 8, 100, 50));
        QCOMPARE(grid->cellRect(2, QRect(0, 0, 208, first + 58)), QRect(0, first + 8, 100, 50));
        // A cell beyond the items lies a row of the grid's shape further down.
        QCOMPARE(grid->cellRect(4, QRect(0, 0, 208, 0)).top(), first + 8 + 50 + 8);
    }
};

QTEST_MAIN(TstRatioGridLayout)
#include "tst_ratio_grid_layout.moc"
