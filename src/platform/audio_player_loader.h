#pragma once

#include "platform/audio_player.h"
#include "platform/late_library.h"

#include <memory>

namespace lumavo {

// The players of the real platform, from the audio library beside the app: Qt Multimedia and the media
// framework under it are mapped when the first player is made (or read ahead), never at start-up.
// Without the library every play fails with kUnavailable.
class AudioPlayerLoader : public AudioPlayerFactory {
public:
    // The library is looked for in `dir`.
    explicit AudioPlayerLoader(const QString& dir);
    ~AudioPlayerLoader() override;

    std::unique_ptr<AudioPlayer> create() override;
    // Maps the library on a worker thread, so that the first play does not wait for it.
    void readAhead() { m_library.readAhead(); }

    static QString libraryPath(const QString& dir);
    static const QString kUnavailable;

private:
    LateLibrary m_library; // goes last: the factory's code is in it
    std::unique_ptr<AudioPlayerFactory> m_factory;
};

} // namespace lumavo
