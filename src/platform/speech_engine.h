#pragma once

#include "platform/media_export.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>
#include <qcoro/qcorotask.h>

namespace lumavo {

// A text-to-speech engine. Every call returns at once (slow work runs off the UI thread); what happens to
// an utterance comes back as signals on the UI thread, each with the id that speak() returned, and only
// for this engine's own utterances.
class LUMAVO_MEDIA_API SpeechEngine : public QObject {
    Q_OBJECT
public:
    struct Voice {
        QString name;
        QString locale;
        QString gender; // "male", "female" or empty
    };

    // Connects to the engine and lists what it offers; an empty text when it answered, else the reason.
    // Later calls return the first answer.
    virtual QCoro::Task<QString> open() = 0;
    // The engine's languages and voices, as listed when it opened.
    virtual QStringList languages() const = 0;
    virtual QList<Voice> voices() const = 0;

    virtual void setLanguage(const QString& language) = 0;
    // A voice of voices(); an empty name returns to the default voice.
    virtual void setVoice(const QString& name) = 0;
    virtual void setRate(double rate) = 0;     // 0 to 1, 0.5 normal
    virtual void setVolume(double volume) = 0; // 0 to 1
    virtual void setPitch(double pitch) = 0;   // 0 to 2, 1 neutral

    // Starts speaking text after what was spoken before has ended or was cancelled.
    virtual int speak(const QString& text) = 0;
    // Cancels this engine's utterances, never another program's.
    virtual void stop() = 0;
    // Asks the engine for a sign of life: answered(id) comes once it has answered. An engine that no longer
    // answers says nothing; the caller bounds the wait.
    virtual void probe(int id) = 0;

signals:
    void started(int id);
    // A word begins at this offset of the spoken text.
    void progress(int id, int offset);
    void finished(int id);
    void cancelled(int id);
    void failed(int id, const QString& message);
    // The engine did not take the text at all (its connection is gone or broken): what follows would not be
    // taken either.
    void refused(int id, const QString& message);
    void answered(int probeId);
};

// Makes engines; the driver makes a new one when it rebinds.
class LUMAVO_MEDIA_API SpeechEngineFactory {
public:
    virtual ~SpeechEngineFactory();
    virtual std::unique_ptr<SpeechEngine> create() = 0;
};

} // namespace lumavo
