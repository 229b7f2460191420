/*
 * Screenshots a reading page's block card filled with answer tiles, in a light and a dark row.
 * Each row installs the app look and the paper or night skin. It stores reflections at two clock
 * times, an action plan record and a table cell through the services, so the tiles have saved
 * answers to show. The page helper builds the window and card and returns the card's column
 * through a reference; the test fills it with question tiles, a challenge tile with half-typed
 * text and two plan tables. Pixels read back from the saved screenshot check the page colour at
 * the corner and the card colour inside a table cell.
 */
#include "services/action_plan_service.h"
#include "services/reflection_service.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "support/type_text.h"
#include "ui/card.h"
#include "ui/growing_text_field.h"
#include "widgets/editable_plan_table.h"
#include "widgets/path_challenge_tile.h"
#include "widgets/well_question_tile.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

const QString kStage = u"stage_03"_s;
const QString kSection = u"3.2"_s;

// A reading page's block card in the skin, holding what the test puts in.
QWidget* page(const ReaderSkin& skin, QVBoxLayout*& column) {
    auto* window = new QWidget;
    window->setAutoFillBackground(true);
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, skin.background);
    window->setPalette(pal);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(16, 16, 16, 16);
    auto* card = new Card(window);
    card->setColor(skin.card);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(16, 12, 16, 16);
    inner->setSpacing(0);
    outer->addWidget(card);
    outer->addStretch(1);
    column = inner;
    return window;
}

} // namespace

class TestTileScreenshots : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void tiles_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void tiles() {
        QFETCH(bool, dark);
        // The look is held for the whole row and released when the function returns.
        auto look = test::useAppLook(dark);
        test::TestPlatform p;
        const ReaderSkin skin = dark ? ReaderSkin::night() : ReaderSkin::paper();
        // The clock is moved before each reflection is saved, so the two records get different
        // times.
        p.clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(8, 5)));
        test::runTask(ReflectionService::addRecord(kStage, kSection, 1,
                                                   u"我在等一个确定的答复，其实是在等自己放手。"_s));
        p.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(21, 40)));
        test::runTask(ReflectionService::addRecord(kStage, kSection, 1, u"今天又想了一次：等候也是功课。"_s));
        test::runTask(ActionPlanService::addRecord(kStage, kSection, 1, u"每晚睡前写下一件蒙供应的小事。"_s));
        test::runTask(ActionPlanService::setCell(kStage, kSection, 0, 1, 2, u"晨祷十分钟"_s));

        QVBoxLayout* column = nullptr;
        // Owning the window in a unique_ptr frees it and every tile when the row ends or a check
        // fails.
        std::unique_ptr<QWidget> window(page(skin, column));
        window->resize(440, 1500);
        column->addWidget(new WellQuestionTile(WellQuestionTile::wellQuestion(
            kStage, kSection, 1, u"在这一周里，你在等候什么？你如何看待这份等候？"_s, u"等候的功课"_s,
            QColor(0xFF9A7DC8), skin)));
        column->addWidget(new WellQuestionTile(WellQuestionTile::stopoverQuestion(
            kStage, 2, u"这一程走下来，哪一句话你想带着继续上路？"_s, skin)));
        auto* challenge = new PathChallengeTile({.stageId = kStage,
                                                 .sectionId = kSection,
                                                 .index = 1,
                                                 .challenge = u"记下一件今天蒙供应的事\n写在手机备忘录里。"_s,
                                                 .accent = QColor(0xFF5AADAD),
                                                 .skin = skin});
        column->addWidget(challenge);
        column->addWidget(new EditablePlanTable({.rows = {{u"项目"_s, u"周一"_s, u"周二"_s},
                                                          {u"早起读经"_s, u"已完成"_s},
                                                          {u"记录供应"_s, QString(), u"写了"_s}},
                                                 .stageId = kStage,
                                                 .sectionId = kSection,
                                                 .tableIndex = 0,
                                                 .accent = QColor(0xFF5AADAD),
                                                 .skin = skin}));
        column->addWidget(new EditablePlanTable(
            {.rows = {{u"周次"_s, u"目标"_s, u"本周的具体行动"_s, u"阻碍"_s, u"谁可以同行"_s, u"完成"_s},
                      {u"第一周"_s, u"每日读经十分钟"_s, QString(), QString(), QString(), QString()},
                      {u"第二周"_s, u"每周一次分享"_s, QString(), QString(), QString(), QString()}},
             .stageId = kStage,
             .sectionId = kSection,
             .tableIndex = 1,
             .accent = QColor(0xFF5AADAD),
             .skin = skin}));
        window->show();
        // Half-typed text in the challenge's field, with the cursor in it.
        challenge->field()->setFocus();
        test::typeText(challenge->field(), u"先从周一开始"_s);

        const QString path = test::saveScreenshot(
            window.get(), u"answer_tiles_"_s + QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!path.isEmpty());
        QImage shot(path);
        QVERIFY(!shot.isNull());
        // Pixel (4, 4) lies in the window's 16 px margin, outside the card.
        QCOMPARE(shot.pixelColor(4, 4), skin.background);
        // A body cell lies on the block's card, not on the page colour.
        auto* table = window->findChild<EditablePlanTable*>(u"editablePlanTable_0"_s);
        QLabel* cell = table->cellLabel(1, 1);
        // The point is 3 px in from the cell's bottom-right corner, mapped to window coordinates.
        // Card colour there shows that the cell label paints no background of its own over the
        // card.
        const QPoint inCell = cell->mapTo(window.get(), QPoint(cell->width() - 3, cell->height() - 3));
        QCOMPARE(shot.pixelColor(inCell), skin.card);
    }
};

QTEST_MAIN(TestTileScreenshots)
#include "tst_tile_screenshots.moc"
