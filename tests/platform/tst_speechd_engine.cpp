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

QCoro::Task<void> markDone(QCoro::Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

QCoro::Task<void> collect(QCoro::Task<std::optional<QString>> task,
                          std::shared_ptr<std::optional<QString>> out, bool* done) {
    *out = co_await std::move(task);
    *done = true;
}

bool waitFor(const std::function<bool()>& done) {
    return TestPlatform::spinUntil(done, 30000);
}

struct Reading {
    std::optional<QString> error;
    bool done = false;
};

QCoro::Task<void> collectReading(QCoro::Task<std::optional<QString>> task, std::shared_ptr<Reading> out) {
    out->error = co_await std::move(task);
    out->done = true;
}

// Starts a reading without waiting for it.
std::shared_ptr<Reading> startReading(const QString& text) {
    auto r = std::make_shared<Reading>();
    collectReading(TtsService::instance().start(u"s#1"_s, text), r);
    return r;
}

// Moves the fake clock past a bound of the driver in steps, letting the UI thread run between them.
void passBound(TestPlatform& p, int ms) {
    for (int i = 0; i < 4; ++i) {
        flushPostedEvents();
        p.clock.advance(ms / 4 + 1);
    }
    flushPostedEvents();
}

const QString kNoAnswer = u"朗读引擎没有响应，请稍后再试"_s;

// Two sentences: two pieces, so a piece that never begins is skipped before the reading gives up.
QString twoPieces() {
    return QString(u"第一句话在这里慢慢读出来，然后再读第二句话。"_s).repeated(5) + u"\n\n"_s +
           QString(u"这里是另外一段话。"_s).repeated(3);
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

    // At quit the engines' workers have closed their connections before the process tears down.
    void quitWaitsForTheWorkers() {
        SpeechDaemon daemon;
        if (!daemon.start())
            QFAIL("speech-dispatcher did not start (scripts/install-deps.sh --test installs it)");
        qputenv("SPEECHD_ADDRESS", daemon.address());
        {
            SpeechdEngineFactory factory;
            std::unique_ptr<SpeechEngine> engine = factory.create();
            QCOMPARE(runTask(engine->open(), 60000), QString());
            engine->speak(u"你好。"_s);
            engine.reset();
        }
        QCOMPARE(SpeechdEngine::closingWorkers(), 0);
    }

    // A daemon that stops answering during a reading or a rebind: the next start gives its message within
    // the bound; once the daemon answers again, reading works without a restart.
    void aStalledDaemonIsToldAndLeftBehind() {
#ifndef Q_OS_UNIX
        QSKIP("needs POSIX signals");
#endif
        SpeechDaemon daemon;
        if (!daemon.start())
            QFAIL("speech-dispatcher did not start (scripts/install-deps.sh --test installs it)");
        qputenv("SPEECHD_ADDRESS", daemon.address());
        {
            TestPlatform p;
            int made = 0;
            p.speech.make = [&made] {
                ++made;
                return std::make_unique<SpeechdEngine>();
            };
            TtsService& tts = TtsService::instance();
            const auto reading = [&tts] { return tts.status().owner.has_value(); };

            // Stalled during a reading: the new start's pieces never begin.
            auto first = startReading(twoPieces());
            QVERIFY(waitFor([&] { return reading() || first->done; }));
            QVERIFY2(!first->done, qPrintable(first->error.value_or(u"?"_s)));
            QVERIFY(reading());
            QVERIFY(daemon.suspend());
            auto second = startReading(twoPieces());
            flushPostedEvents();
            passBound(p, TtsService::kBeginLimitMs);
            passBound(p, TtsService::kBeginLimitMs);
            QVERIFY(waitFor([&] { return second->done; }));
            QCOMPARE(second->error, kNoAnswer);
            QCOMPARE(tts.status().message, kNoAnswer);

            // Still stalled: the next start opens a new connection, which does not answer either.
            auto third = startReading(twoPieces());
            flushPostedEvents();
            QCOMPARE(made, 2);
            passBound(p, TtsService::kOpenLimitMs);
            QVERIFY(waitFor([&] { return third->done; }));
            QCOMPARE(third->error, kNoAnswer);

            // It answers again: a new connection reads.
            QVERIFY(daemon.resume());
            auto fourth = startReading(twoPieces());
            QVERIFY(waitFor([&] { return tts.status().owner.has_value() || fourth->done; }));
            QVERIFY2(!fourth->done, qPrintable(fourth->error.value_or(u"?"_s)));
            QCOMPARE(made, 3);
            runTask(tts.stop());

            // Stalled during a rebind: the rebind and the start after it end with the message.
            QVERIFY(daemon.suspend());
            auto rebound = std::make_shared<bool>(false);
            markDone(tts.rebindEngine(), rebound);
            flushPostedEvents();
            passBound(p, TtsService::kOpenLimitMs);
            QVERIFY(waitFor([&] { return *rebound; }));
            QCOMPARE(tts.status().message, kNoAnswer);
            auto fifth = startReading(twoPieces());
            flushPostedEvents();
            passBound(p, TtsService::kOpenLimitMs);
            QVERIFY(waitFor([&] { return fifth->done; }));
            QCOMPARE(fifth->error, kNoAnswer);
            QVERIFY(daemon.resume());
            auto sixth = startReading(twoPieces());
            QVERIFY(waitFor([&] { return tts.status().owner.has_value() || sixth->done; }));
            QVERIFY2(!sixth->done, qPrintable(sixth->error.value_or(u"?"_s)));
            runTask(tts.stop());
        }
        QVERIFY(waitFor([] { return SpeechdEngine::closingWorkers() == 0; })); // before the daemon goes
    }

    // A daemon that stops answering in the middle of a reading: a quiet stretch brings a probe, which a live
    // daemon answers and a stalled one does not, and the reading ends with the message within the bounds.
    void aDaemonThatStallsInTheMiddleOfAReading() {
#ifndef Q_OS_UNIX
        QSKIP("needs POSIX signals");
#endif
        SpeechDaemon daemon;
        if (!daemon.start())
            QFAIL("speech-dispatcher did not start (scripts/install-deps.sh --test installs it)");
        qputenv("SPEECHD_ADDRESS", daemon.address());
        {
            TestPlatform p;
            QPointer<SpeechdEngine> engine;
            p.speech.make = [&engine] {
                auto made = std::make_unique<SpeechdEngine>();
                engine = made.get();
                return made;
            };
            TtsService& tts = TtsService::instance();
            QString text;
            for (int i = 0; i < 16; ++i)
                text += QString(u"这是一句慢慢读出来的话，"_s).repeated(12) + u"读完了。"_s;
            auto reading = startReading(text);
            QVERIFY(waitFor([&] { return (tts.status().owner && !tts.status().waiting) || reading->done; }));
            QVERIFY2(!reading->done, qPrintable(reading->error.value_or(u"?"_s)));
            QVERIFY(tts.status().total >= 16);

            // Live: the probe after a quiet stretch is answered. The clock moves right after a mark of the
            // piece being spoken, when the driver is surely waiting for that piece.
            QSignalSpy answered(engine.data(), &SpeechEngine::answered);
            bool quietPassed = false;
            const QMetaObject::Connection onMark = connect(engine.data(), &SpeechEngine::progress, this, [&] {
                if (!std::exchange(quietPassed, true))
                    p.clock.advance(TtsService::kQuietLimitMs);
            });
            QVERIFY(waitFor([&] { return !answered.isEmpty(); }));
            disconnect(onMark);
            flushPostedEvents();
            QVERIFY(tts.status().owner.has_value());

            QVERIFY(daemon.suspend());
            flushPostedEvents();
            int passed = 0;
            while (tts.status().owner &&
                   passed < 2 * (TtsService::kQuietLimitMs + TtsService::kProbeLimitMs)) {
                p.clock.advance(500);
                passed += 500;
                flushPostedEvents();
            }
            QCOMPARE(tts.status().owner, std::nullopt);
            QCOMPARE(tts.status().message, kNoAnswer);
            QVERIFY(waitFor([&] { return reading->done; }));
            QCOMPARE(reading->error, std::nullopt); // it was heard: the status says it
            QVERIFY(daemon.resume());
        }
        QVERIFY(waitFor([] { return SpeechdEngine::closingWorkers() == 0; })); // before the daemon goes
    }

    // After the daemon restarts, its client ids begin again: the old engine's connection refuses what it is
    // given, and its worker, closing, leaves the new engine that has its id its events.
    void anEngineOfARestartedDaemonKeepsItsEvents() {
        auto first = std::make_unique<SpeechDaemon>();
        if (!first->start())
            QFAIL("speech-dispatcher did not start (scripts/install-deps.sh --test installs it)");
        qputenv("SPEECHD_ADDRESS", first->address());
        auto old = std::make_unique<SpeechdEngine>();
        QCOMPARE(runTask(old->open(), 60000), QString());
        first.reset();
        QSignalSpy refused(old.get(), &SpeechEngine::refused);
        old->speak(u"你好。"_s);
        QVERIFY(waitFor([&] { return !refused.isEmpty(); }));

        SpeechDaemon second;
        if (!second.start())
            QFAIL("speech-dispatcher did not start again");
        qputenv("SPEECHD_ADDRESS", second.address());
        {
            SpeechdEngine fresh;
            QCOMPARE(runTask(fresh.open(), 60000), QString());
            old.reset();
            QVERIFY(waitFor([] { return SpeechdEngine::closingWorkers() == 1; }));
            QSignalSpy finished(&fresh, &SpeechEngine::finished);
            const int id = fresh.speak(u"你好。"_s);
            QVERIFY(waitFor([&] { return !finished.isEmpty(); }));
            QCOMPARE(finished.first().first().toInt(), id);
        }
        QVERIFY(waitFor([] { return SpeechdEngine::closingWorkers() == 0; }));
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
