#pragma once

#include "platform/speech_engine.h"

#include <memory>
#include <optional>
#include <vector>

namespace lumavo {

template <typename T> class Completion;

// speech-dispatcher through its client library: one threaded connection of our own, so stopping cancels
// only our speech and every event names its message. The text goes as SSML with a mark before every few
// characters, named by its offset, which comes back as progress. Every library call runs on a worker
// thread of the engine (listing voices takes seconds, cancelling a tenth of one); events come from the
// library's thread and reach the UI thread queued. Pause and resume are never asked of the daemon (they
// leave it mute for every program): the driver stops and speaks again from the last mark.
class LUMAVO_SPEECH SpeechdEngine : public SpeechEngine {
    Q_OBJECT
public:
    SpeechdEngine();
    ~SpeechdEngine() override;

    QCoro::Task<QString> open() override;
    QStringList languages() const override;
    QList<Voice> voices() const override;
    void setLanguage(const QString& language) override;
    void setVoice(const QString& name) override;
    void setRate(double rate) override;
    void setVolume(double volume) override;
    void setPitch(double pitch) override;
    int speak(const QString& text) override;
    void stop() override;
    void probe(int id) override;

    // The SSML of a text: escaped, with marks of their offsets.
    static QString toSsml(const QString& text);
    // Workers of engines that are gone but still closing their connection.
    static int closingWorkers();
    // Waits until every worker has ended, at most ms; false when some still run.
    static bool waitForWorkers(int ms);

    struct Shared;

signals:
    void openFinished(const QString& failure);

private:
    void post(std::function<void(Shared&)> job);
    QString chineseDefault() const;
    bool hasVoice(const QString& name) const;

    std::shared_ptr<Shared> m_shared;
    std::optional<QString> m_openResult;
    bool m_opening = false;
    std::vector<std::shared_ptr<Completion<QString>>> m_openWaiters;
    QList<Voice> m_voices;
    QStringList m_languages;
    QString m_chosenVoice;
    int m_nextId = 1;
};

class LUMAVO_SPEECH SpeechdEngineFactory : public SpeechEngineFactory {
public:
    // Waits (a bounded while) for the workers of the engines it made to end.
    ~SpeechdEngineFactory() override;
    std::unique_ptr<SpeechEngine> create() override { return std::make_unique<SpeechdEngine>(); }
    static constexpr int kQuitWaitMs = 3000;
};

} // namespace lumavo
