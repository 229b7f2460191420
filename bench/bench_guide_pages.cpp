// Each guide page (table of contents, preface, conclusion, perspectives) from the tap until its first painted
// frame with its cards, on the packaged course files.
#include "bench_util.h"
#include "first_paint.h"

#include "screens/conclusion_screen.h"
#include "screens/perspective_screen.h"
#include "screens/preface_screen.h"
#include "screens/toc_screen.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/navigation_stack.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <functional>
#include <vector>

using namespace lumavo;

namespace {

constexpr int kRuns = 21;

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    test::TestPlatform platform;
    auto look = test::useAppLook(false);

    bench::FirstPaint watch;
    app.installEventFilter(&watch);
    NavigationStack stack;
    stack.resize(420, 860);
    // A plain widget stays at the bottom of the stack, so each guide page is pushed over it and
    // popping never empties the stack.
    stack.push(new QWidget);
    stack.show();
    QCoreApplication::processEvents();

    // Each entry pairs a report label with a factory, so every run builds a fresh page.
    const std::pair<const char*, std::function<GuidePage*()>> pages[] = {
        {"table of contents first frame", [] { return new TocScreen; }},
        {"preface first frame", [] { return new PrefaceScreen; }},
        {"conclusion first frame", [] { return new ConclusionScreen; }},
        {"perspectives first frame", [] { return new PerspectiveScreen; }},
    };
    for (const auto& [name, make] : pages) {
        std::vector<double> times;
        for (int i = 0; i < kRuns; ++i) {
            QElapsedTimer t;
            t.start();
            GuidePage* page = make();
            stack.push(page);
            watch.arm(page);
            watch.waitForPaint();
            // A page still loading after its first paint has not shown its cards; each pass
            // handles events for up to 5 ms and waits for another paint.
            while (page->isLoading()) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                watch.arm(page);
                watch.waitForPaint();
            }
            times.push_back(double(t.nsecsElapsed()) / 1e6);
            // The page is popped at once and its deferred deletion flushed, so the next run does
            // not share widgets or memory with it.
            stack.popNow();
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        bench::report(name, bench::median(times), "ms");
    }
    return 0;
}
