#pragma once

#include "core/async.h"
#include "core/shared_flight.h"
#include "core/speech_text.h"
#include "core/tts_status.h"
#include "core/tts_voice.h"

#include <QHash>
#include <QObject>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

class SpeechEngine;
class ClockTimer;
class PreferencesStore;
template <typename T> class Completion;

// The one read-aloud driver of the process: prepares the speech engine (Chinese language, rate, voice),
// learns which languages and Chinese voices it has, turns a page's text into speech pieces and speaks them
// one after another under an owner key, publishing a TtsStatus. Pages stop only their own key's reading.
class TtsService : public QObject {
    Q_OBJECT
public:
    static TtsService& instance();
    TtsService();
    ~TtsService() override;

    const TtsStatus& status() const { return m_status; }

    // Speaks text (or the preset blocks in order) under key; ends when the reading ends, pauses or is
    // replaced, with an error text when nothing could be started.
    QCoro::Task<std::optional<QString>> start(QString key, QString text, QStringList presetBlocks = {});
    QCoro::Task<void> pause();
    QCoro::Task<void> resume();
    QCoro::Task<void> stop();
    void stopIf(const QString& key);

    void setRate(double rate);
    void setVoice(std::optional<TtsVoice> voice);
    // The store was cleared: the default rate and the engine's own voice again, without storing them.
    void resetChoices();
    QCoro::Task<void> rebindEngine();
    QCoro::Task<void> refreshVoices() { return rebindEngine(); }

    QList<TtsVoice> chineseVoices() const;
    QHash<QString, bool> foreignVoiceStatus() const;
    std::optional<QString> voiceTagOf(const QString& key) const;
    double rate() const { return m_rate; }
    QString voiceName() const { return m_voiceName; }
    bool prepared() const { return m_prepared; }
    // Why the engine is not ready: the failure of its last preparation, none once one has succeeded.
    std::optional<QString> prepareError() const { return m_prepareError; }
    // A rebind in flight.
    bool rebinding() const { return m_rebindFlight.inFlight(); }

    // A piece that has not begun after this long counts as a failed one.
    static constexpr int kBeginLimitMs = 10'000;
    static constexpr int kPieceLimitMs = 180'000;
    // An engine that has said nothing of the piece it speaks for this long is asked for a sign of life; one
    // that has not answered that after the second bound has stalled, and the reading ends.
    static constexpr int kQuietLimitMs = 5'000;
    static constexpr int kProbeLimitMs = 4'000;
    // Opening the engine (connecting, listing its voices) that has not answered after this long fails; a
    // new engine in place of one that stopped answering has the shorter bound (the service runs already).
    static constexpr int kOpenLimitMs = 20'000;
    static constexpr int kReopenLimitMs = 10'000;

signals:
    void statusChanged(const TtsStatus& status);

private:
    QCoro::Task<std::optional<QString>> prepare();
    QCoro::Task<std::optional<QString>> prepareOnce();
    // The engine's open() within kOpenLimitMs; none when it did not answer in time.
    QCoro::Task<std::optional<QString>> openWithin(SpeechEngine* engine);
    QCoro::Task<bool> rebindOnce();
    void replaceEngine();
    bool needsNewEngine() const { return m_engineSuspect && !m_owner; }
    // Ends with the message to return from start when the reading aborted before any piece began.
    QCoro::Task<std::optional<QString>> loop();
    // Ends the reading after its errors; the message for start when no piece of it began.
    std::optional<QString> abortReading();
    // Ends the reading because the engine stalled or refused a piece; the message for start likewise.
    std::optional<QString> engineGaveOut();
    std::optional<QString> endReading(const QString& message);
    // The watch over the piece being waited for: a probe after kQuietLimitMs without a sign of it.
    void armQuiet();
    void sendProbe();
    void sawLife();
    QCoro::Task<void> speakChunk(QString text);
    void finishChunk();
    void bindEngine();
    void useLanguage(const QString& key);
    void probeVoices();
    std::optional<TtsVoice> voiceByName(const QString& name) const;
    void emitStatus(bool paused = false);
    void publish(const TtsStatus& status);
    void stopEngine();
    void resetReading();

    void onStarted(int id);
    void onProgress(int id, int offset);
    void onEnded(int id);
    void onFailed(int id, const QString& message);
    void onRefused(int id, const QString& message);
    void onAnswered(int probeId);

    std::unique_ptr<SpeechEngine> m_engine;
    TtsStatus m_status;
    bool m_prepared = false;
    std::optional<QString> m_prepareError;
    int m_openLimitMs = kOpenLimitMs; // for the opening of the current engine
    std::optional<QString> m_owner;
    std::optional<QString> m_pendingOwner; // the key of a start still preparing the engine
    std::optional<QString> m_currentLang;
    int m_errorCount = 0;
    QHash<QString, QString> m_langTags;
    QList<TtsVoice> m_voices;
    QString m_voiceName;
    double m_rate = 0.38;
    QList<speech::SpeechPiece> m_pieces;
    QList<int> m_pieceBlocks;
    int m_blockCount = 1;
    int m_index = 0;
    int m_resumeOffset = 0;
    int m_chunkOffset = 0;
    int m_progressStart = 0;
    int m_runId = 0;
    bool m_paused = false;
    bool m_waiting = false; // the engine has not begun to speak since the loop began
    // The engine stopped answering (an open or a piece's begin ran out of time, or a reading aborted): the
    // next start, once nothing reads, talks to a new one.
    bool m_engineSuspect = false;
    bool m_anyBegan = false;     // a piece of this reading began
    int m_unbegun = 0;           // pieces of this reading that did not begin in time
    int m_prepareGeneration = 0; // raised by every start and stop: a start still preparing then gives up

    // The piece being waited for: its utterance id, whether it began, its limits.
    std::shared_ptr<Completion<bool>> m_pieceWait;
    int m_pieceId = -1;
    bool m_pieceBegan = false;
    std::unique_ptr<ClockTimer> m_beginTimer;
    std::unique_ptr<ClockTimer> m_pieceTimer;
    std::unique_ptr<ClockTimer> m_quietTimer;
    std::unique_ptr<ClockTimer> m_probeTimer;
    int m_probeId = -1; // the probe whose answer is awaited
    int m_lastProbeId = 0;
    // What ended the wait for the piece on the engine's side: it stalled, or it refused the text.
    enum class Trouble { none, stalled, refused };
    Trouble m_trouble = Trouble::none;
    QString m_refusal;
    // What the engine reported from inside speak(), before its id was known; replayed once it is.
    struct EarlyEvent {
        enum Kind { Began, Progress, Ended, Failed, Refused } kind;
        int id;
        int offset;
        QString message;
    };
    bool m_inSpeak = false;
    QList<EarlyEvent> m_early;
    std::shared_ptr<Completion<std::optional<QString>>> m_openWait;

    SharedFlight<std::optional<QString>> m_prepareFlight;
    SharedFlight<bool> m_rebindFlight;
    LifeToken m_life;
};

} // namespace lumavo
