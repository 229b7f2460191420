// The section reader: from the push to the first painted frame (the longest packaged section and a generated
// 60,000-unit one), the slowest frame while scrolling each with every card open, and the resident
// memory that 50 sections opened and closed in a row leave behind. Each slowest frame is also given in the
// UI thread's CPU time ("_cpu"). BENCH_ONLY_SCROLL=1 opens each section once and stops after the scrolling
// figures; BENCH_ONLY_SAMPLE=1 also leaves out the 60,000-unit section's scrolling; BENCH_DETAIL=1 lists
// every frame over 16 ms.
#include "bench_util.h"
#include "first_paint.h"
#include "widget_bench.h"

#include "core/stage_file_path.h"
#include "screens/reader/section_block_card.h"
#include "screens/reader/section_detail_screen.h"
#include "services/content_service.h"
#include "support/synthetic_course.h"
#include "ui/navigation_stack.h"

#include <QElapsedTimer>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>
#include <string>
#include <vector>

using namespace lumavo;

namespace {

constexpr int kRuns = 15;
constexpr int kLongUnits = 60000;
constexpr int kOpenClose = 50;

void drain() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

struct Opened {
    SectionDetailScreen* screen;
    double ms;
};

// Pushes the reader for `section` and runs the loop until its first frame is painted.
Opened open(NavigationStack& stack, bench::FirstPaint& watch, const QString& stageId, const Json& section) {
    const QString id = QString::fromStdString(section.value("id", std::string()));
    QElapsedTimer t;
    t.start();
    auto* screen = new SectionDetailScreen(stageId, id, id + QStringLiteral("里 "), section);
    watch.arm(screen);
    stack.push(screen);
    watch.waitForPaint();
    return {screen, double(t.nsecsElapsed()) / 1e6};
}

void close(NavigationStack& stack) {
    stack.pop();
    drain();
}

// Every section of the packaged course, with its stage id.
std::vector<std::pair<QString, Json>> packagedSections() {
    std::vector<std::pair<QString, Json>> out;
    for (int n = 1; n <= 24; ++n) {
        const QString stageId = QStringLiteral("stage_%1").arg(n, 2, 10, QChar(u'0'));
        const auto file = ContentService::loadJsonAssetNow(StageFilePath::of(stageId));
        if (file->contains("sections"))
            for (const Json& s : file->at("sections"))
                out.emplace_back(stageId, s);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    bench::WidgetBench run(argc, argv);

    NavigationStack stack;
    stack.resize(430, 860);
    stack.push(new QWidget);
    stack.show();
    drain();
    bench::FirstPaint watch;
    run.app.installEventFilter(&watch);

    const std::vector<std::pair<QString, Json>> sections = packagedSections();
    // The longest packaged section, in UTF-16 units as the reader counts them.
    const auto longest = std::max_element(sections.begin(), sections.end(), [](const auto& a, const auto& b) {
        return toQString(a.second.value("content", "")).size() <
               toQString(b.second.value("content", "")).size();
    });
    Json generated = Json::object();
    generated["id"] = "1.2";
    generated["title"] = "长卷";
    generated["subtitle"] = "一段很长的路";
    generated["location"] = "旷野";
    generated["content"] = toStd(test::syntheticSectionContent(1, 2, kLongUnits));

    // Warm the caches a first open fills once per process (fonts, the stage file, the parser's patterns).
    open(stack, watch, longest->first, longest->second);
    close(stack);

    std::vector<double> sample, large;
    const bool onlyScroll =
        qEnvironmentVariableIsSet("BENCH_ONLY_SCROLL") || qEnvironmentVariableIsSet("BENCH_ONLY_SAMPLE");
    for (int i = 0; i < (onlyScroll ? 1 : kRuns); ++i) {
        sample.push_back(open(stack, watch, longest->first, longest->second).ms);
        close(stack);
        large.push_back(open(stack, watch, QStringLiteral("stage_01"), generated).ms);
        close(stack);
    }
    bench::report("reader_first_frame_longest_sample", bench::median(sample), "ms");
    bench::report("reader_first_frame_longest_sample_max", *std::max_element(sample.begin(), sample.end()),
                  "ms");
    bench::report("reader_first_frame_60000_units", bench::median(large), "ms");
    bench::report("reader_first_frame_60000_units_max", *std::max_element(large.begin(), large.end()), "ms");

    // Scrolling a section with every card open: one wheel notch a frame, each frame timed from the notch
    // until the page is painted again. The first pass down also lays out each text's glyphs for the first
    // time; the second pass is the page as the reader scrolls it again.
    const auto scrollFigures = [&](const QString& stageId, const Json& section, const char* firstPassName,
                                   bool everything) {
        SectionDetailScreen* screen = open(stack, watch, stageId, section).screen;
        for (SectionBlockCard* card : screen->blockCards())
            card->setExpanded(true);
        for (int i = 0; i < 5; ++i)
            drain();
        QWidget* viewport = screen->scrollArea()->viewport();
        QScrollBar* bar = screen->scrollArea()->verticalScrollBar();
        // Each frame's wall time, and beside it the UI thread's CPU time (steadier on a loaded machine).
        std::vector<double> cpu;
        auto pass = [&](int notch) {
            std::vector<double> frames;
            cpu.clear();
            for (int step = 0; step < 5000; ++step) {
                if ((notch < 0 && bar->value() >= bar->maximum()) || (notch > 0 && bar->value() <= 0))
                    break;
                QElapsedTimer t;
                t.start();
                const double cpuStart = bench::threadCpuMs();
                watch.arm(screen);
                const QPointF at = viewport->rect().center();
                QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, notch), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
                QCoreApplication::sendEvent(viewport, &e);
                while (!watch.painted)
                    QCoreApplication::processEvents();
                frames.push_back(double(t.nsecsElapsed()) / 1e6);
                cpu.push_back(bench::threadCpuMs() - cpuStart);
            }
            if (frames.empty()) {
                frames.push_back(0);
                cpu.push_back(0);
            }
            return frames;
        };
        auto slowest = [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); };
        const std::vector<double> first = pass(-120);
        bench::report(firstPassName, slowest(first), "ms");
        bench::report((std::string(firstPassName) + "_cpu").c_str(), slowest(cpu), "ms");
        if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
            for (size_t i = 0; i < first.size(); ++i)
                if (first[i] > 16)
                    std::printf("slow first-pass frame %zu of %zu: %.1f ms (cpu %.1f ms)\n", i, first.size(),
                                first[i], cpu[i]);
        if (everything) {
            pass(120 * 20);
            const std::vector<double> again = pass(-120);
            auto percentile = [](std::vector<double> v, double q) {
                std::sort(v.begin(), v.end());
                return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
            };
            bench::report("reader_scroll_page_height", bar->maximum() + viewport->height(), "px");
            bench::report("reader_scroll_frames", double(again.size()), "frames");
            bench::report("reader_scroll_frame_median", bench::median(again), "ms");
            bench::report("reader_scroll_frame_p99", percentile(again, 0.99), "ms");
            bench::report("reader_scroll_frame_slowest", slowest(again), "ms");
            bench::report("reader_scroll_frame_slowest_cpu", slowest(cpu), "ms");
            if (qEnvironmentVariableIsSet("BENCH_DETAIL"))
                for (size_t i = 0; i < again.size(); ++i)
                    if (again[i] > 16)
                        std::printf("slow frame %zu of %zu: %.1f ms\n", i, again.size(), again[i]);
        }
        close(stack);
    };
    if (!qEnvironmentVariableIsSet("BENCH_ONLY_SAMPLE"))
        scrollFigures(QStringLiteral("stage_01"), generated, "reader_scroll_first_pass_slowest", true);
    scrollFigures(longest->first, longest->second, "reader_scroll_first_pass_slowest_longest_sample", false);

    // Fifty sections in a row, each opened with every card open, then closed; five first, to warm up.
    const auto openAndClose = [&](int times) {
        for (int i = 0; i < times; ++i) {
            const auto& [stageId, section] = sections[size_t(i) % sections.size()];
            SectionDetailScreen* s = open(stack, watch, stageId, section).screen;
            for (SectionBlockCard* card : s->blockCards())
                card->setExpanded(true);
            drain();
            close(stack);
        }
    };
    if (onlyScroll)
        return 0;
    openAndClose(5);
    const double before = bench::residentMb();
    openAndClose(kOpenClose);
    for (int i = 0; i < 5; ++i)
        drain();
    bench::report("reader_open_close_50_resident_growth", bench::residentMb() - before, "MB");
    return 0;
}
