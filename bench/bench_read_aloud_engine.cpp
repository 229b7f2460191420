// Read-aloud through a speech-dispatcher of the benchmark's own (null audio): from the tap to the engine's
// begin event with the engine ready, and the longest stall of the UI thread while the engine starts, speaks
// and stops, seen by a 5 ms timer.
#include "bench_util.h"

#include "platform/speechd_engine.h"
#include "services/tts_service.h"
#include "support/flush_posted_events.h"
#include "support/speech_daemon.h"
#include "support/test_platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 9;

bool waitFor(const std::function<bool()>& done, int ms = 30000) {
    return test::TestPlatform::spinUntil(done, ms);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    test::SpeechDaemon daemon;
    if (!daemon.start()) {
        std::fprintf(stderr, "speech-dispatcher did not start\n");
        return 1;
    }
    qputenv("SPEECHD_ADDRESS", daemon.address());
    double longestStall = 0;
    std::vector<double> begins;
    {
        test::TestPlatform p;
        QPointer<SpeechdEngine> engine;
        p.speech.make = [&engine] {
            auto made = std::make_unique<SpeechdEngine>();
            engine = made.get();
            return made;
        };
        QElapsedTimer ticks;
        ticks.start();
        qint64 last = 0;
        QTimer watch;
        watch.setInterval(5);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const qint64 now = ticks.nsecsElapsed();
            if (last)
                longestStall = std::max(longestStall, double(now - last) / 1e6 - 5);
            last = now;
        });
        watch.start();

        TtsService& tts = TtsService::instance();
        int began = 0;
        QObject::connect(engine, &SpeechEngine::started, [&began](int) { ++began; });
        const QString text = u"今天的路从这里开始，一步一步往前走。"_s;
        detach(tts.start(u"bench#1"_s, text),
               "bench"); // the first start opens the engine and lists its voices
        if (!waitFor([&] { return began > 0; }))
            return 1;
        detach(tts.stop(), "bench");
        for (int k = 0; k < kRuns; ++k) {
            waitFor([] { return false; }, 200); // let the cancel go through
            const int before = began;
            QElapsedTimer tap;
            tap.start();
            detach(tts.start(u"bench#1"_s, text), "bench");
            if (!waitFor([&] { return began > before; }))
                return 1;
            begins.push_back(double(tap.nsecsElapsed()) / 1e6);
            detach(tts.stop(), "bench");
        }
        waitFor([] { return false; }, 300);
        watch.stop();
    }
    waitFor([] { return SpeechdEngine::closingWorkers() == 0; }, 10000);
    bench::report("read_aloud_tap_to_begin_ms", bench::median(begins), "ms");
    bench::report("read_aloud_longest_ui_stall_ms", longestStall, "ms");
    return 0;
}
