#include "support/fake_speech_engine.h"

#include <QCoreApplication>
#include <qcoro/qcorosignal.h>

namespace lumavo::test {

QCoro::Task<QString> FakeSpeechEngine::open() {
    ++opens;
    if (holdOpen && !m_released)
        co_await qCoro(this, &FakeSpeechEngine::openReleased);
    co_return openFailure;
}

void FakeSpeechEngine::releaseOpen() {
    m_released = true;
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
    const int id = m_nextId++;
    if (beginAtOnce)
        emit started(id);
    return id;
}

void FakeSpeechEngine::stop() {
    ++stops;
}

void FakeSpeechEngine::begin(int id) {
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

std::unique_ptr<SpeechEngine> FakeSpeechEngineFactory::create() {
    if (make) {
        ++created;
        return make();
    }
    auto engine = std::make_unique<FakeSpeechEngine>();
    ++created;
    if (setUp)
        setUp(*engine);
    m_current = engine.get();
    return engine;
}

} // namespace lumavo::test
