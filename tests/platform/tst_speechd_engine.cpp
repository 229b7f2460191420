#include "platform/speechd_engine.h"
#include "services/tts_service.h"
#include "support/flush_posted_events.h"
#include "support/speech_daemon.h"
#include "support/test_platform.h"

#include <QSignalSpy>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

QCoro::Task<void> collect(QCoro::Task<std::optional<QString>> task,
                          std::shared_ptr<std::optional<QString>> out, bool* done) {
    *out = co_await std::move(task);
    *done = true;
}

bool waitFor(const std::function<bool()>& done) {
    return TestPlatform::spinUntil(done, 30000);
}

} // namespace

class TestSpeechdEngine : public QObject {
    Q_OBJECT
private slots:
    void cleanup() {
        flushPostedEvents();
        QVERIFY(waitFor([] { return SpeechdEngine::closingWorkers() == 0; }));
    }

    void ssmlCarriesEscapedTextAndMarks() {
        QCOMPARE(SpeechdEngine::toSsml(u"ab<c&d"_s),
                 u"<speak>ab&lt;c<mark name=\"4\"/>&amp;<mark name=\"5\"/>d</speak>"_s);
        QCOMPARE(SpeechdEngine::toSsml(u"你好，世界今天好"_s),
                 u"<speak>你好，<mark name=\"3\"/>世界今天<mark name=\"7\"/>好</speak>"_s);
        // No mark falls between the halves of a surrogate pair.
        QCOMPARE(SpeechdEngine::toSsml(u"\U00020000\U00020000\U00020000\U00020000\U00020000"_s),
                 u"<speak>\U00020000\U00020000\U00020000\U00020000<mark name=\"8\"/>\U00020000</speak>"_s);
    }

    void noDaemonFailsToOpen() {
        qputenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/lumavo-test.sock");
        qputenv("SPEECHD_CMD", "/nonexistent/speech-dispatcher");
        {
            SpeechdEngine engine;
            const QString failure = runTask(engine.open(), 30000);
            QVERIFY(!failure.isEmpty());
        }
        qunsetenv("SPEECHD_CMD");
    }

    void speaksThroughTheDaemon() {
        SpeechDaemon daemon;
        if (!daemon.start())
            QFAIL("speech-dispatcher did not start (scripts/install-deps.sh --test installs it)");
        qputenv("SPEECHD_ADDRESS", daemon.address());
        speakPauseAndResume();
        QVERIFY(waitFor([] { return SpeechdEngine::closingWorkers() == 0; })); // before the daemon goes
    }

private:
    void speakPauseAndResume() {
        TestPlatform p;
        QPointer<SpeechdEngine> engine;
        p.speech.make = [&engine] {
            auto made = std::make_unique<SpeechdEngine>();
            engine = made.get();
            return made;
        };
        TtsService& tts = TtsService::instance();
        QList<int> begins;
        QList<int> marks;
        connect(engine, &SpeechEngine::started, this, [&begins](int id) { begins << id; });
        connect(engine, &SpeechEngine::progress, this, [&marks](int, int offset) { marks << offset; });

        const QString text = QString(u"第一句话在这里慢慢读出来，然后再读第二句话。"_s).repeated(6);
        QVERIFY(text.size() <= 160);
        const auto out = std::make_shared<std::optional<QString>>();
        bool done = false;
        collect(tts.start(u"s#1"_s, text), out, &done);
        // Opening lists the voices once, off the UI thread; the Pinyin Mandarin voice comes first.
        QVERIFY(waitFor([&] { return !marks.isEmpty() || done; }));
        QVERIFY2(!done, qPrintable(out->value_or(u"?"_s)));
        QCOMPARE(tts.voiceTagOf(u"zh"_s)->toLower(), u"cmn-latn-pinyin"_s);
        QVERIFY(tts.chineseVoices().size() >= 2);
        QCOMPARE(tts.chineseVoices().first().name, u"Chinese (Mandarin, latin as Pinyin)"_s);
        QCOMPARE(begins.size(), 1);

        // A pause cancels our speech; the resume speaks the piece on from the last mark.
        QVERIFY(waitFor([&] { return marks.size() >= 3; }));
        runTask(tts.pause());
        QVERIFY(tts.status().paused);
        QVERIFY(waitFor([&] { return done; }));
        const QList<int> before = marks;
        for (int i = 1; i < before.size(); ++i)
            QVERIFY(before[i] > before[i - 1]);
        marks.clear();
        runTask(tts.resume(), 60000); // the rest of the reading, at about ten times real time
        QCOMPARE(begins.size(), 2);
        QVERIFY(!marks.isEmpty());
        QVERIFY(marks.last() < text.size() - before.first()); // offsets of the shorter, resumed text
        QCOMPARE(tts.status(), TtsStatus{});
    }
};

QTEST_GUILESS_MAIN(TestSpeechdEngine)
#include "tst_speechd_engine.moc"
