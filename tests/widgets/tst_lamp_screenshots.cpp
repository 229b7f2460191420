/*
 * Renders 💡 lamp blocks and an overflow table inside a skinned reader page and saves one
 * screenshot per data row. Page stacks a window, a ReaderSurface, a padded column and a Card whose
 * `inner` layout each test fills. After filling it, each test calls fit(), which sizes the window
 * to its content before the capture. lampBlock first stores a lamp insight under the same stage,
 * section and index as the list's first block, so that block's note tile has a stored note.
 */
#include "services/insight_service.h"
#include "services/reader_settings.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/card.h"
#include "widgets/insight_note_tile.h"
#include "widgets/lamp_verse_list.h"
#include "widgets/overflow_table_view.h"
#include "widgets/reader_surface.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

const QString kLamp = u"📖 约翰福音 8:12\n"
                      "“我是世界的光。跟从我的，就不在黑暗里走，\n必要得着生命的光。\n"
                      "【原文解读】“光”在希腊文是 φῶς（phōs）。\n"
                      "【字源】“灯”在希伯来文是 נֵר（ner），指的是小小的油灯。\n"
                      "【落地】今天读经时，只求找到一句可以带着走一整天的话。\n"
                      "✅ 听见了，就动身。\n"
                      "❌ 等一切都想清楚了，才肯迈出第一步。\n"
                      "⚠ 光不是为了让我们看自己，而是让我们看见路。"_s;

// A page in the skin's colours holding one card, as the reader shows a 💡 block.
struct Page {
    // Without a skin the page uses a fixed background, a white card and elevation 2; a dark skin
    // drops the elevation to 0.
    Page(std::optional<ReaderSkin> skin, int width = 440) {
        const QColor background = skin ? skin->background : QColor(0xFFF7F3EE);
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, background);
        window.setPalette(pal);
        auto* outer = new QVBoxLayout(&window);
        outer->setContentsMargins(0, 0, 0, 0);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(14, 14, 14, 14);
        card = new Card;
        card->setColor(skin ? skin->card : QColor(Qt::white));
        card->setElevation(skin && skin->dark ? 0 : 2);
        inner = new QVBoxLayout(card);
        inner->setContentsMargins(16, 16, 16, 4);
        column->addWidget(card);
        column->addStretch(1);
        outer->addWidget(new ReaderSurface(content));
        // The 400-pixel height is only provisional; fit() replaces it with the height the layout
        // needs.
        window.resize(width, 400);
    }
    // Showing and processing events first lets the layouts polish before totalHeightForWidth is
    // asked; the second pass applies the resize before any screenshot.
    void fit() {
        window.show();
        QCoreApplication::processEvents();
        window.resize(window.width(), window.layout()->totalHeightForWidth(window.width()));
        QCoreApplication::processEvents();
    }
    QWidget window;
    Card* card;
    QVBoxLayout* inner;
};

} // namespace

class TestLampScreenshots : public QObject {
    Q_OBJECT
private slots:
    // Flushes widgets queued with deleteLater so that one row's widgets are gone before the next
    // row starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void lampBlock_data() {
        QTest::addColumn<QString>("skin"); // empty: no skin (the daily verse)
        QTest::newRow("no_skin") << QString();
        QTest::newRow("paper") << u"paper"_s;
        QTest::newRow("white") << u"white"_s;
        QTest::newRow("green") << u"green"_s;
        QTest::newRow("night") << u"night"_s;
    }
    void lampBlock() {
        QFETCH(QString, skin);
        const std::optional<ReaderSkin> chosen = ReaderSkin::byId(skin);
        // When no skin is chosen, `dark` stays false and the light app look is used.
        const bool dark = chosen && chosen->dark;
        // The platform is declared before the page, so it outlives every widget the test builds.
        test::TestPlatform p;
        auto look = test::useAppLook(dark);
        test::runTask(InsightService::addRecord(u"stage_01"_s, u"1.3"_s, 1,
                                                u"光是为了看见路，也看见同路的人。"_s, InsightKind::lamp));
        Page page(chosen);
        LampVerseList* list = buildLampVerseList(kLamp, u"1.3"_s, u"stage_01"_s, chosen);
        page.inner->addWidget(list);
        page.fit();
        // kLamp holds a single 📖 verse, so exactly one block is expected.
        QCOMPARE(list->blocks().size(), 1);
        // The file name takes the row tag, e.g. "lamp_block_night"; an empty returned path fails
        // the test.
        QVERIFY(!test::saveScreenshot(&page.window,
                                      u"lamp_block_"_s + QString::fromLatin1(QTest::currentDataTag()))
                     .isEmpty());
    }

    void lampBlockLargeKai() {
        test::TestPlatform p;
        auto look = test::useAppLook(false);
        // The font and scale are set before the list is built, so the blocks are laid out with
        // them.
        test::runTask(ReaderSettings::instance().setFont(u"kai"_s));
        test::runTask(ReaderSettings::instance().setScaleIndex(3));
        Page page(ReaderSkin::paper());
        page.inner->addWidget(buildLampVerseList(kLamp, u"1.3"_s, u"stage_01"_s, ReaderSkin::paper()));
        page.fit();
        QVERIFY(!test::saveScreenshot(&page.window, u"lamp_block_kai_1.3"_s).isEmpty());
    }

    // Each row pairs a skin with a page width; the same paper table is captured at 520 and at 300
    // pixels.
    void table_data() {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<int>("width");
        QTest::newRow("paper_fits") << u"paper"_s << 520;
        QTest::newRow("paper_cut") << u"paper"_s << 300;
        QTest::newRow("night_cut") << u"night"_s << 300;
    }
    void table() {
        QFETCH(QString, skin);
        QFETCH(int, width);
        const ReaderSkin chosen = *ReaderSkin::byId(skin);
        test::TestPlatform p;
        auto look = test::useAppLook(chosen.dark);
        Page page(chosen, width);
        auto* intro = new QLabel(u"把这一周要走的路写成一张表："_s);
        QPalette pal = intro->palette();
        // The intro label takes the skin's text colour rather than the app palette.
        pal.setColor(QPalette::WindowText, chosen.text);
        intro->setPalette(pal);
        page.inner->addWidget(intro);
        // The header row has four cells, while the last row has only two.
        page.inner->addWidget(
            new OverflowTableView({{u"阶段"_s, u"我要做的事"_s, u"同行的人"_s, u"时间"_s},
                                   {u"第一程"_s, u"每天早上读一段经文"_s, u"小组的朋友"_s, u"三月"_s},
                                   {u"第二程"_s, u"写下一件蒙恩的事"_s}},
                                  chosen));
        page.inner->addSpacing(12);
        page.fit();
        QVERIFY(!test::saveScreenshot(&page.window,
                                      u"overflow_table_"_s + QString::fromLatin1(QTest::currentDataTag()))
                     .isEmpty());
    }
};

QTEST_MAIN(TestLampScreenshots)
#include "tst_lamp_screenshots.moc"
