// Speech text of the longest packaged section and of a 60,000-unit one, and a read-aloud start on a ready
// engine: from the tap to the first utterance handed to the engine.
#include "bench_util.h"

#include "core/json.h"
#include "core/speech_text.h"
#include "services/tts_service.h"
#include "support/flush_posted_events.h"
#include "support/test_platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 21;
constexpr qsizetype kLongUnits = 60000;

// Scans every packaged stage_*.json and returns the longest section content in UTF-16 units. It
// skips files that don't open, files that don't parse to an object with a sections array, and
// sections without string content. It returns an empty string when nothing qualifies.
QString longestSection() {
    QString longest;
    for (const QString& name : QDir(u":/assets/data"_s).entryList({u"stage_*.json"_s})) {
        QFile f(u":/assets/data/"_s + name);
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const Json stage = Json::parse(f.readAll().toStdString(), nullptr, false);
        if (!stage.is_object() || !stage.contains("sections") || !stage["sections"].is_array())
            continue;
        for (const Json& s : stage["sections"])
            if (s.is_object() && s.contains("content") && s["content"].is_string()) {
                const QString content = QString::fromStdString(s["content"].get<std::string>());
                // Strictly longer, so of equal-length sections the first one found is kept.
                if (content.size() > longest.size())
                    longest = content;
            }
    }
    return longest;
}

const QSet<QString> kVoices = {u"zh"_s, u"en"_s, u"el"_s, u"he"_s};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QString sample = longestSection();
    QString huge = sample;
    // Copies are joined by newlines until the text reaches at least kLongUnits, then cut to
    // exactly that: a 5,000-unit sample takes 12 copies and 11 newlines, 60,011 units, truncated
    // to 60,000.
    while (huge.size() < kLongUnits)
        huge += u'\n' + sample;
    huge.truncate(kLongUnits);

    // Each timed run both builds the pieces and splits them, so the figure covers the two
    // together.
    bench::report("speech_text_longest_section_ms",
                  bench::medianMs(
                      kRuns, [&] { speech::splitSpeechPieces(speech::buildSpeechPieces(sample, kVoices)); }),
                  "ms");
    bench::report(
        "speech_text_60k_units_ms",
        bench::medianMs(kRuns, [&] { speech::splitSpeechPieces(speech::buildSpeechPieces(huge, kVoices)); }),
        "ms");

    test::TestPlatform p;
    TtsService& tts = TtsService::instance();
    test::runTask(tts.rebindEngine()); // a ready engine
    std::vector<double> times;
    for (int k = 0; k < kRuns; ++k) {
        // Utterances the fake engine has received so far; the loop below spins until this count
        // grows.
        const int before = int(p.speech.current()->spoken.size());
        QElapsedTimer t;
        t.start();
        detach(tts.start(u"stage_01#1.4"_s, sample), "bench");
        while (int(p.speech.current()->spoken.size()) == before)
            QCoreApplication::processEvents();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        // Stopped and settled so the next tap starts on an idle engine.
        test::runTask(tts.stop());
        test::settleEvents();
    }
    bench::report("read_aloud_tap_to_first_say_ms", bench::median(times), "ms");
    return 0;
}
