#pragma once

#include "platform/speech_engine.h"

#include <QPointer>

class QTextToSpeech;

namespace lumavo {

// The portable engine: QTextToSpeech with the system's default speech plugin, for systems without
// speech-dispatcher. It reports no word progress, so a paused piece is spoken again from its start.
class QtSpeechEngine : public SpeechEngine {
    Q_OBJECT
public:
    // An empty name is the platform's default plugin.
    explicit QtSpeechEngine(QString pluginName = {});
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

private:
    void onState(int state);

    QString m_pluginName;
    QTextToSpeech* m_tts = nullptr;
    std::optional<QString> m_openResult;
    QStringList m_languages;
    QList<Voice> m_voices;
    int m_nextId = 1;
    int m_current = -1;
};

class QtSpeechEngineFactory : public SpeechEngineFactory {
public:
    std::unique_ptr<SpeechEngine> create() override { return std::make_unique<QtSpeechEngine>(); }
};

} // namespace lumavo
