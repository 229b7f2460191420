// The home tab and a stage page, from the tap until their first painted frame, on the large synthetic course.
#include "bench_util.h"

#include "app/main_screen.h"
#include "platform/platform.h"
#include "screens/home_page_new.h"
#include "screens/stage_detail_screen.h"
#include "services/content_service.h"
#include "support/fake_clock.h"
#include "support/memory_stores.h"
#include "support/synthetic_course.h"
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

// Notes the first paint of any widget inside `root` after arm().
class FirstPaint : public QObject {
public:
    QWidget* root = nullptr;
    bool painted = false;
    void arm(QWidget* r) {
        root = r;
        painted = false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && root && !painted && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == root || root->isAncestorOf(w))
                painted = true;
        }
        return false;
    }
};

// Runs the event loop until the armed widget has painted and the frame it belongs to is done.
void untilPainted(FirstPaint& watch) {
    while (!watch.painted)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::install();

    test::MemoryPreferencesStore prefs;
    test::MemorySecureStore secure;
    test::FakeClock clock;
    test::SyntheticCourseAssets assets;
    test::FakeClipboard clipboard;
    test::FakeUrlOpener opener;
    test::FakeProcessLauncher launcher;
    PlatformParts parts;
    parts.prefs = &prefs;
    parts.secure = &secure;
    parts.clock = &clock;
    parts.assets = &assets;
    parts.clipboard = &clipboard;
    parts.urlOpener = &opener;
    parts.launcher = &launcher;
    Platform::install(parts);
    ThemeController themes(false);

    FirstPaint watch;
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
        untilPainted(watch);
        home.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::report("home tab first frame", median(home), "ms");

    // Stage page: a tap on a stage card until the page has painted; each run opens another stage.
    auto* homePage = qobject_cast<HomePageNew*>(main->currentPage());
    std::vector<double> stage;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        emit homePage->stageCards()[i % homePage->stageCards().size()]->clicked();
        watch.arm(stack.top());
        untilPainted(watch);
        stage.push_back(double(t.nsecsElapsed()) / 1e6);
        stack.pop();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    bench::report("stage page first frame", median(stage), "ms");

    return 0;
}
