#pragma once

#include "platform/audio_player.h"

#include <QPointer>
#include <QStringList>

namespace lumavo::test {

// A player the test drives: it records what it was told, and its duration, position and end move only
// when the test says.
class FakeAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    void play(const QString& path) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(qint64 ms) override;
    State state() const override { return m_state; }

    // What the test makes the player report.
    void reportDuration(qint64 ms);
    void reportPosition(qint64 ms);
    void finish();
    // The file could not be played: the player stops and says why.
    void fail(const QString& message);

    QStringList played; // every file play() was given
    QList<qint64> seeks;
    int stops = 0;

private:
    void setState(State state);
    State m_state = State::Stopped;
};

class FakeAudioPlayerFactory : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create() override;
    // The last player made; null before the first play.
    FakeAudioPlayer* player() const { return m_last; }
    int created = 0;

private:
    QPointer<FakeAudioPlayer> m_last;
};

} // namespace lumavo::test
