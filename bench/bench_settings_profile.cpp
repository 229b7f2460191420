// The settings screen and the profile page, from being made until their first painted frame.
#include "bench_util.h"
#include "first_paint.h"

#include "app/profile_page.h"
#include "app/settings_screen.h"
#include "support/test_platform.h"
#include "ui/fonts.h"
#include "ui/navigation_stack.h"
#include "ui/theme_controller.h"

#include <QApplication>
#include <QElapsedTimer>
#include <vector>

using namespace lumavo;

namespace {

// An odd count, so bench::median picks the true middle run: with 21 times it returns the 11th
// smallest.
constexpr int kRuns = 21;

// Each run builds a fresh page, pushes it, and times from its construction to the first paint
// inside it; popping and flushing afterwards lets every run start from the same one-page stack.
template <typename PageT> double firstFrame(NavigationStack& stack, bench::FirstPaint& watch) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        auto* page = new PageT;
        stack.push(page);
        watch.arm(page);
        watch.waitForPaint();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        stack.popNow();
        QCoreApplication::processEvents();
        // Carries out any deletions the pop posted now, so they are not paid for inside the next
        // timed run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return bench::median(times);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::install();
    test::TestPlatform platform;
    ThemeController themes(false);
    // Something to count.
    for (int i = 0; i < 200; ++i)
        platform.prefs().setString(QStringLiteral("devotional_note_src::%1").arg(i),
                                   QStringLiteral("写下的话"));

    bench::FirstPaint watch;
    app.installEventFilter(&watch);
    NavigationStack stack;
    stack.resize(420, 860);
    // A plain bottom page: each measured page is pushed over it and popped back to it.
    stack.push(new QWidget);
    stack.show();
    QCoreApplication::processEvents();

    bench::report("settings screen first frame", firstFrame<SettingsScreen>(stack, watch), "ms");
    bench::report("profile page first frame", firstFrame<ProfilePage>(stack, watch), "ms");
    return 0;
}
