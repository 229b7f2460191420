// The home tab and a stage page, from the tap until their first painted frame, on the large synthetic course;
// for the stage page also until its first screenful of cards is painted, and the longest stretch the UI
// thread was held from the tap until the whole page was built.
#include "bench_util.h"
#include "first_paint.h"
#include "stall_watch.h"

#include "app/main_screen.h"
#include "screens/home_page_new.h"
#include "screens/stage_detail_screen.h"
#include "services/content_service.h"
#include "support/synthetic_course.h"
#include "support/test_platform.h"
#include "ui/fonts.h"
#include "ui/gradient_card.h"
#include "ui/navigation_stack.h"
#include "ui/theme_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <algorithm>
#include <vector>

using namespace lumavo;

namespace {

constexpr int kRuns = 21;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::install();

    test::SyntheticCourseAssets assets;
    test::TestPlatform platform({.assets = &assets});
    ThemeController themes(false);

    bench::FirstPaint watch;
    app.installEventFilter(&watch);

    NavigationStack stack;
    stack.resize(420, 860);
    auto* main = new MainScreen;
    stack.push(main);
    stack.show();
    QCoreApplication::processEvents();

    // Home tab: from another tab back to home, which builds a new home page.
    std::vector<double> home;
    for (int i = 0; i < kRuns; ++i) {
        main->selectTab(1);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QElapsedTimer t;
        t.start();
        main->selectTab(0);
        watch.arm(main->currentPage());
        watch.waitForPaint();
        home.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::report("home tab first frame", bench::median(home), "ms");

    // Stage page: a tap on a stage card until the page has painted; each run opens another stage, so its
    // file is not yet decoded.
    auto* homePage = qobject_cast<HomePageNew*>(main->currentPage());
    std::vector<double> stage, screenful, stalls;
    bench::StallWatch stall;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        stall.start();
        emit homePage->stageCards()[i % homePage->stageCards().size()]->clicked();
        auto* page = qobject_cast<StageDetailScreenNew*>(stack.top());
        const bool loadingAtFirst = page->isLoading();
        // The paint that follows the content: armed when the content is shown (a page built at once has
        // shown it before it painted at all).
        bench::FirstPaint content;
        app.installEventFilter(&content);
        QObject::connect(page, &StageDetailScreenNew::contentShown, &content, [&] { content.arm(page); });
        if (!loadingAtFirst)
            content.arm(page);
        watch.arm(page);
        watch.waitForPaint();
        stage.push_back(double(t.nsecsElapsed()) / 1e6);
        content.waitForPaint();
        screenful.push_back(double(t.nsecsElapsed()) / 1e6);
        while (!page->isBuilt())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        stalls.push_back(stall.stop());
        stack.pop();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bench::report("stage page first frame", bench::median(stage), "ms");
    bench::report("stage page first screenful", bench::median(screenful), "ms");
    bench::report("stage page longest stall", bench::median(stalls), "ms");

    return 0;
}
