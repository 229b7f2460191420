/*
 * Tests the home page: its stage cards from the course index, the progress banner from read marks
 * and opening days, and taps that open stage and guide pages. It also checks a grid whose column
 * count and card ratio follow the window width. Shown creates a HomePageNew as the first page of a
 * shown stack and reads labels by object name. useIndex places a JSON value in the content cache
 * under the index path, so a test can swap in its own index before the page is built.
 */
#include "core/home_banner.h"
#include "core/stage_grid_shape.h"
#include "core/stage_palette.h"
#include "platform/platform.h"
#include "screens/guide_page.h"
#include "screens/home_page_new.h"
#include "screens/stage_detail_screen.h"
#include "services/content_service.h"
#include "support/flush_posted_events.h"
#include "support/store_read_marks.h"
#include "support/test_platform.h"
#include "ui/app_bar.h"
#include "ui/elided_label.h"
#include "ui/fonts.h"
#include "ui/gradient_card.h"
#include "ui/navigation_stack.h"
#include "ui/placeholder_page.h"
#include "ui/ratio_grid_layout.h"
#include "ui/refresh_notifier.h"
#include "ui/theme_controller.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

namespace {

const QString kIndex = QStringLiteral("assets/data/index.json");

// The page gets this value when it asks the content service for the index, so it takes effect only
// for pages built afterwards.
void useIndex(const Json& index) {
    Platform::state<ContentService::Cache>()._jsonCache.insert(kIndex, std::make_shared<const Json>(index));
}

// The home page as the first page of a navigation stack in a shown window.
struct Shown {
    NavigationStack stack;
    // A QPointer, so page reads as null once the stack deletes the page.
    QPointer<HomePageNew> page;
    explicit Shown(QSize size = {420, 860}) {
        stack.resize(size);
        page = new HomePageNew;
        stack.push(page);
        stack.show();
        QCoreApplication::processEvents();
    }
    QString text(const char* name) const {
        if (auto* l = page->findChild<QLabel*>(QLatin1String(name)))
            return l->text();
        if (auto* e = page->findChild<ElidedLabel*>(QLatin1String(name)))
            return e->text();
        return QStringLiteral("<none>");
    }
};

} // namespace

class TestHomePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }
    void cleanup() { test::flushPostedEvents(); }

    void showsEveryStageOfTheIndex();
    void bannerFromTheReadMapAndStreak();
    void homeRefreshReloadsTheBanner();
    void tappingAStageOpensItsPage();
    void stageWithoutIdOpensByPosition();
    void guideCardsOpenTheirPages_data();
    void guideCardsOpenTheirPages();
    void missingIndex();
    void gridFollowsTheWidth();
    void darkAppKeepsTheTextsReadable();
};

void TestHomePage::showsEveryStageOfTheIndex() {
    TestPlatform p;
    Shown s;
    // The packaged index lists 24 stages.
    QCOMPARE(s.page->stageCards().size(), 24);
    QCOMPARE(s.page->appBar()->title(), QStringLiteral("Lumavo · 二十四程"));
    QCOMPARE(s.page->appBar()->subtitle(), QStringLiteral("一程一里，慢慢前行"));
    QCOMPARE(s.text("stageCount"), QStringLiteral("共24程"));
    QCOMPARE(s.text("versionName"), QStringLiteral("7.6.3"));
    GradientCard* first = s.page->stageCards().first();
    QCOMPARE(first->findChild<QLabel*>("stageBadge")->text(), QStringLiteral("第1程"));
    QCOMPARE(first->findChild<ElidedLabel*>("stageTitle")->text(), QStringLiteral("启程"));
    QCOMPARE(first->findChild<ElidedLabel*>("stageMeta")->text(),
             QStringLiteral("共5里路 · 离开，是为了跟随那位创造的主"));
    // The first card's gradient starts at the palette's first colour for stage index 0.
    QCOMPARE(first->fromColor(), QColor::fromRgba(StagePalette::_getStageColors(0).first));
    for (const char* name :
         {"progressBanner", "prefaceCard", "tocCard", "perspectiveCard", "liveClassCard", "conclusionCard"})
        QVERIFY2(s.page->findChild<GradientCard*>(QLatin1String(name)), name);
}

void TestHomePage::bannerFromTheReadMapAndStreak() {
    TestPlatform p;
    {
        // The first page lives in this block, so it is gone before the opening days and read marks
        // change.
        Shown s;
        QTRY_VERIFY(s.page->progress());
        QCOMPARE(s.text("bannerStage"), QStringLiteral("启程"));
        QCOMPARE(s.text("bannerHint"), QStringLiteral("今日启程，走向旷野"));
        QCOMPARE(s.text("bannerStreak"), QStringLiteral("连续 1 天")); // this load recorded today
        // The verse is derived from the clock's current time alone.
        QCOMPARE(s.text("bannerVerse"), HomeBanner::sayingOfTheDay(p.clock.now()));
    }
    // Yesterday and the day before were opening days too.
    p.prefs().setString("app_open_days_v1", R"(["2026-02-27","2026-02-28"])");
    // With marks in stages 3 and 11, the banner shows stage 11 and switches to the reading hint.
    storeReadMarks({"stage_03.3.2", "stage_11.1.1"});
    Shown s;
    QTRY_VERIFY(s.page->progress());
    QCOMPARE(s.text("bannerStage"), QStringLiteral("第 11 程"));
    QCOMPARE(s.text("bannerHint"), QStringLiteral("你读到这里"));
    // The two stored days plus today give a streak of 3.
    QCOMPARE(s.text("bannerStreak"), QStringLiteral("连续 3 天"));
}

void TestHomePage::homeRefreshReloadsTheBanner() {
    TestPlatform p;
    Shown s;
    QTRY_VERIFY(s.page->progress());
    QCOMPARE(s.text("bannerStage"), QStringLiteral("启程"));
    // The spy counts the times the banner shows fresh progress after a refresh.
    QSignalSpy shown(s.page.data(), &HomePageNew::progressShown);
    storeReadMarks({"stage_04.4.2"});
    // The clock moves one day on, so the refresh records a second opening day and the streak
    // reaches 2.
    p.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    homeRefresh().bump();
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(s.text("bannerStage"), QStringLiteral("第 4 程"));
    QCOMPARE(s.text("bannerStreak"), QStringLiteral("连续 2 天"));
    QCOMPARE(s.text("bannerVerse"), HomeBanner::sayingOfTheDay(p.clock.now()));
    // The index is not read again: a changed one shows only on a new page.
    Json smaller = Json::object({{"stages", Json::array({Json::object({{"title", "一"}})})}});
    useIndex(smaller);
    homeRefresh().bump();
    QTRY_COMPARE(shown.count(), 2);
    // The page already shown keeps its 24 cards, while a page built afterwards reads the one-stage
    // index from the cache.
    QCOMPARE(s.page->stageCards().size(), 24);
    QCOMPARE(HomePageNew().stageCards().size(), 1);
}

void TestHomePage::tappingAStageOpensItsPage() {
    TestPlatform p;
    Shown s;
    QTest::mouseClick(s.page->stageCards()[4], Qt::LeftButton);
    // The tap pushes the stage's page on top; popping it shows the home page again.
    auto* stage = qobject_cast<StageDetailScreenNew*>(s.stack.top());
    QVERIFY(stage);
    QCOMPARE(stage->stageId(), QStringLiteral("stage_05"));
    QCOMPARE(jsonString(stage->stage(), "title"), QStringLiteral("根基"));
    QCOMPARE(s.stack.depth(), 2);
    s.stack.pop();
    QCOMPARE(s.stack.top(), s.page.data());
}

void TestHomePage::stageWithoutIdOpensByPosition() {
    TestPlatform p;
    // These stages carry only titles and no ids.
    Json index = Json::object({{"title", "测试"}, {"stages", Json::array()}});
    for (int k = 0; k < 6; ++k)
        index["stages"].push_back(Json::object({{"title", "第" + std::to_string(k + 1)}}));
    useIndex(index);
    Shown s;
    QCOMPARE(s.page->stageCards().size(), 6);
    QCOMPARE(s.text("stageCount"), QStringLiteral("共6程"));
    // Badge numbers come from position, so the fifth card reads 第5程.
    QCOMPARE(s.page->stageCards()[4]->findChild<QLabel*>("stageBadge")->text(), QStringLiteral("第5程"));
    QTest::mouseClick(s.page->stageCards()[4], Qt::LeftButton);
    auto* stage = qobject_cast<StageDetailScreenNew*>(s.stack.top());
    QVERIFY(stage);
    // A stage without an id opens under its two-digit position, "05" for the fifth card.
    QCOMPARE(stage->stageId(), QStringLiteral("05"));
    QTRY_VERIFY(stage->isBuilt());
    QCOMPARE(stage->sectionCards().size(), 3); // stage_05.json, by position
}

void TestHomePage::guideCardsOpenTheirPages_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("page");
    // Each row pairs a home card's object name with the default title of the page it opens.
    QTest::newRow("preface") << "prefaceCard"
                             << "前言";
    QTest::newRow("toc") << "tocCard"
                         << "简要目录";
    QTest::newRow("perspectives") << "perspectiveCard"
                                  << "视角说明";
    QTest::newRow("conclusion") << "conclusionCard"
                                << "全书结语";
}

void TestHomePage::guideCardsOpenTheirPages() {
    QFETCH(QString, card);
    QFETCH(QString, page);
    TestPlatform p;
    Shown s;
    auto* c = s.page->findChild<GradientCard*>(card);
    QVERIFY(c);
    QTest::mouseClick(c, Qt::LeftButton);
    if (card == QLatin1String("liveClassCard")) { // not built yet
        auto* top = qobject_cast<PlaceholderPage*>(s.stack.top());
        QVERIFY(top);
        QCOMPARE(top->standsFor(), page);
        return;
    }
    auto* top = qobject_cast<GuidePage*>(s.stack.top());
    QVERIFY(top);
    // Waits until the page has loaded its file before reading the title.
    QTRY_VERIFY(!top->isLoading());
    QCOMPARE(top->appBar()->title(), page); // the packaged file's title is the default title
}

void TestHomePage::missingIndex() {
    TestPlatform p;
    // An empty object stands for an index with neither title nor stages.
    useIndex(Json::object());
    Shown s;
    // The title falls back to the app name and the subtitle label is hidden, while the banner and
    // the conclusion card still appear.
    QCOMPARE(s.page->appBar()->title(), QStringLiteral("Lumavo"));
    QVERIFY(!s.page->appBar()->subtitleLabel()->isVisible());
    QCOMPARE(s.text("stageCount"), QStringLiteral("共0程"));
    QVERIFY(s.page->stageCards().isEmpty());
    QTRY_VERIFY(s.page->findChild<GradientCard*>("progressBanner")->isVisible());
    QVERIFY(s.page->findChild<GradientCard*>("conclusionCard"));
}

void TestHomePage::gridFollowsTheWidth() {
    TestPlatform p;
    Shown s({1200, 900});
    auto* scroll = s.page->findChild<QScrollArea*>("homeScroll");
    QCOMPARE(scroll->width(), 1200);
    // At 1200 px the grid has four columns.
    QCOMPARE(s.page->stageGrid()->columns(), 4);
    // A 760 px column, centred.
    QWidget* grid = s.page->findChild<QWidget*>("stageGrid");
    const int viewport = scroll->viewport()->width();
    QCOMPARE(grid->width(), 760);
    // The grid is 760 px wide and centred; a 1180 px viewport, for example, would place it at
    // (1180 - 760) / 2 = 210.
    QCOMPARE(grid->mapTo(scroll->viewport(), QPoint(0, 0)).x(), (viewport - 760) / 2);
    QCOMPARE(s.page->stageGrid()->aspectRatio(),
             StageGridShape::stageAspectRatio(1200, scroll->height(), 24));
    // At 701 px the grid still has three columns and at 700 px it has two, so the step lies
    // between those widths.
    s.stack.resize(701, 900);
    QTRY_COMPARE(s.page->stageGrid()->columns(), 3);
    s.stack.resize(700, 900);
    QTRY_COMPARE(s.page->stageGrid()->columns(), 2);
    // Cards keep the ratio (of their boxes, without the shadows' room) and fill the column.
    GradientCard* card = s.page->stageCards()[0];
    auto boxRatio = [card] {
        const QRect box = card->rect().marginsRemoved(card->contentsMargins());
        return qreal(box.width()) / box.height();
    };
    // The box ratio may differ from the grid's by up to 0.03, since card sizes are whole pixels.
    QTRY_VERIFY(std::abs(boxRatio() - s.page->stageGrid()->aspectRatio()) < 0.03);
}

void TestHomePage::darkAppKeepsTheTextsReadable() {
    TestPlatform p;
    ThemeController themes(false);
    // A zero switch duration lets the palette checks right after setDark see the new theme.
    themes.setSwitchDuration(0);
    Shown s;
    auto* heading = s.page->findChild<QLabel*>("stagesHeading");
    // The light page background is a fixed colour, while the heading uses the scheme's onSurface
    // colour.
    QCOMPARE(s.page->palette().color(QPalette::Window), QColor::fromRgba(0xFFFDF8F3));
    QCOMPARE(heading->palette().color(QPalette::WindowText), themes.theme().colorScheme.onSurface);
    themes.setDark(true);
    QCOMPARE(s.page->palette().color(QPalette::Window), themes.theme().pageBackground);
    QCOMPARE(heading->palette().color(QPalette::WindowText), themes.theme().colorScheme.onSurface);
    // In dark mode the heading's text must stay light, with lightness above 180.
    QVERIFY(heading->palette().color(QPalette::WindowText).lightness() > 180);
}

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
