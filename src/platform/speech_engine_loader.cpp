/*
 * Hands out speech engines from a library that is loaded late. create asks m_library for a
 * factory, giving it the m_factory slot and the clock, and returns that factory's engine. When no
 * factory comes back, it returns an engine that refuses everything with kUnavailable. m_factory is
 * declared after m_library, so it is destroyed first, while the factory's code is still mapped.
 */
#include "platform/speech_engine_loader.h"

#include "platform/speech_library.h"

#include <QDir>
#include <QMetaObject>

using namespace Qt::StringLiterals;

namespace lumavo {

const QString SpeechEngineLoader::kUnavailable = u"本机没有朗读组件"_s;

namespace {

// The engine when the library is missing: it does not open, and takes no text.
class UnavailableSpeechEngine : public SpeechEngine {
public:
    QCoro::Task<QString> open() override { co_return SpeechEngineLoader::kUnavailable; }
    QStringList languages() const override { return {}; }
    QList<Voice> voices() const override { return {}; }
    void setLanguage(const QString&) override {}
    void setVoice(const QString&) override {}
    void setRate(double) override {}
    void setVolume(double) override {}
    void setPitch(double) override {}
    // The refusal is queued rather than emitted here, so it reaches the event loop only after the
    // caller holds the returned id and can match it.
    int speak(const QString&) override {
        const int id = m_nextId++;
        QMetaObject::invokeMethod(
            this, [this, id] { emit refused(id, SpeechEngineLoader::kUnavailable); }, Qt::QueuedConnection);
        return id;
    }
    void stop() override {}
    void probe(int) override {}

private:
    int m_nextId = 1;
};

} // namespace

SpeechEngineLoader::SpeechEngineLoader(const QString& dir, Clock& clock)
    : m_library(libraryPath(dir), QByteArrayLiteral("lumavo_speech_engines")), m_clock(clock) {}

// The factory goes first: it waits (a bounded while) for its engines' workers.
SpeechEngineLoader::~SpeechEngineLoader() = default;

QString SpeechEngineLoader::libraryPath(const QString& dir) {
    return QDir(dir).filePath(u"lumavo_speech"_s);
}

std::unique_ptr<SpeechEngine> SpeechEngineLoader::create() {
    // If the entry's declared signature changes, the build stops here instead of the call
    // mismatching at load.
    static_assert(std::is_same_v<decltype(&lumavo_speech_engines), SpeechEngineFactory* (*)(Clock*)>);
    if (SpeechEngineFactory* factory = m_library.factory(m_factory, &m_clock))
        return factory->create();
    return std::make_unique<UnavailableSpeechEngine>();
}

} // namespace lumavo
