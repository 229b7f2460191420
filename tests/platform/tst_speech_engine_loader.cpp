// The engines come from the speech library beside the app, loaded when the first engine is made: this
// binary does not link it, so neither speech-dispatcher's client nor Qt TextToSpeech is in the process
// until the loader brings it.
#include "platform/speech_engine_loader.h"
#include "services/tts_service.h"
#include "support/run_task.h"
#include "support/test_platform.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

bool inProcess(const QByteArray& library) {
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(library);
}

} // namespace

class TestSpeechEngineLoader : public QObject {
    Q_OBJECT
private slots:
    // Read ahead on a worker thread, then made on the UI thread; it is not opened (no daemon here).
    void loadsTheEnginesOnFirstUse() {
#ifndef Q_OS_LINUX
        QSKIP("reads the process's mappings");
#endif
        QVERIFY(!inProcess("libspeechd"));
        QVERIFY(!inProcess("libQt6TextToSpeech"));
        TestPlatform p;
        SpeechEngineLoader loader(QStringLiteral(LUMAVO_BINARY_DIR "/src/app"), p.clock);
        QVERIFY(!inProcess("libspeechd")); // nothing is read until it is asked for
        loader.readAhead();
        std::unique_ptr<SpeechEngine> engine = loader.create();
        QVERIFY(engine);
        QVERIFY(inProcess("libspeechd"));
        QCOMPARE(engine->metaObject()->className(), "lumavo::SpeechdEngine");
        QVERIFY(loader.create());
    }

    // Without the library the engine does not open, and read-aloud says so in its own words.
    void aMissingLibraryIsTheDriversFailedStart() {
        QTemporaryDir empty;
        TestPlatform p;
        SpeechEngineLoader loader(empty.path(), p.clock);
        p.speech.make = [&loader] { return loader.create(); };
        TtsService& tts = TtsService::instance();
        const std::optional<QString> error = runTask(tts.start(u"stage_01#1.1"_s, u"你好。"_s, {}));
        QCOMPARE(error, std::optional<QString>(u"朗读没能启动：本机没有朗读组件"_s));
        QVERIFY(!tts.status().owner);
        QCOMPARE(tts.status().message, std::optional<QString>(u"朗读没能启动：本机没有朗读组件"_s));
        // A text given anyway is refused, on a later turn of the event loop.
        std::unique_ptr<SpeechEngine> engine = loader.create();
        QCOMPARE(runTask(engine->open()), u"本机没有朗读组件"_s);
        QSignalSpy refused(engine.get(), &SpeechEngine::refused);
        const int id = engine->speak(u"你好。"_s);
        QCOMPARE(refused.count(), 0);
        QVERIFY(refused.wait(5000));
        QCOMPARE(refused.first().at(0).toInt(), id);
    }
};

QTEST_GUILESS_MAIN(TestSpeechEngineLoader)
#include "tst_speech_engine_loader.moc"
