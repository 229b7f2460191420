/*
 * Decides which audio player the app gets. create() asks the library, mapped on first use, for its
 * factory and hands on that factory's player. When no factory comes back, it falls back to a local
 * player that can only report failure. The library is looked for in the given directory under a
 * fixed base name.
 */
#include "platform/audio_player_loader.h"

#include "platform/qt_audio_player.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace lumavo {

const QString AudioPlayerLoader::kUnavailable = u"本机没有播放组件"_s;

namespace {

// What plays when the library is missing: nothing, and says so.
class UnavailableAudioPlayer : public AudioPlayer {
public:
    // play is the only call that signals anything; the others do nothing, and state stays Stopped.
    void play(const QString&) override { emit failed(AudioPlayerLoader::kUnavailable); }
    void pause() override {}
    void resume() override {}
    void stop() override {}
    void seek(qint64) override {}
    State state() const override { return State::Stopped; }
};

} // namespace

AudioPlayerLoader::AudioPlayerLoader(const QString& dir)
    : m_library(libraryPath(dir), QByteArrayLiteral("lumavo_audio_players")) {}

AudioPlayerLoader::~AudioPlayerLoader() = default;

QString AudioPlayerLoader::libraryPath(const QString& dir) {
    return QDir(dir).filePath(u"lumavo_audio"_s);
}

std::unique_ptr<AudioPlayer> AudioPlayerLoader::create() {
    // Stops the build if the library's entry point stops being a no-argument function returning a
    // factory pointer.
    static_assert(std::is_same_v<decltype(&lumavo_audio_players), AudioPlayerFactory* (*)()>);
    if (AudioPlayerFactory* factory = m_library.factory(m_factory))
        return factory->create();
    return std::make_unique<UnavailableAudioPlayer>();
}

} // namespace lumavo
