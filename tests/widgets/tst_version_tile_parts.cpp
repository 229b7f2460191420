#include "support/prepare_widget_tests.h"
#include "support/widget_window.h"
#include "ui/growing_text_field.h"
#include "widgets/version_tile_parts.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// The parts in a column of a bare tile, as the answer and insight tiles lay them out, at the top of a
// window.
class PartsWindow : public test::WidgetWindow {
public:
    PartsWindow() : WidgetWindow({420, 760}) {
        auto* column = new QVBoxLayout(tile);
        column->setContentsMargins(12, 14, 12, 16);
        column->setSpacing(0);
        column->addWidget(parts.makeBadge());
        column->addSpacing(8);
        column->addWidget(parts.makeField());
        column->addSpacing(6);
        parts.addControls(column);
        parts.badge()->setText(u"亮光 1"_s);
        parts.style({.accent = QColor(0xFF7AAD6A),
                     .ink = QColor(0xFF7AAD6A),
                     .muted = QColor(0xFF9E9E9E),
                     .cardBorder = QColor(0x269E9E9E),
                     .secondary = QColor(0xFF9E9E9E),
                     .font = [](qreal px, std::optional<QFont::Weight> weight) {
                         QFont f;
                         f.setPixelSize(qRound(px));
                         if (weight)
                             f.setWeight(*weight);
                         return f;
                     }});
        layout->addWidget(tile);
        layout->addStretch(1);
        window->show();
    }

    // The tile's height on screen in that state, once laid out.
    int heightIn(bool loading, bool anyVersion) {
        parts.showState(loading, anyVersion);
        QCoreApplication::sendPostedEvents();
        layout->activate();
        return tile->height();
    }

    QWidget* tile = new QWidget;
    VersionTileParts parts{tile, u"answer"_s};
};

} // namespace

class TestVersionTileParts : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::prepareWidgetTests(); }

    // Most items have no saved version: the ring going away moves nothing below the tile.
    void ringTakesNoRoomOfItsOwn() {
        PartsWindow w;
        const int loading = w.heightIn(true, false);
        auto* ring = w.tile->findChild<QWidget*>(u"answerLoading"_s);
        QVERIFY(ring->isVisibleTo(w.tile));
        QCOMPARE(ring->size(), QSize(14, 14));
        const int loaded = w.heightIn(false, false);
        QVERIFY(!ring->isVisibleTo(w.tile));
        QCOMPARE(loading, loaded);
    }
};

QTEST_MAIN(TestVersionTileParts)
#include "tst_version_tile_parts.moc"
