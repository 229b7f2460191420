#pragma once

#include "platform/audio_player.h"

#include <memory>

class QAudioOutput;
class QMediaPlayer;

namespace lumavo {

class Mp3PlaybackDevice;

// The player of the real platform: QMediaPlayer with an attached QAudioOutput (without one it never
// plays), reading the file through Mp3PlaybackDevice.
class LUMAVO_AUDIO QtAudioPlayer : public AudioPlayer {
    Q_OBJECT
public:
    QtAudioPlayer();
    ~QtAudioPlayer() override;

    void play(const QString& path) override;
    void pause() override;
    void resume() override;
    void stop() override;
    void seek(qint64 ms) override;
    State state() const override;

private:
    void release();

    std::unique_ptr<QMediaPlayer> m_player;
    std::unique_ptr<QAudioOutput> m_output;
    std::unique_ptr<Mp3PlaybackDevice> m_device;
};

class LUMAVO_AUDIO QtAudioPlayerFactory : public AudioPlayerFactory {
public:
    std::unique_ptr<AudioPlayer> create() override { return std::make_unique<QtAudioPlayer>(); }
};

} // namespace lumavo

// The audio library's one entry: a new factory of its players, the caller's.
extern "C" LUMAVO_AUDIO lumavo::AudioPlayerFactory* lumavo_audio_players();
