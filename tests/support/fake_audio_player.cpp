/*
 * Records every command a test gives the player and emits the matching signals. Each state move
 * goes through setState, which emits stateChanged only on a real change. The factory remembers the
 * last player it made.
 */
#include "support/fake_audio_player.h"

namespace lumavo::test {

// The path is always recorded, even when the player is already playing; stateChanged then stays
// silent.
void FakeAudioPlayer::play(const QString& path) {
    played << path;
    setState(State::Playing);
}

void FakeAudioPlayer::pause() {
    if (m_state == State::Playing)
        setState(State::Paused);
}

void FakeAudioPlayer::resume() {
    if (m_state == State::Paused)
        setState(State::Playing);
}

void FakeAudioPlayer::stop() {
    ++stops;
    setState(State::Stopped);
}

void FakeAudioPlayer::seek(qint64 ms) {
    seeks << ms;
    emit positionChanged(ms);
}

void FakeAudioPlayer::reportDuration(qint64 ms) {
    emit durationChanged(ms);
}

void FakeAudioPlayer::reportPosition(qint64 ms) {
    emit positionChanged(ms);
}

void FakeAudioPlayer::finish() {
    setState(State::Stopped);
    emit completed();
}

void FakeAudioPlayer::fail(const QString& message) {
    setState(State::Stopped);
    emit failed(message);
}

void FakeAudioPlayer::setState(State state) {
    // Equal states emit nothing, so stop() on a stopped player still counts the stop but emits no
    // stateChanged.
    if (m_state == state)
        return;
    m_state = state;
    emit stateChanged(state);
}

std::unique_ptr<AudioPlayer> FakeAudioPlayerFactory::create() {
    auto player = std::make_unique<FakeAudioPlayer>();
    // Held through a QPointer, so player() turns null once the caller destroys the player.
    m_last = player.get();
    ++created;
    return player;
}

} // namespace lumavo::test
