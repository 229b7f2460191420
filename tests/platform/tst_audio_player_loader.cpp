// The player comes from the audio library beside the app, loaded when the first player is made: this
// binary does not link it, so nothing of Qt Multimedia is in the process until the loader brings it.
#include "platform/audio_player_loader.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

bool multimediaInProcess() {
    QFile maps(u"/proc/self/maps"_s);
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6Multimedia");
}

} // namespace

class TestAudioPlayerLoader : public QObject {
    Q_OBJECT
private slots:
    void loadsThePlayerOnFirstUse() {
#ifndef Q_OS_LINUX
        QSKIP("reads the process's mappings");
#endif
        QVERIFY(!multimediaInProcess());
        AudioPlayerLoader loader(QStringLiteral(LUMAVO_BINARY_DIR "/src/app"));
        QVERIFY(!multimediaInProcess()); // nothing is read until a player is wanted
        std::unique_ptr<AudioPlayer> player = loader.create();
        QVERIFY(player);
        QVERIFY(multimediaInProcess());
        QCOMPARE(player->metaObject()->className(), "lumavo::QtAudioPlayer");
        // The real player's own reason for a file it cannot open.
        QSignalSpy failed(player.get(), &AudioPlayer::failed);
        QTemporaryDir dir;
        player->play(dir.filePath(u"missing.mp3"_s));
        QVERIFY(failed.count() == 1 || failed.wait(30000));
        QVERIFY(failed.first().first().toString() != AudioPlayerLoader::kUnavailable);
        QCOMPARE(player->state(), AudioPlayer::State::Stopped);
        // A second player comes from the same library.
        QVERIFY(loader.create());
    }

    // Without the library every play fails with a short reason, and nothing else happens.
    void aMissingLibraryFailsEachPlay() {
        QTemporaryDir empty;
        AudioPlayerLoader loader(empty.path());
        loader.readAhead(); // finds nothing either
        std::unique_ptr<AudioPlayer> player = loader.create();
        QVERIFY(player);
        QSignalSpy failed(player.get(), &AudioPlayer::failed);
        for (int i = 0; i < 2; ++i) {
            player->play(empty.filePath(u"a.mp3"_s));
            player->pause();
            player->resume();
            player->seek(1000);
            QCOMPARE(player->state(), AudioPlayer::State::Stopped);
        }
        player->stop();
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.at(1).first().toString(), u"本机没有播放组件"_s);
        QVERIFY(loader.create());
    }
};

QTEST_MAIN(TestAudioPlayerLoader)
#include "tst_audio_player_loader.moc"
