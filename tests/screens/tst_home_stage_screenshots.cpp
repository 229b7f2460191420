/*
 * Renders the home page and the stage detail screen at several window sizes, themes and reader
 * skins, and saves each one as a screenshot named after its data row. Each test function sets up a
 * test platform and picks light or dark looks. It stores a few read marks, shows the screen on a
 * navigation stack, waits until the screen has loaded, and can scroll down to a grid before
 * saving. The stage test then reads one pixel back from the saved image to check that it has the
 * skin's background colour.
 */
#include "screens/home_page_new.h"
#include "screens/stage_detail_screen.h"
#include "services/reader_settings.h"
#include "support/flush_posted_events.h"
#include "support/packaged_stage_entry.h"
#include "support/screenshots.h"
#include "support/store_read_marks.h"
#include "support/test_platform.h"
#include "ui/navigation_stack.h"
#include "ui/page.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

class TestHomeStageScreenshots : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls cleanup after every data row, so posted events left by one row's widgets are
    // drained before the next row builds its own.
    void cleanup() { test::flushPostedEvents(); }
    void home_data();
    void home();
    void stage_data();
    void stage();
};

// There are five rows, and the "scrolled" ones bring the stage grid into view instead of shooting
// the top of the page.
void TestHomeStageScreenshots::home_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("scrolled");
    QTest::newRow("light") << false << QSize(420, 860) << false;
    QTest::newRow("light_grid") << false << QSize(420, 860) << true;
    QTest::newRow("dark") << true << QSize(420, 860) << false;
    QTest::newRow("wide_light") << false << QSize(1200, 900) << true;
    QTest::newRow("wide_dark") << true << QSize(1200, 900) << true;
}

void TestHomeStageScreenshots::home() {
    QFETCH(bool, dark);
    QFETCH(QSize, size);
    QFETCH(bool, scrolled);
    TestPlatform p;
    auto look = useAppLook(dark);
    storeReadMarks({"stage_02.2.1", "stage_03.3.1"});
    NavigationStack stack;
    stack.resize(size);
    auto* page = new HomePageNew;
    stack.push(page);
    stack.show();
    // Polls until the page reports progress, for up to QtTest's default five seconds, so the shot
    // is not taken before the page has loaded.
    QTRY_VERIFY(page->progress());
    if (scrolled) {
        auto* scroll = page->findChild<QScrollArea*>("homeScroll");
        QWidget* grid = page->findChild<QWidget*>("stageGrid");
        // The scroll value is the grid's y less 60, so a grid at y 700 gives 640; QScrollBar
        // clamps the value to its range when the page cannot scroll that far.
        scroll->verticalScrollBar()->setValue(grid->y() - 60);
    }
    // The file name is "home_" plus the row tag, as in "home_wide_dark"; an empty path means the
    // save failed.
    QVERIFY(!saveScreenshot(&stack, QStringLiteral("home_") + QString::fromLatin1(QTest::currentDataTag()))
                 .isEmpty());
}

void TestHomeStageScreenshots::stage_data() {
    QTest::addColumn<QString>("stageId");
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("scrolled");
    QTest::addColumn<QSize>("size");
    // Each mode adds four rows, eight in all, and the three light-skin rows below bring the total
    // to eleven.
    for (bool dark : {false, true}) {
        const char* mode = dark ? "dark" : "light";
        const QString skin = dark ? QStringLiteral("night") : QStringLiteral("paper");
        QTest::addRow("stage_02_%s", mode) << "stage_02" << skin << false << QSize(420, 900);
        QTest::addRow("stage_02_grid_%s", mode) << "stage_02" << skin << true << QSize(420, 900);
        QTest::addRow("stage_05_stopover_%s", mode) << "stage_05" << skin << true << QSize(420, 900);
        QTest::addRow("stage_19_%s", mode) << "stage_19" << skin << false << QSize(960, 800);
    }
    // The light skins each paint their own page; a wide window keeps the 760 px column.
    QTest::addRow("stage_02_white") << "stage_02" << QStringLiteral("white") << false << QSize(420, 900);
    QTest::addRow("stage_02_green") << "stage_02" << QStringLiteral("green") << false << QSize(420, 900);
    QTest::addRow("stage_02_wide_green") << "stage_02" << QStringLiteral("green") << true << QSize(1600, 900);
}

void TestHomeStageScreenshots::stage() {
    QFETCH(QString, stageId);
    QFETCH(QString, skin);
    QFETCH(bool, scrolled);
    QFETCH(QSize, size);
    TestPlatform p;
    // The row's skin id has to be one that byId knows, since its result is dereferenced at once.
    const ReaderSkin shownSkin = *ReaderSkin::byId(skin);
    auto look = useAppLook(shownSkin.dark);
    // The skin is set and its task run before the screen is made, so the screen opens in that
    // skin.
    runTask(ReaderSettings::instance().setSkin(shownSkin));
    storeReadMarks({"stage_02.2.1", "stage_02.2.3", "stage_05.5.1", "stage_19.19.2"});
    NavigationStack stack;
    stack.resize(size);
    stack.push(new Page(QStringLiteral("首页")));
    auto* page = new StageDetailScreenNew(stageId, packagedStageEntry(stageId));
    stack.push(page);
    stack.show();
    QTRY_VERIFY(page->isBuilt());
    // Waiting for a non-empty set of read ids makes sure the stored marks have reached the page
    // before it is scrolled or shot.
    QTRY_VERIFY(!page->readIds().isEmpty());
    if (scrolled) {
        auto* scroll = page->findChild<QScrollArea*>("stageScroll");
        QWidget* grid = page->findChild<QWidget*>("sectionGrid");
        // Lets posted layout work run, so the grid's y is final before it becomes the scroll
        // target.
        QCoreApplication::processEvents();
        scroll->verticalScrollBar()->setValue(grid->y() - 40);
    }
    // Unlike the home shots, the name here is the bare row tag, such as "stage_02_grid_dark".
    const QString path = saveScreenshot(&stack, QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(!path.isEmpty());
    // The skin's page colour beside the cards.
    const QImage shot(path);
    // Samples x 3, two thirds of the way down, so a 900 px tall shot gives y 600; the colours are
    // compared by their "#rrggbb" names, so alpha plays no part.
    QCOMPARE(shot.pixelColor(3, shot.height() * 2 / 3).name(), shownSkin.background.name());
}

QTEST_MAIN(TestHomeStageScreenshots)
#include "tst_home_stage_screenshots.moc"
