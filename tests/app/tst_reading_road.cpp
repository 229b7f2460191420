#include "app/lumavo_app.h"
#include "app/main_screen.h"
#include "app/splash_gate.h"
#include "core/read_map.h"
#include "screens/home_page_new.h"
#include "screens/reader/read_mark_button.h"
#include "screens/reader/section_detail_screen.h"
#include "screens/stage_detail_screen.h"
#include "services/access_service.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/alert_dialog.h"
#include "ui/gradient_card.h"
#include "ui/navigation_stack.h"
#include "widgets/stage_section_card.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

// The whole road a reader walks, offscreen: start, enter, open stage 1, open its first section, read to
// the end, mark it read, go back, and find it marked on the stage page and in the home banner.
class TestReadingRoad : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::processEvents(); }
    void fromStartToAMarkedSection();
};

void TestReadingRoad::fromStartToAMarkedSection() {
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("POST", "/api/v1/auth/device-login", FakeReply::json(200, R"({"token":"road.tok.en"})"));
    svc.on("POST", "/api/v1/content/read", FakeReply::json(200, "{}"));
    svc.on("GET", "/api/v1/content/read-history", FakeReply::json(200, R"({"items":[]})"));
    auto look = useAppLook(false);
    LumavoApp app(false);
    app.resize(480, 860);
    app.show();
    QVERIFY(QTest::qWaitForWindowExposed(&app));

    // Enter from the welcome screen.
    auto* gate = qobject_cast<SplashGate*>(app.navigation()->pageAt(0));
    QVERIFY(gate && gate->showWelcome());
    QTest::mouseClick(gate->current(), Qt::LeftButton);
    auto* main = qobject_cast<MainScreen*>(gate->current());
    QVERIFY(main);
    auto* home = qobject_cast<HomePageNew*>(main->currentPage());
    QVERIFY(home);
    QTRY_COMPARE(home->stageCards().size(), 24);
    QTRY_VERIFY(home->progress().has_value());
    QCOMPARE(home->progress()->currentStage, qint64(0));

    // Open stage 1.
    QTest::mouseClick(home->stageCards().first(), Qt::LeftButton);
    StageDetailScreenNew* stage = nullptr;
    QTRY_VERIFY((stage = qobject_cast<StageDetailScreenNew*>(app.navigation()->top())));
    QCOMPARE(stage->stageId(), QStringLiteral("stage_01"));
    QTRY_VERIFY(!stage->isLoading() && !stage->sectionCards().isEmpty());
    StageSectionCard* first = stage->sectionCards().first();
    QCOMPARE(first->cardId(), QStringLiteral("1.1"));
    QVERIFY(!first->isRead());

    // Open its first section and read it to the end at a reading pace.
    QTest::mouseClick(first, Qt::LeftButton);
    SectionDetailScreen* reader = nullptr;
    QTRY_VERIFY((reader = qobject_cast<SectionDetailScreen*>(app.navigation()->top())));
    QTRY_COMPARE(reader->view(), SectionDetailScreen::View::Section);
    QScrollBar* bar = reader->scrollArea()->verticalScrollBar();
    QTRY_VERIFY(bar->maximum() > 0);
    while (bar->value() < bar->maximum()) {
        p.clock.advance(250);
        bar->setValue(qMin(bar->maximum(), bar->value() + 120));
        QCoreApplication::processEvents();
    }
    QTRY_VERIFY(reader->readProgress() >= 0.99);
    QCOMPARE(reader->remindersShown(), 0);

    // Mark it read: stored at once, posted to the service, and the dialog shows.
    QTest::mouseClick(reader->readMark(), Qt::LeftButton);
    QTRY_VERIFY(AccessService::_readMapNow().contains(QStringLiteral("stage_01.1.1")));
    QTRY_COMPARE(svc.count("/api/v1/content/read"), 1);
    AlertDialog* dialog = nullptr;
    QTRY_VERIFY((dialog = app.findChild<AlertDialog*>()));
    saveScreenshot(&app, "road_read_mark_dialog");
    AlertDialog::close(dialog, -1);
    QCoreApplication::processEvents();

    // Back on the stage page the section is marked.
    QPointer<SectionDetailScreen> gone = reader;
    if (app.navigation()->top() == reader)
        app.navigation()->pop();
    QTRY_COMPARE(app.navigation()->top(), stage);
    QTRY_VERIFY(stage->readIds().contains(QStringLiteral("1.1")));
    QTRY_VERIFY(stage->sectionCards().first()->isRead());
    QTRY_VERIFY(!gone);

    // Back home, the banner has moved to stage 1 once the home tab reloads.
    app.navigation()->pop();
    QTRY_COMPARE(app.navigation()->top(), gate);
    main->selectTab(0);
    auto* fresh = qobject_cast<HomePageNew*>(main->currentPage());
    QVERIFY(fresh);
    QTRY_VERIFY(fresh->progress().has_value());
    QCOMPARE(fresh->progress()->currentStage, qint64(1));
}

QTEST_MAIN(TestReadingRoad)
#include "tst_reading_road.moc"
