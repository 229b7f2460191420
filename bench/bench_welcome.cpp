// The welcome animation at 1280 x 800: the time to paint one frame (median and slowest, the title
// sequence included) and what 60 frames a second of it would cost of one core.
#include "bench_util.h"

#include "screens/welcome_screen.h"
#include "support/test_platform.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QElapsedTimer>
#include <vector>

using namespace lumavo;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::install();
    test::TestPlatform platform;

    WelcomeScreen screen([] {}, 4200, QUrl(QStringLiteral("app:///?welcome=stay")));
    screen.resize(1280, 800);
    screen.show();
    QCoreApplication::processEvents();
    screen.repaint(); // the caches of the background are made here, not in a measured frame

    std::vector<double> frames;
    // Ten seconds at 60 frames a second: the title sequence and then the steady state.
    for (int i = 0; i < 600; ++i) {
        QElapsedTimer t;
        t.start();
        platform.clock.advance(WelcomeScreen::kFrameMs); // the frame's tick moves the particles
        screen.repaint();
        frames.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    // The share while the animation runs on after the title sequence (frame 200 on, t past 3.2 s).
    double total = 0;
    for (size_t i = 200; i < frames.size(); ++i)
        total += frames[i];
    bench::report("welcome frame median", bench::median(frames), "ms");
    bench::report("welcome frame slowest", *std::max_element(frames.begin(), frames.end()), "ms");
    bench::report("welcome core share at 60 fps", total / double(frames.size() - 200) * 60 / 1000 * 100, "%");
    return 0;
}
