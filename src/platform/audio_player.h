#pragma once

#include "platform/media_export.h"

#include <QObject>
#include <QString>
#include <memory>

namespace lumavo {

// Plays one local audio file at a time. Every call returns at once; what happens comes back as signals
// on the UI thread.
class LUMAVO_MEDIA_API AudioPlayer : public QObject {
    Q_OBJECT
public:
    enum class State { Stopped, Playing, Paused };

    // Stops what plays and plays the file at path from its start.
    virtual void play(const QString& path) = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void stop() = 0;
    virtual void seek(qint64 ms) = 0;
    virtual State state() const = 0;

signals:
    void durationChanged(qint64 ms);
    void positionChanged(qint64 ms);
    // The file played to its end.
    void completed();
    void stateChanged(AudioPlayer::State state);
    // The file could not be played.
    void failed(const QString& message);
};

// Makes the player; the audio-pack service asks for it on its first play (the real backend loads its
// media framework then, about a second the first time).
class LUMAVO_MEDIA_API AudioPlayerFactory {
public:
    virtual ~AudioPlayerFactory();
    virtual std::unique_ptr<AudioPlayer> create() = 0;
};

} // namespace lumavo
