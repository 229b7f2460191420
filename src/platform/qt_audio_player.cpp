/*
 * Plays recordings through QMediaPlayer, wrapping each file in an Mp3PlaybackDevice and forwarding
 * the player's signals as AudioPlayer's. play() makes a new device for each file. release()
 * detaches that device from the player before destroying it, so the player is never left holding a
 * freed device. The exported C function makes a new factory of these players.
 */
#include "platform/qt_audio_player.h"

#include "platform/mp3_playback_device.h"

#include <QAudioOutput>
#include <QMediaPlayer>
#include <QUrl>

namespace lumavo {

QtAudioPlayer::QtAudioPlayer()
    : m_player(std::make_unique<QMediaPlayer>()), m_output(std::make_unique<QAudioOutput>()) {
    m_player->setAudioOutput(m_output.get());
    connect(m_player.get(), &QMediaPlayer::durationChanged, this, &AudioPlayer::durationChanged);
    connect(m_player.get(), &QMediaPlayer::positionChanged, this, &AudioPlayer::positionChanged);
    connect(m_player.get(), &QMediaPlayer::playbackStateChanged, this,
            [this] { emit stateChanged(state()); });
    // End of media reports completion, invalid media reports failure with the player's error text,
    // and other statuses are not forwarded.
    connect(m_player.get(), &QMediaPlayer::mediaStatusChanged, this, [this](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia)
            emit completed();
        else if (s == QMediaPlayer::InvalidMedia)
            emit failed(m_player->errorString());
    });
    connect(m_player.get(), &QMediaPlayer::errorOccurred, this,
            [this](QMediaPlayer::Error, const QString& text) { emit failed(text); });
}

QtAudioPlayer::~QtAudioPlayer() {
    release();
}

void QtAudioPlayer::release() {
    m_player->stop();
    // Detached before the reset so the player no longer reads from a device about to be destroyed.
    m_player->setSourceDevice(nullptr);
    m_device.reset();
}

void QtAudioPlayer::play(const QString& path) {
    // Each play starts with a fresh device, after the previous one has been released.
    release();
    m_device = std::make_unique<Mp3PlaybackDevice>(path);
    if (!m_device->open(QIODevice::ReadOnly)) {
        // The reason is taken before the device goes, and no source is set on the player.
        const QString reason = m_device->errorString();
        m_device.reset();
        emit failed(reason);
        return;
    }
    // The address only tells the media framework what kind of file it reads.
    m_player->setSourceDevice(m_device.get(), QUrl::fromLocalFile(path));
    m_player->play();
}

void QtAudioPlayer::pause() {
    m_player->pause();
}

void QtAudioPlayer::resume() {
    m_player->play();
}

void QtAudioPlayer::stop() {
    m_player->stop();
}

void QtAudioPlayer::seek(qint64 ms) {
    m_player->setPosition(ms);
}

AudioPlayer::State QtAudioPlayer::state() const {
    switch (m_player->playbackState()) {
    case QMediaPlayer::PlayingState:
        return State::Playing;
    case QMediaPlayer::PausedState:
        return State::Paused;
    // Stopped and any other playback state map to Stopped.
    default:
        return State::Stopped;
    }
}

} // namespace lumavo

lumavo::AudioPlayerFactory* lumavo_audio_players() {
    return new lumavo::QtAudioPlayerFactory();
}
