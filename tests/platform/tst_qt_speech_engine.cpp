/*
 * Tests QtSpeechEngine's turning of plugin states into per-utterance begin, end, cancel and fail
 * signals. ScriptedQtEngine overrides the backend hooks so a script can play Speaking and Ready in
 * order, while a FakeClock moves time on. Other tests check that a missing plugin refuses speech
 * and keeps its first open error, and that a ready plugin answers a probe. One test, run only on
 * request, drives Qt's speechd plugin on a private speech-dispatcher.
 */
#include "platform/qt_speech_engine.h"
#include "support/fake_clock.h"
#include "support/run_task.h"
#include "support/speech_daemon.h"
#include "support/test_platform.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTextToSpeech>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// The portable engine over a scripted plugin: the test plays the plugin's state changes in the order the
// real one sends them, deduplicated as it does.
class ScriptedQtEngine : public QtSpeechEngine {
public:
    // The engine receives the clock by reference, so the FakeClock must outlive it.
    explicit ScriptedQtEngine(Clock* clock) : QtSpeechEngine(*clock) {}
    QStringList said;
    int stops = 0;
    // A state equal to the previous one is dropped. Each new state is recorded, so backendState
    // agrees, and is then passed to onState.
    void plugin(QTextToSpeech::State s) {
        if (int(s) == m_state)
            return;
        m_state = int(s);
        onState(m_state);
    }

protected:
    bool backendReady() const override { return true; }
    void backendSay(const QString& text) override { said << text; }
    void backendStop() override { ++stops; }
    // Returns the last state that plugin() played, starting from Ready.
    int backendState() const override { return m_state; }

private:
    int m_state = int(QTextToSpeech::Ready);
};

// What the engine reported, as "begin 2", "end 2", "cancel 1", "fail 2".
void logEvents(SpeechEngine& engine, QObject* context, QStringList* log) {
    // The connections belong to context and end with it, so log must live at least as long as the
    // test object.
    QObject::connect(&engine, &SpeechEngine::started, context,
                     [log](int id) { *log << u"begin %1"_s.arg(id); });
    QObject::connect(&engine, &SpeechEngine::finished, context,
                     [log](int id) { *log << u"end %1"_s.arg(id); });
    QObject::connect(&engine, &SpeechEngine::cancelled, context,
                     [log](int id) { *log << u"cancel %1"_s.arg(id); });
    QObject::connect(&engine, &SpeechEngine::failed, context,
                     [log](int id, const QString&) { *log << u"fail %1"_s.arg(id); });
}

} // namespace

class TestQtSpeechEngine : public QObject {
    Q_OBJECT
private slots:
    void unknownPluginFailsToOpen() {
        SystemClock clock;
        QtSpeechEngine engine(clock, u"lumavo-no-such-plugin"_s);
        QSignalSpy refused(&engine, &SpeechEngine::refused);
        // speak still returns an id, and the refusal arrives afterwards through the refused signal
        // carrying that same id.
        const int id = engine.speak(u"甲"_s); // before it opened: refused, never thrown
        QVERIFY(refused.wait(1000));
        QCOMPARE(refused.first().first().toInt(), id);
        const QString first = runTask(engine.open());
        QVERIFY(!first.isEmpty());
        // A second open gives the same error text as the first.
        QCOMPARE(runTask(engine.open()), first); // the first answer stays
        QVERIFY(engine.languages().isEmpty());
        engine.stop();
        // A plugin that is not there gives no sign of life.
        QSignalSpy answered(&engine, &SpeechEngine::answered);
        engine.probe(7);
        // One pass of the event loop, where an answer would have been delivered.
        QCoreApplication::processEvents(); // where an answer would come
        QVERIFY(answered.isEmpty());
    }

    void aReadyPluginAnswersAProbe() {
        FakeClock clock;
        ScriptedQtEngine engine(&clock);
        QSignalSpy answered(&engine, &SpeechEngine::answered);
        engine.probe(7);
        QVERIFY(answered.wait(1000));
        QCOMPARE(answered.first().first().toInt(), 7);
    }

    // A script of steps: "say" speaks the next text (A, B, C...), "stop" stops, "S" and "R" are the
    // plugin's Speaking and Ready, "+n" moves the clock n ms on.
    void statesBelongToTheirOwnUtterance_data() {
        QTest::addColumn<QStringList>("script");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<QStringList>("events");
        // Each Speaking then Ready pair becomes begin and end for the utterance given just before
        // it. Utterances are numbered from 1.
        QTest::newRow("one after another")
            << QStringList{u"say"_s, u"S"_s, u"R"_s, u"say"_s, u"S"_s, u"R"_s} << QStringList{u"A"_s, u"B"_s}
            << QStringList{u"begin 1"_s, u"end 1"_s, u"begin 2"_s, u"end 2"_s};
        // B is held until Ready arrives after the stop. Only then is it given to the plugin, and
        // its own S and R mark its begin and end.
        QTest::newRow("a new text while speaking waits for the cancel's state")
            << QStringList{u"say"_s, u"S"_s, u"stop"_s, u"say"_s, u"R"_s, u"S"_s, u"R"_s}
            << QStringList{u"A"_s, u"B"_s}
            << QStringList{u"begin 1"_s, u"cancel 1"_s, u"begin 2"_s, u"end 2"_s};
        // A never reported a begin. The first S and R after the stop produce no events, and only
        // the second pair belong to B.
        QTest::newRow("the cancelled one's begin comes late")
            << QStringList{u"say"_s, u"stop"_s, u"say"_s, u"S"_s, u"R"_s, u"S"_s, u"R"_s}
            << QStringList{u"A"_s, u"B"_s} << QStringList{u"cancel 1"_s, u"begin 2"_s, u"end 2"_s};
        // The clock moves on 400 ms before Speaking arrives, and that Speaking is taken as B's
        // begin.
        QTest::newRow("a cancel before the begin reports nothing")
            << QStringList{u"say"_s, u"stop"_s, u"say"_s, u"+400"_s, u"S"_s, u"R"_s}
            << QStringList{u"A"_s, u"B"_s} << QStringList{u"cancel 1"_s, u"begin 2"_s, u"end 2"_s};
        // No Ready follows the stop, yet B still reaches backendSay once the clock has moved on
        // 2000 ms in two steps. With no plugin state after that, B reports no begin.
        QTest::newRow("a cancel whose state never comes")
            << QStringList{u"say"_s, u"S"_s, u"stop"_s, u"say"_s, u"+1999"_s, u"+1"_s}
            << QStringList{u"A"_s, u"B"_s} << QStringList{u"begin 1"_s, u"cancel 1"_s};
        // B is replaced while it waits, so it is cancelled as 2 and never reaches backendSay. C
        // takes id 3.
        QTest::newRow("a text replaced while it waits is never spoken")
            << QStringList{u"say"_s, u"S"_s, u"stop"_s, u"say"_s, u"say"_s, u"R"_s, u"S"_s, u"R"_s}
            << QStringList{u"A"_s, u"C"_s}
            << QStringList{u"begin 1"_s, u"cancel 1"_s, u"cancel 2"_s, u"begin 3"_s, u"end 3"_s};
        // A stop while B waits cancels B without saying it. The later Ready then ends nothing.
        QTest::newRow("a stop while waiting cancels the waiting text")
            << QStringList{u"say"_s, u"S"_s, u"stop"_s, u"say"_s, u"stop"_s, u"R"_s} << QStringList{u"A"_s}
            << QStringList{u"begin 1"_s, u"cancel 1"_s, u"cancel 2"_s};
    }

    void statesBelongToTheirOwnUtterance() {
        QFETCH(QStringList, script);
        QFETCH(QStringList, said);
        QFETCH(QStringList, events);
        FakeClock clock;
        ScriptedQtEngine engine(&clock);
        QStringList log;
        logEvents(engine, this, &log);
        // Each "say" speaks the next letter, so the first utterance is "A" and the expected said
        // list can name them.
        char16_t next = u'A';
        for (const QString& step : script) {
            if (step == u"say")
                engine.speak(QString(QChar(next++)));
            else if (step == u"stop")
                engine.stop();
            else if (step == u"S")
                engine.plugin(QTextToSpeech::Speaking);
            else if (step == u"R")
                engine.plugin(QTextToSpeech::Ready);
            else if (step.startsWith(u'+'))
                clock.advance(step.mid(1).toInt());
        }
        QCOMPARE(engine.said, said);
        QCOMPARE(log, events);
    }

    // Through Qt's speechd plugin on a private speech-dispatcher: a text given right after a stop is not
    // ended by the stopped one's late state. The plugin reads espeak-ng's 13,000 voice variants one by one
    // when it starts, which takes minutes under the sanitizers: run on request only.
    void aStopAndANewTextOnTheRealPlugin() {
        if (qEnvironmentVariableIntValue("LUMAVO_QT_SPEECHD_TEST") != 1)
            QSKIP("set LUMAVO_QT_SPEECHD_TEST=1 to run it (minutes under the sanitizers)");
        if (!QTextToSpeech::availableEngines().contains(u"speechd"_s))
            QSKIP("Qt's speechd plugin is not installed");
        SpeechDaemon daemon;
        if (!daemon.start())
            QSKIP("speech-dispatcher did not start");
        // Points the plugin at the private daemon; it is unset again after the engine has been
        // destroyed.
        qputenv("SPEECHD_ADDRESS", daemon.address());
        {
            SystemClock clock;
            QtSpeechEngine engine(clock, u"speechd"_s);
            QStringList log;
            logEvents(engine, this, &log);
            // An empty string from open means success. The 120000 ms limit allows for the plugin's
            // slow start.
            QCOMPARE(runTask(engine.open(), 120000), QString());
            // Picks the first language starting with "zh" or "cmn". If there is none, the engine
            // keeps its default language.
            const QString zh = [&] {
                for (const QString& l : engine.languages())
                    if (l.startsWith(u"zh"_s) || l.startsWith(u"cmn"_s))
                        return l;
                return QString();
            }();
            if (!zh.isEmpty())
                engine.setLanguage(zh);
            const int first =
                engine.speak(QString(u"第一句话在这里慢慢读出来，然后再读第二句话。"_s).repeated(4));
            // Waits until the long first text has begun, so the stop cuts it while it is being
            // spoken.
            QVERIFY(TestPlatform::spinUntil([&] { return log.contains(u"begin %1"_s.arg(first)); }, 60000));
            engine.stop();
            const int second = engine.speak(u"第二段短短的话。"_s);
            const QString end = u"end %1"_s.arg(second);
            QVERIFY2(TestPlatform::spinUntil([&] { return log.contains(end); }, 60000),
                     qPrintable(log.join(u", "_s)));
            const qsizetype begin = log.indexOf(u"begin %1"_s.arg(second));
            // The second text's begin must come before its end, rather than being missing or ended
            // by the stopped text's late state.
            QVERIFY2(begin >= 0 && begin < log.indexOf(end), qPrintable(log.join(u", "_s)));
        }
        qunsetenv("SPEECHD_ADDRESS");
    }
};

QTEST_GUILESS_MAIN(TestQtSpeechEngine)
#include "tst_qt_speech_engine.moc"
