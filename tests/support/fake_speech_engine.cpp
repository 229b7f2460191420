/*
 * A speech engine for tests that records every setting and utterance in public lists and counters,
 * and emits started, progress, finished, cancelled, failed and refused only when the test calls
 * begin(), mark(), finish(), cancel(), fail() or refuse(). While holdOpen is set, open() parks
 * each call on a shared Completion in m_holds; releaseOpen() completes them with true, and the
 * destructor completes them with false. The factory hands out these engines, or whatever make()
 * builds, and tracks the newest fake one.
 */
#include "support/fake_speech_engine.h"

#include "ui/completion.h"

#include <QCoreApplication>

namespace lumavo::test {

FakeSpeechEngine::~FakeSpeechEngine() {
    // Reset before the holds complete, so an open() resumed by complete(false) finds its watch
    // dead and returns without reading any member of the destroyed engine.
    m_life.reset();
    // std::exchange takes the list out and leaves m_holds empty, so each held call is completed
    // exactly once.
    for (const std::shared_ptr<Completion<bool>>& hold : std::exchange(m_holds, {}))
        hold->complete(false);
}

QCoro::Task<QString> FakeSpeechEngine::open() {
    ++opens;
    // m_released never goes back to false, so after one releaseOpen() every later open() returns
    // at once.
    if (holdOpen && !m_released) {
        const LifeToken::Watch life = m_life.watch();
        auto hold = std::make_shared<Completion<bool>>();
        m_holds.push_back(hold);
        co_await *hold;
        if (!life.alive())
            co_return QStringLiteral("语音引擎已关闭");
    }
    co_return openFailure;
}

void FakeSpeechEngine::releaseOpen() {
    m_released = true;
    for (const std::shared_ptr<Completion<bool>>& hold : std::exchange(m_holds, {}))
        hold->complete(true);
    emit openReleased();
}

void FakeSpeechEngine::setLanguage(const QString& language) {
    languageLog << language;
}

void FakeSpeechEngine::setVoice(const QString& name) {
    voiceLog << name;
}

int FakeSpeechEngine::speak(const QString& text) {
    spoken << text;
    // Ids start at 1 and rise by one per speak(), so lastId() is 0 before anything was spoken.
    const int id = m_nextId++;
    if (beginAtOnce)
        emit started(id);
    return id;
}

void FakeSpeechEngine::stop() {
    ++stops;
}

void FakeSpeechEngine::probe(int id) {
    probes << id;
    if (answerProbes)
        emit answered(id);
}

void FakeSpeechEngine::begin(int id) {
    // idOr maps a negative id to lastId(): after two speak() calls, begin() reports id 2.
    emit started(idOr(id));
}

void FakeSpeechEngine::mark(int offset, int id) {
    emit progress(idOr(id), offset);
}

void FakeSpeechEngine::finish(int id) {
    emit finished(idOr(id));
}

void FakeSpeechEngine::cancel(int id) {
    emit cancelled(idOr(id));
}

void FakeSpeechEngine::fail(const QString& message, int id) {
    emit failed(idOr(id), message);
}

void FakeSpeechEngine::refuse(const QString& message, int id) {
    emit refused(idOr(id), message);
}

std::unique_ptr<SpeechEngine> FakeSpeechEngineFactory::create() {
    // This path counts the engine but leaves m_current unchanged, so current() still names the
    // last fake engine, or null.
    if (make) {
        ++created;
        return make();
    }
    auto engine = std::make_unique<FakeSpeechEngine>();
    ++created;
    if (setUp)
        setUp(*engine);
    // m_current is a QPointer, so current() turns null once that engine is destroyed.
    m_current = engine.get();
    return engine;
}

} // namespace lumavo::test
