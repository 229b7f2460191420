#pragma once

#include "core/async.h"
#include "platform/speech_engine.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <vector>

namespace lumavo {
template <typename T> class Completion;
}

namespace lumavo::test {

// A speech engine the test drives: it records what it was told and reports only what the test makes it
// report (begin, progress, end, failure), so readings move exactly as the test says.
class FakeSpeechEngine : public SpeechEngine {
    Q_OBJECT
public:
    // An open() still held ends when the engine goes, as a real engine's does.
    ~FakeSpeechEngine() override;
    QCoro::Task<QString> open() override;
    QStringList languages() const override { return langs; }
    QList<Voice> voices() const override { return voiceList; }
    void setLanguage(const QString& language) override;
    void setVoice(const QString& name) override;
    void setRate(double r) override { rate = r; }
    void setVolume(double v) override { volume = v; }
    void setPitch(double p) override { pitch = p; }
    int speak(const QString& text) override;
    void stop() override;
    void probe(int id) override;

    // What the test lets it offer and answer.
    QStringList langs = {QStringLiteral("zh-CN"), QStringLiteral("en-US")};
    QList<Voice> voiceList;
    QString openFailure;      // open() fails with this when set
    bool holdOpen = false;    // open() waits until releaseOpen()
    bool beginAtOnce = true;  // speak() reports the begin itself
    bool answerProbes = true; // probe() answers at once; otherwise the engine plays one that stalled
    void releaseOpen();

    // What it was told.
    QStringList spoken;
    QStringList languageLog;
    QStringList voiceLog;
    double rate = -1, volume = -1, pitch = -1;
    int stops = 0;
    int opens = 0;
    QList<int> probes;
    int lastId() const { return m_nextId - 1; }

    // Reports for an utterance (the last one by default).
    void begin(int id = -1);
    void mark(int offset, int id = -1);
    void finish(int id = -1);
    void cancel(int id = -1);
    void fail(const QString& message = QStringLiteral("boom"), int id = -1);
    void refuse(const QString& message = QStringLiteral("not taken"), int id = -1);

signals:
    void openReleased();

private:
    int idOr(int id) const { return id < 0 ? lastId() : id; }
    int m_nextId = 1;
    bool m_released = false;
    std::vector<std::shared_ptr<Completion<bool>>> m_holds; // the open() calls held
    LifeToken m_life;
};

// Makes fake engines and keeps track of the newest one.
class FakeSpeechEngineFactory : public SpeechEngineFactory {
public:
    std::unique_ptr<SpeechEngine> create() override;
    FakeSpeechEngine* current() const { return m_current; }
    int created = 0;
    // Set on each new engine before it is handed out.
    std::function<void(FakeSpeechEngine&)> setUp;
    // Makes real engines instead, for the test that speaks through the system's speech service.
    std::function<std::unique_ptr<SpeechEngine>()> make;

private:
    QPointer<FakeSpeechEngine> m_current;
};

} // namespace lumavo::test
