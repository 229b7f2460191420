#include "platform/platform.h"
#include "screens/home_page_new.h"
#include "screens/stage_detail_screen.h"
#include "services/content_service.h"
#include "support/flush_posted_events.h"
#include "support/read_map_of.h"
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

void useIndex(const Json& index) {
    Platform::state<ContentService::Cache>()._jsonCache.insert(kIndex, std::make_shared<const Json>(index));
}

// The home page as the first page of a navigation stack in a shown window.
struct Shown {
    NavigationStack stack;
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

    void sayingOfTheDay_data();
    void sayingOfTheDay();
    void currentStage_data();
    void currentStage();
    void columnsAndMargins_data();
    void columnsAndMargins();
    void aspectRatio_data();
    void aspectRatio();
    void stageMeta_data();
    void stageMeta();
    void entryFallbacksAndPalette();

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

void TestHomePage::sayingOfTheDay_data() {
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

void TestHomePage::sayingOfTheDay() {
    QFETCH(QDateTime, now);
    QFETCH(int, row);
    QCOMPARE(HomePageNew::sayingRow(now), row);
    static const QStringList sayings = {"不是与别人赛跑，是与自己里面的呼召对齐。",
                                        "根若稳，枝自然舒展。",
                                        "真正的成功，是生命的成熟。",
                                        "Lumavo，一程一里，慢慢前行。",
                                        "听见旷野的声音，才听得见呼召。",
                                        "你不是孤身上路，有一群路人同行。",
                                        "今日所需的力量，今日必不缺席。"};
    QCOMPARE(HomePageNew::sayingOfTheDay(now), sayings[row]);
}

void TestHomePage::currentStage_data() {
    QTest::addColumn<QStringList>("keys");
    QTest::addColumn<qint64>("stage");
    QTest::newRow("two stages") << QStringList{"stage_03.3.2", "stage_11.1.1"} << qint64(11);
    QTest::newRow("empty") << QStringList{} << qint64(0);
    QTest::newRow("stopover counts") << QStringList{"stage_07.zhu", "stage_02.2.1"} << qint64(7);
    QTest::newRow("no dot after the digits") << QStringList{"stage_09", "stage_04.4.1"} << qint64(4);
    QTest::newRow("digits too long are skipped")
        << QStringList{"stage_99999999999999999999.1.1", "stage_05.5.2"} << qint64(5);
    QTest::newRow("first match of a key") << QStringList{"x.stage_02.stage_08.1"} << qint64(2);
}

void TestHomePage::currentStage() {
    QFETCH(QStringList, keys);
    QFETCH(qint64, stage);
    QCOMPARE(HomePageNew::currentStageOf(readMapOf(keys)), stage);
}

void TestHomePage::columnsAndMargins_data() {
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

// A stage page's section grid breaks at the home grid's widths.
void TestHomePage::columnsAndMargins() {
    QFETCH(int, width);
    QFETCH(int, columns);
    QFETCH(int, margin);
    QCOMPARE(HomePageNew::gridColumns(width), columns);
    QCOMPARE(StageDetailScreenNew::gridColumns(width), columns);
    QCOMPARE(HomePageNew::sideMargin(width), margin);
}

void TestHomePage::aspectRatio_data() {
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

void TestHomePage::aspectRatio() {
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(int, stages);
    QFETCH(qreal, ratio);
    QCOMPARE(HomePageNew::stageAspectRatio(width, height, stages), ratio);
}

void TestHomePage::stageMeta_data() {
    QTest::addColumn<Json>("count");
    QTest::addColumn<QString>("perspective");
    QTest::addColumn<QString>("line");
    QTest::newRow("13") << Json(13) << ""
                        << "共12里路";
    QTest::newRow("text 13") << Json("13") << ""
                             << "共12里路";
    QTest::newRow("1") << Json(1) << ""
                       << "共0里路";
    QTest::newRow("0") << Json(0) << ""
                       << "共0里路";
    QTest::newRow("missing") << Json() << ""
                             << "共0里路";
    QTest::newRow("not a number") << Json("十三") << ""
                                  << "共0里路";
    QTest::newRow("a real is no integer") << Json(13.0) << ""
                                          << "共0里路";
    QTest::newRow("with perspective") << Json(6) << "离开，是为了跟随"
                                      << "共5里路 · 离开，是为了跟随";
}

void TestHomePage::stageMeta() {
    QFETCH(Json, count);
    QFETCH(QString, perspective);
    QFETCH(QString, line);
    QCOMPARE(HomePageNew::_stageMeta(count, perspective), line);
}

void TestHomePage::entryFallbacksAndPalette() {
    QCOMPARE(HomePageNew::stageIdOf(Json::object(), 4), QStringLiteral("05"));
    QCOMPARE(HomePageNew::stageIdOf(Json::object({{"id", "stage_07"}}), 4), QStringLiteral("stage_07"));
    QCOMPARE(HomePageNew::stageNumberOf(Json::object(), 4), QStringLiteral("5"));
    QCOMPARE(HomePageNew::stageNumberOf(Json::object({{"number", "十"}}), 4), QStringLiteral("十"));
    QCOMPARE(HomePageNew::_getStageColors(24), HomePageNew::_getStageColors(0));
    QCOMPARE(HomePageNew::_getStageColors(-1), HomePageNew::_getStageColors(23));
    QCOMPARE(HomePageNew::_getStageColors(23).second, QColor::fromRgba(0xFF8AAC66));
}

void TestHomePage::showsEveryStageOfTheIndex() {
    TestPlatform p;
    Shown s;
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
    QCOMPARE(first->fromColor(), HomePageNew::_getStageColors(0).first);
    for (const char* name :
         {"progressBanner", "prefaceCard", "tocCard", "perspectiveCard", "liveClassCard", "conclusionCard"})
        QVERIFY2(s.page->findChild<GradientCard*>(QLatin1String(name)), name);
}

void TestHomePage::bannerFromTheReadMapAndStreak() {
    TestPlatform p;
    {
        Shown s;
        QTRY_VERIFY(s.page->progress());
        QCOMPARE(s.text("bannerStage"), QStringLiteral("启程"));
        QCOMPARE(s.text("bannerHint"), QStringLiteral("今日启程，走向旷野"));
        QCOMPARE(s.text("bannerStreak"), QStringLiteral("连续 1 天")); // this load recorded today
        QCOMPARE(s.text("bannerVerse"), HomePageNew::sayingOfTheDay(p.clock.now()));
    }
    // Yesterday and the day before were opening days too.
    p.prefs().setString("app_open_days_v1", R"(["2026-02-27","2026-02-28"])");
    storeReadMarks({"stage_03.3.2", "stage_11.1.1"});
    Shown s;
    QTRY_VERIFY(s.page->progress());
    QCOMPARE(s.text("bannerStage"), QStringLiteral("第 11 程"));
    QCOMPARE(s.text("bannerHint"), QStringLiteral("你读到这里"));
    QCOMPARE(s.text("bannerStreak"), QStringLiteral("连续 3 天"));
}

void TestHomePage::homeRefreshReloadsTheBanner() {
    TestPlatform p;
    Shown s;
    QTRY_VERIFY(s.page->progress());
    QCOMPARE(s.text("bannerStage"), QStringLiteral("启程"));
    QSignalSpy shown(s.page.data(), &HomePageNew::progressShown);
    storeReadMarks({"stage_04.4.2"});
    p.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(8, 0)));
    homeRefresh().bump();
    QTRY_COMPARE(shown.count(), 1);
    QCOMPARE(s.text("bannerStage"), QStringLiteral("第 4 程"));
    QCOMPARE(s.text("bannerStreak"), QStringLiteral("连续 2 天"));
    QCOMPARE(s.text("bannerVerse"), HomePageNew::sayingOfTheDay(p.clock.now()));
    // The index is not read again: a changed one shows only on a new page.
    Json smaller = Json::object({{"stages", Json::array({Json::object({{"title", "一"}})})}});
    useIndex(smaller);
    homeRefresh().bump();
    QTRY_COMPARE(shown.count(), 2);
    QCOMPARE(s.page->stageCards().size(), 24);
    QCOMPARE(HomePageNew().stageCards().size(), 1);
}

void TestHomePage::tappingAStageOpensItsPage() {
    TestPlatform p;
    Shown s;
    QTest::mouseClick(s.page->stageCards()[4], Qt::LeftButton);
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
    Json index = Json::object({{"title", "测试"}, {"stages", Json::array()}});
    for (int k = 0; k < 6; ++k)
        index["stages"].push_back(Json::object({{"title", "第" + std::to_string(k + 1)}}));
    useIndex(index);
    Shown s;
    QCOMPARE(s.page->stageCards().size(), 6);
    QCOMPARE(s.text("stageCount"), QStringLiteral("共6程"));
    QCOMPARE(s.page->stageCards()[4]->findChild<QLabel*>("stageBadge")->text(), QStringLiteral("第5程"));
    QTest::mouseClick(s.page->stageCards()[4], Qt::LeftButton);
    auto* stage = qobject_cast<StageDetailScreenNew*>(s.stack.top());
    QVERIFY(stage);
    QCOMPARE(stage->stageId(), QStringLiteral("05"));
    QCOMPARE(stage->sectionCards().size(), 3); // stage_05.json, by position
}

void TestHomePage::guideCardsOpenTheirPages_data() {
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("page");
    QTest::newRow("preface") << "prefaceCard"
                             << "前言";
    QTest::newRow("toc") << "tocCard"
                         << "简要目录";
    QTest::newRow("perspectives") << "perspectiveCard"
                                  << "视角说明";
    QTest::newRow("live classes") << "liveClassCard"
                                  << "直播课堂";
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
    auto* top = qobject_cast<PlaceholderPage*>(s.stack.top());
    QVERIFY(top);
    QCOMPARE(top->standsFor(), page);
}

void TestHomePage::missingIndex() {
    TestPlatform p;
    useIndex(Json::object());
    Shown s;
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
    QCOMPARE(s.page->stageGrid()->columns(), 4);
    // A 760 px column, centred.
    QWidget* grid = s.page->findChild<QWidget*>("stageGrid");
    const int viewport = scroll->viewport()->width();
    QCOMPARE(grid->width(), 760);
    QCOMPARE(grid->mapTo(scroll->viewport(), QPoint(0, 0)).x(), (viewport - 760) / 2);
    QCOMPARE(s.page->stageGrid()->aspectRatio(), HomePageNew::stageAspectRatio(1200, scroll->height(), 24));
    s.stack.resize(701, 900);
    QTRY_COMPARE(s.page->stageGrid()->columns(), 3);
    s.stack.resize(700, 900);
    QTRY_COMPARE(s.page->stageGrid()->columns(), 2);
    // Cards keep the ratio and fill the column.
    GradientCard* card = s.page->stageCards()[0];
    QTRY_VERIFY(std::abs(qreal(card->width()) / card->height() - s.page->stageGrid()->aspectRatio()) < 0.03);
}

void TestHomePage::darkAppKeepsTheTextsReadable() {
    TestPlatform p;
    ThemeController themes(false);
    themes.setSwitchDuration(0);
    Shown s;
    auto* heading = s.page->findChild<QLabel*>("stagesHeading");
    QCOMPARE(s.page->palette().color(QPalette::Window), QColor::fromRgba(0xFFFDF8F3));
    QCOMPARE(heading->palette().color(QPalette::WindowText), themes.theme().colorScheme.onSurface);
    themes.setDark(true);
    QCOMPARE(s.page->palette().color(QPalette::Window), themes.theme().pageBackground);
    QCOMPARE(heading->palette().color(QPalette::WindowText), themes.theme().colorScheme.onSurface);
    QVERIFY(heading->palette().color(QPalette::WindowText).lightness() > 180);
}

QTEST_MAIN(TestHomePage)
#include "tst_home_page.moc"
