#include "platform/qt_speech_engine.h"
#include "support/run_task.h"

#include <QSignalSpy>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

// The portable engine is the one of other systems; here it is only built and tried without a plugin.
class TestQtSpeechEngine : public QObject {
    Q_OBJECT
private slots:
    void unknownPluginFailsToOpen() {
        QtSpeechEngine engine(u"lumavo-no-such-plugin"_s);
        QSignalSpy failed(&engine, &SpeechEngine::failed);
        const int id = engine.speak(u"甲"_s); // before it opened: fails, never throws
        QVERIFY(failed.wait(1000));
        QCOMPARE(failed.first().first().toInt(), id);
        const QString first = runTask(engine.open());
        QVERIFY(!first.isEmpty());
        QCOMPARE(runTask(engine.open()), first); // the first answer stays
        QVERIFY(engine.languages().isEmpty());
        engine.stop();
    }
};

QTEST_GUILESS_MAIN(TestQtSpeechEngine)
#include "tst_qt_speech_engine.moc"
