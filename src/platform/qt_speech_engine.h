#pragma once

#include "platform/clock.h"
#include "platform/speech_engine.h"

#include <QPointer>
#include <optional>

class QTextToSpeech;

namespace lumavo {

// The portable engine: QTextToSpeech with the system's default speech plugin, for systems without
// speech-dispatcher. It reports no word progress, so a paused piece is spoken again from its start.
//
// The plugin's state changes name no utterance, and the state of a cancel comes late: after a stop the
// next text waits until the cancelled one has reported its end (or, when it had not begun, for a short
// while), so that end is never taken for the next one's.
class LUMAVO_SPEECH QtSpeechEngine : public SpeechEngine {
    Q_OBJECT
public:
    // An empty name is the platform's default plugin. Timers run on `clock`.
    explicit QtSpeechEngine(Clock& clock, QString pluginName = {});
    ~QtSpeechEngine() override;

    QCoro::Task<QString> open() override;
    QStringList languages() const override { return m_languages; }
    QList<Voice> voices() const override { return m_voices; }
    void setLanguage(const QString& language) override;
    void setVoice(const QString& name) override;
    void setRate(double rate) override;
    void setVolume(double volume) override;
    void setPitch(double pitch) override;
    int speak(const QString& text) override;
    void stop() override;
    void probe(int id) override;

    // How long a stop waits for the state of a cancelled utterance that had not begun, and at most for
    // one that had.
    static constexpr int kUnbegunCancelMs = 400;
    static constexpr int kCancelLimitMs = 2000;

protected:
    // The plugin's side; a test puts a scripted one in its place.
    virtual bool backendReady() const;
    virtual void backendSay(const QString& text);
    virtual void backendStop();
    virtual int backendState() const; // a QTextToSpeech::State
    // Each state change of the plugin.
    void onState(int state);

private:
    void sayNow(int id, const QString& text);
    void awaitCancel(int ms);
    void cancelSettled();

    QString m_pluginName;
    Clock* m_clock;
    QTextToSpeech* m_tts = nullptr;
    std::optional<QString> m_openResult;
    QStringList m_languages;
    QList<Voice> m_voices;
    int m_nextId = 1;
    int m_current = -1; // the utterance the plugin speaks
    bool m_waitingCancel = false;
    std::optional<std::pair<int, QString>> m_queued; // spoken once the cancel has settled
    std::unique_ptr<ClockTimer> m_cancelTimer;
};

class LUMAVO_SPEECH QtSpeechEngineFactory : public SpeechEngineFactory {
public:
    explicit QtSpeechEngineFactory(Clock& clock) : m_clock(clock) {}
    std::unique_ptr<SpeechEngine> create() override { return std::make_unique<QtSpeechEngine>(m_clock); }

private:
    Clock& m_clock;
};

} // namespace lumavo
