#include "platform/mp3_playback_device.h"
#include "platform/qt_audio_player.h"
#include "services/audio_pack_join.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// 1.59 s of speech, 32 kbit/s, behind an Info frame of its own (tests/platform/data/make_test_mp3.py).
const QString kSpoken = QStringLiteral(LUMAVO_SOURCE_DIR "/tests/platform/data/spoken.mp3");
constexpr qint64 kSpokenMs = 1593;
constexpr int kInfoFrame = 104;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Real playback runs in real time (the media framework's null output keeps the clock): generous bounds
// for a loaded machine, never a timing check.
constexpr int kPlayWaitMs = 60000;

} // namespace

// The real player, headless: no sound card here, so GStreamer's automatic output falls back to a sink that
// only keeps time.
class TestAudioPlayer : public QObject {
    Q_OBJECT
private slots:
    void theDeviceShowsOnlyTheAudioFrames() {
        QTemporaryDir dir;
        const QString joined = dir.filePath(u"joined.mp3"_s);
        const QByteArray one = readAll(kSpoken);
        QCOMPARE(one.mid(13, 4), QByteArray("Info"));
        QCOMPARE(AudioPackJoin::join({kSpoken, kSpoken}, joined, 2 * one.size()), std::nullopt);
        Mp3PlaybackDevice device(joined);
        QVERIFY(device.open(QIODevice::ReadOnly));
        const QByteArray frames = one.mid(kInfoFrame);
        QCOMPARE(device.size(), 2 * frames.size());
        QCOMPARE(device.readAll(), frames + frames);
        QVERIFY(device.seek(frames.size() - 10));
        QCOMPARE(device.read(20), frames.right(10) + frames.left(10));
        // A file without frames plays as it is.
        const QString other = dir.filePath(u"other.bin"_s);
        QFile f(other);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not audio at all");
        f.close();
        Mp3PlaybackDevice plain(other);
        QVERIFY(plain.open(QIODevice::ReadOnly));
        QCOMPARE(plain.readAll(), QByteArray("not audio at all"));
    }

    void aShortRecordingPlaysToItsEnd() {
        QtAudioPlayer player;
        QSignalSpy done(&player, &AudioPlayer::completed);
        QSignalSpy failed(&player, &AudioPlayer::failed);
        qint64 duration = 0;
        connect(&player, &AudioPlayer::durationChanged, this, [&](qint64 ms) { duration = ms; });
        player.play(kSpoken);
        QVERIFY(done.wait(kPlayWaitMs));
        QCOMPARE(failed.size(), 0);
        QVERIFY2(qAbs(duration - kSpokenMs) < 100, qPrintable(QString::number(duration)));
        QCOMPARE(player.state(), AudioPlayer::State::Stopped);
    }

    void aJoinedRecordingShowsItsWholeLengthAndSeeks() {
        QTemporaryDir dir;
        const QString joined = dir.filePath(u"joined.mp3"_s);
        const QByteArray one = readAll(kSpoken);
        QCOMPARE(AudioPackJoin::join({kSpoken, kSpoken, kSpoken}, joined, 3 * one.size()), std::nullopt);

        QtAudioPlayer player;
        QSignalSpy done(&player, &AudioPlayer::completed);
        QSignalSpy failed(&player, &AudioPlayer::failed);
        qint64 duration = 0;
        QList<qint64> afterSeek;
        bool seeked = false;
        connect(&player, &AudioPlayer::durationChanged, this, [&](qint64 ms) { duration = ms; });
        connect(&player, &AudioPlayer::positionChanged, this, [&](qint64 ms) {
            if (seeked)
                afterSeek << ms;
        });
        player.play(joined);
        // Every part's Info frame would make it the first part's length.
        QVERIFY(QTest::qWaitFor([&] { return duration > 2 * kSpokenMs || !done.isEmpty(); }, kPlayWaitMs));
        QVERIFY2(qAbs(duration - 3 * kSpokenMs) < 150, qPrintable(QString::number(duration)));
        seeked = true;
        player.seek(2 * kSpokenMs + 300); // into the third part
        QVERIFY(done.wait(kPlayWaitMs));
        QCOMPARE(failed.size(), 0);
        QVERIFY(!afterSeek.isEmpty());
        QVERIFY(std::any_of(afterSeek.cbegin(), afterSeek.cend(),
                            [](qint64 ms) { return ms >= 2 * kSpokenMs && ms <= 3 * kSpokenMs; }));
        // It went on from there to the end (the last position seen depends on the machine's load).
        QVERIFY2(afterSeek.last() >= 2 * kSpokenMs + 300, qPrintable(QString::number(afterSeek.last())));
        // The checked file is what was joined, byte for byte.
        QCOMPARE(readAll(joined), one + one + one);
    }

    void aMissingFileFails() {
        QtAudioPlayer player;
        QSignalSpy failed(&player, &AudioPlayer::failed);
        player.play(u"/nonexistent/x.mp3"_s);
        QVERIFY(!failed.isEmpty() || failed.wait(kPlayWaitMs));
    }
};

QTEST_MAIN(TestAudioPlayer)
#include "tst_audio_player.moc"
