/*
 * Reads text aloud through a platform speech engine and reports progress as a TtsStatus. start
 * prepares the engine once (open with a time limit, rate, Chinese language, voice list), splits
 * the text into pieces tagged with a block index, and hands them to loop. loop speaks one piece at
 * a time through speakChunk, which waits on a Completion that finishChunk resolves when an engine
 * event or a timer ends the piece. Engine events count only for the current piece id. The counters
 * m_runId and m_prepareGeneration let pause, stop and a newer start strand a waiting loop or
 * start, which then returns quietly.
 */
#include "services/tts_service.h"

#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "platform/speech_engine.h"
#include "ui/completion.h"

#include <QDebug>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumavo {

namespace {

// Rate bounds and default: a stored or requested rate is clamped into 0.28–0.72, so 0.9 becomes
// 0.72; 0.38 is used when no rate is stored.
constexpr double kMinRate = 0.28;
constexpr double kMaxRate = 0.72;
constexpr double kDefaultRate = 0.38;

// Preference keys that setRate and setVoice write and prepareOnce reads back.
const QString kRateKey = u"tts_rate"_s;
const QString kVoiceKey = u"tts_voice"_s;

// User-facing messages returned by start or set as the status message; kNotStarted is a prefix
// that a failure text is appended to.
const QString kNoChinese =
    u"这台电脑上没有可用的中文语音。请在 Windows「设置 → 时间和语言 → 语音」添加“中文(中国大陆)”语音包后，再来朗读。"_s;
const QString kNotStarted = u"朗读没能启动："_s;
const QString kNothingToRead = u"这一里暂时没有可朗读的内容"_s;
const QString kNoAnswer = u"朗读引擎没有响应，请稍后再试"_s;
// Shown beside the bar's 「再试一次」, which connects to the engine anew and reads again.
const QString kInterrupted =
    u"朗读中断了：这台设备的语音引擎没能读出内容。可以点「再试一次」重新连接语音引擎。"_s;

double clampRate(double r) {
    return std::clamp(r, kMinRate, kMaxRate);
}

void log(const QString& line) {
    qDebug().noquote() << line;
}

// Hands the end of an engine's opening to whoever waits for it; the wait may have given up already.
QCoro::Task<void> forwardOpen(QCoro::Task<QString> open,
                              std::shared_ptr<Completion<std::optional<QString>>> done) {
    // An empty result means the engine opened; an exception becomes its message text, so the
    // waiter still receives a non-empty failure rather than an error.
    QString result;
    try {
        result = co_await std::move(open);
    } catch (const std::exception& e) {
        result = QString::fromUtf8(e.what());
    }
    done->complete(result);
}

} // namespace

TtsService& TtsService::instance() {
    return Platform::state<TtsService>();
}

// The first engine is created and wired at construction; replaceEngine repeats this for each later
// engine.
TtsService::TtsService() : m_engine(Platform::speech().create()) {
    bindEngine();
}

// The life token goes first so that coroutines resuming below find the service gone. The timers
// are dropped so that their callbacks cannot reach members. Pending waits are then resolved so
// their awaiters resume.
TtsService::~TtsService() {
    m_life.reset();
    m_beginTimer.reset();
    m_pieceTimer.reset();
    m_quietTimer.reset();
    m_probeTimer.reset();
    // A loop waiting for its piece ends when it resumes and finds the service gone.
    if (m_pieceWait)
        std::exchange(m_pieceWait, {})->complete(false);
    if (m_openWait)
        std::exchange(m_openWait, {})->complete(std::nullopt);
    if (m_engine)
        m_engine->stop();
}

// Both finished and cancelled end the piece through onEnded.
void TtsService::bindEngine() {
    SpeechEngine* e = m_engine.get();
    connect(e, &SpeechEngine::started, this, &TtsService::onStarted);
    connect(e, &SpeechEngine::progress, this, &TtsService::onProgress);
    connect(e, &SpeechEngine::finished, this, &TtsService::onEnded);
    connect(e, &SpeechEngine::cancelled, this, &TtsService::onEnded);
    connect(e, &SpeechEngine::failed, this, &TtsService::onFailed);
    connect(e, &SpeechEngine::refused, this, &TtsService::onRefused);
    connect(e, &SpeechEngine::answered, this, &TtsService::onAnswered);
}

// A sign that the engine speaks the piece: the watch starts again, and a reading that was getting ready
// now reads.
void TtsService::sawLife() {
    armQuiet();
    if (m_waiting) {
        m_waiting = false;
        emitStatus();
    }
}

// Watches for silence only while a piece is out (m_pieceId >= 0). Each call restarts the
// kQuietLimitMs timer and drops any probe in flight. If no life sign arrives before the timer runs
// out, sendProbe asks the engine to answer.
void TtsService::armQuiet() {
    if (m_pieceId < 0)
        return;
    m_probeTimer.reset(); // whatever probe is out, this answers it
    m_probeId = -1;
    m_quietTimer = Platform::clock().startTimer(this, kQuietLimitMs, false, [this] { sendProbe(); });
}

// Each probe gets a fresh, increasing id. If no answer carrying that id arrives within
// kProbeLimitMs, the piece ends with Trouble::stalled, which loop turns into
// endReading(kNoAnswer).
void TtsService::sendProbe() {
    m_quietTimer.reset();
    const int id = ++m_lastProbeId;
    m_probeId = id;
    m_probeTimer = Platform::clock().startTimer(this, kProbeLimitMs, false, [this] {
        log(u"TTS engine did not answer within %1 s"_s.arg(kProbeLimitMs / 1000));
        m_trouble = Trouble::stalled;
        finishChunk();
    });
    // m_probeId is set before the call, so an answer that arrives during probe() already matches.
    m_engine->probe(id); // may answer at once
}

// Answers to older probes are ignored; a matching answer counts as life and restarts the silence
// watch.
void TtsService::onAnswered(int probeId) {
    if (probeId != m_probeId)
        return;
    m_probeId = -1;
    m_probeTimer.reset();
    armQuiet();
}

// Every engine handler follows the same pattern. While speak() runs, the piece id is not yet
// known, so the event is queued in m_early for speakChunk to replay. Otherwise, events for any id
// other than the current piece (an older piece, or one that was cut off) are dropped.
void TtsService::onRefused(int id, const QString& message) {
    if (m_inSpeak) {
        m_early.append({EarlyEvent::Refused, id, 0, message});
        return;
    }
    if (id != m_pieceId)
        return;
    log(u"TTS speak refused: "_s + message);
    // A refusal is not counted as an error: loop ends the whole reading through engineGaveOut.
    m_trouble = Trouble::refused;
    m_refusal = message;
    finishChunk();
}

void TtsService::onStarted(int id) {
    if (m_inSpeak) {
        m_early.append({EarlyEvent::Began, id, 0, {}});
        return;
    }
    if (id != m_pieceId)
        return;
    // m_pieceBegan defuses the begin-limit timer. m_anyBegan decides which message a failed
    // reading reports. The engine has proved itself, so it is no longer suspect.
    m_pieceBegan = true;
    m_anyBegan = true;
    m_engineSuspect = false;
    m_beginTimer.reset();
    sawLife();
}

void TtsService::onProgress(int id, int offset) {
    if (m_inSpeak) {
        m_early.append({EarlyEvent::Progress, id, offset, {}});
        return;
    }
    if (id != m_pieceId)
        return;
    // The offset is relative to the text actually handed to speak, which starts at m_chunkOffset;
    // pause adds the two. A negative offset leaves the last known position.
    if (offset >= 0)
        m_progressStart = offset;
    sawLife();
}

void TtsService::onEnded(int id) {
    if (m_inSpeak) {
        m_early.append({EarlyEvent::Ended, id, 0, {}});
        return;
    }
    if (id != m_pieceId)
        return;
    m_waiting = false;
    finishChunk();
}

void TtsService::onFailed(int id, const QString& message) {
    if (m_inSpeak) {
        m_early.append({EarlyEvent::Failed, id, 0, message});
        return;
    }
    if (id != m_pieceId)
        return;
    // loop skips the failed piece on the first error and aborts on a later error once the count
    // reaches 2. For example, piece 3 fails with count 1 and the next piece is read; piece 7 then
    // fails with count 2 and the reading aborts.
    ++m_errorCount;
    log(u"TTS speak error #%1: %2"_s.arg(m_errorCount).arg(message));
    finishChunk();
}

void TtsService::publish(const TtsStatus& status) {
    m_status = status;
    emit statusChanged(m_status);
}

void TtsService::emitStatus(bool paused) {
    TtsStatus s;
    s.owner = m_owner;
    s.index = m_index;
    s.total = int(m_pieces.size());
    // Once the index has run past the last piece, the status points at the last block
    // (m_blockCount - 1).
    s.block = (m_index >= 0 && m_index < m_pieceBlocks.size()) ? m_pieceBlocks[m_index] : m_blockCount - 1;
    s.blocks = m_blockCount;
    s.paused = paused;
    s.waiting = m_waiting && !paused;
    publish(s);
}

// Engine stop failures are only logged, so callers go on to clear their state.
void TtsService::stopEngine() {
    try {
        m_engine->stop();
    } catch (const std::exception& e) {
        log(u"TTS stop failed: "_s + QString::fromUtf8(e.what()));
    }
}

// Clears every timer and both ids, so late events and probe answers no longer match. Then resolves
// the loop's wait with true. Handlers, timers, pause, stop and start all end a piece this way.
void TtsService::finishChunk() {
    m_beginTimer.reset();
    m_pieceTimer.reset();
    m_quietTimer.reset();
    m_probeTimer.reset();
    m_probeId = -1;
    m_pieceId = -1;
    if (std::shared_ptr<Completion<bool>> wait = std::exchange(m_pieceWait, {}))
        wait->complete(true);
}

// Skipped once prepared, unless needsNewEngine asks for a new engine. Otherwise it runs through
// m_prepareFlight, which rebindOnce checks with inFlight(). The result is nullopt on success, else
// the message to show.
QCoro::Task<std::optional<QString>> TtsService::prepare() {
    if (m_prepared && !needsNewEngine())
        co_return std::nullopt;
    co_return co_await m_prepareFlight.run([this] { return prepareOnce(); });
}

QCoro::Task<std::optional<QString>> TtsService::prepareOnce() {
    const LifeToken::Watch life = m_life.watch();
    try {
        PreferencesStore& prefs = Platform::prefs();
        try {
            // A failing preference read is only logged; whatever rate and voice were held before
            // stay.
            m_rate = clampRate(prefs.getDouble(kRateKey).value_or(kDefaultRate));
            m_voiceName = prefs.getString(kVoiceKey).value_or(QString());
        } catch (const std::exception& e) {
            log(u"TTS prefs failed: "_s + QString::fromUtf8(e.what()));
        }
        if (needsNewEngine())
            replaceEngine();
        SpeechEngine* engine = m_engine.get();
        const std::optional<QString> opened = co_await openWithin(engine);
        // The service went away during the open; kNotStarted is returned without touching members.
        if (!life.alive())
            co_return kNotStarted;
        // A rebind swapped the engine while this one was opening, so the new engine is prepared
        // instead.
        if (engine != m_engine.get())
            co_return co_await prepareOnce(); // rebound meanwhile: prepare the new engine
        // nullopt comes from openWithin's timer. Marking the engine suspect makes the next
        // replaceEngine pick kReopenLimitMs.
        if (!opened) {
            log(u"TTS prepare failed: the engine did not answer within %1 s"_s.arg(m_openLimitMs / 1000));
            m_engineSuspect = true;
            m_prepareError = kNoAnswer;
            co_return kNoAnswer;
        }
        const QString failure = *opened;
        if (!failure.isEmpty()) {
            log(u"TTS prepare failed: "_s + failure);
            m_prepareError = kNotStarted + failure;
            co_return kNotStarted + failure;
        }
        engine->setRate(m_rate);
        engine->setVolume(1.0);
        engine->setPitch(1.0);
        const std::optional<QString> zhTag = tts::pickChinese(engine->languages());
        // Without a Chinese language the service stays unprepared, so the next start tries again.
        if (!zhTag) {
            m_prepareError = kNoChinese;
            co_return kNoChinese;
        }
        // A zh tag already present is kept.
        if (!m_langTags.contains(u"zh"_s))
            m_langTags.insert(u"zh"_s, *zhTag);
        useLanguage(u"zh"_s);
        probeVoices();
        // The saved voice is applied only if the engine still lists it among its Chinese voices.
        if (const std::optional<TtsVoice> v = voiceByName(m_voiceName))
            setVoice(*v);
        m_prepared = true;
        m_prepareError.reset();
        co_return std::nullopt;
    } catch (const std::exception& e) {
        log(u"TTS prepare failed: "_s + QString::fromUtf8(e.what()));
        m_prepareError = kNotStarted + QString::fromUtf8(e.what());
        co_return *m_prepareError;
    }
}

// Races engine->open against a timer of m_openLimitMs, which completes the same wait with nullopt.
// m_openWait lets the destructor release this awaiter. It is cleared only if no later opening has
// replaced it.
QCoro::Task<std::optional<QString>> TtsService::openWithin(SpeechEngine* engine) {
    const LifeToken::Watch life = m_life.watch();
    auto done = std::make_shared<Completion<std::optional<QString>>>();
    m_openWait = done;
    detach(forwardOpen(engine->open(), done), "opening the speech engine");
    const std::unique_ptr<ClockTimer> limit =
        Platform::clock().startTimer(this, m_openLimitMs, false, [done] { done->complete(std::nullopt); });
    const std::optional<QString> result = co_await *done;
    if (life.alive() && m_openWait == done)
        m_openWait.reset();
    co_return result;
}

// The caches are cleared because they describe the old engine. The old engine is disconnected
// before it is stopped, so its last finished or cancelled signal cannot end a piece of the new
// one.
void TtsService::replaceEngine() {
    std::unique_ptr<SpeechEngine> old = std::exchange(m_engine, Platform::speech().create());
    bindEngine();
    m_openLimitMs = m_engineSuspect ? kReopenLimitMs : kOpenLimitMs;
    m_prepared = false;
    m_engineSuspect = false;
    m_currentLang.reset();
    m_langTags.clear();
    m_voices.clear();
    old->disconnect(this);
    try {
        old->stop();
    } catch (const std::exception& e) {
        log(u"TTS old instance stop failed: "_s + QString::fromUtf8(e.what()));
    }
}

// For each language key the first tag seen wins. Only zh voices are listed; other voices just add
// their locale as a tag. The stable sort orders voices by gender rank and keeps the engine's order
// within a rank.
void TtsService::probeVoices() {
    const QStringList languages = m_engine->languages();
    for (const QString& language : languages) {
        const QString key = tts::langKeyOf(language);
        if (!text::trimmed(language).isEmpty() && !key.isEmpty() && !m_langTags.contains(key))
            m_langTags.insert(key, language);
    }
    m_voices.clear();
    for (const SpeechEngine::Voice& v : m_engine->voices()) {
        if (v.name.isEmpty() || v.locale.isEmpty())
            continue;
        const QString key = tts::langKeyOf(v.locale);
        if (key.isEmpty())
            continue;
        if (key == u"zh")
            m_voices.append({v.name, v.locale, tts::genderOfVoice(v.gender, v.name)});
        else if (!m_langTags.contains(key))
            m_langTags.insert(key, v.locale);
    }
    std::stable_sort(m_voices.begin(), m_voices.end(), [](const TtsVoice& a, const TtsVoice& b) {
        return tts::genderRank(a.gender) < tts::genderRank(b.gender);
    });
    QStringList keys = m_langTags.keys();
    keys.sort();
    log(u"TTS voices: "_s + keys.join(u", "_s));
    log(u"TTS zh voices: %1"_s.arg(m_voices.size()));
}

std::optional<TtsVoice> TtsService::voiceByName(const QString& name) const {
    if (name.isEmpty())
        return std::nullopt;
    for (const TtsVoice& v : m_voices)
        if (v.name == name)
            return v;
    return std::nullopt;
}

// m_currentLang avoids setting the language again for every piece. An unknown key falls back to
// the zh tag. With no tag at all, nothing changes and m_currentLang stays, so the next call tries
// again.
void TtsService::useLanguage(const QString& key) {
    if (m_currentLang == key)
        return;
    const QString tag = m_langTags.value(key, m_langTags.value(u"zh"_s));
    if (tag.isEmpty())
        return;
    m_engine->setLanguage(tag);
    m_currentLang = key;
    // The engine's language choice replaces its voice: back in Chinese the chosen voice applies again.
    if (key == u"zh")
        if (const std::optional<TtsVoice> v = voiceByName(m_voiceName))
            m_engine->setVoice(v->name);
}

// m_pendingOwner lets stopIf cancel a start that is still preparing. A stop or a newer start bumps
// m_prepareGeneration, and this start then returns nullopt without publishing.
QCoro::Task<std::optional<QString>> TtsService::start(QString key, QString text, QStringList presetBlocks) {
    const LifeToken::Watch life = m_life.watch();
    const int generation = ++m_prepareGeneration;
    m_pendingOwner = key;
    const std::optional<QString> err = co_await prepare();
    if (!life.alive())
        co_return err;
    if (generation != m_prepareGeneration)
        co_return std::nullopt; // stopped or replaced while the engine was being prepared
    m_pendingOwner.reset();
    // A start that fails replaces nothing: a reading that goes on keeps its status.
    if (err) {
        if (!m_owner) {
            TtsStatus failed;
            failed.message = err;
            publish(failed);
        }
        co_return err;
    }
    // The language keys the engine knows; buildSpeechPieces uses them to tag the pieces.
    QSet<QString> langs;
    for (auto it = m_langTags.cbegin(); it != m_langTags.cend(); ++it)
        langs.insert(it.key());
    QList<speech::SpeechPiece> pieces;
    QList<int> blocks;
    try {
        // Each preset block is split on its own, and every piece remembers its block. For example,
        // blocks yielding 2 and 1 pieces give the block list [0, 0, 1]. Plain text puts every
        // piece in block 0.
        if (!presetBlocks.isEmpty()) {
            for (int i = 0; i < presetBlocks.size(); ++i) {
                const QList<speech::SpeechPiece> blockPieces =
                    speech::splitSpeechPieces(speech::buildSpeechPieces(presetBlocks[i], langs));
                pieces += blockPieces;
                for (qsizetype k = 0; k < blockPieces.size(); ++k)
                    blocks.append(i);
            }
        } else {
            pieces = speech::splitSpeechPieces(speech::buildSpeechPieces(text, langs));
            blocks = QList<int>(pieces.size(), 0);
        }
    } catch (const std::exception& e) { // a text the matcher gave up on is not read half-rewritten
        log(u"TTS text preparation failed: "_s + QString::fromUtf8(e.what()));
        const QString failed = kNotStarted + u"这段文字没能整理成朗读内容"_s;
        if (!m_owner) {
            TtsStatus status;
            status.message = failed;
            publish(status);
        }
        co_return failed;
    }
    if (pieces.isEmpty()) {
        if (!m_owner) {
            TtsStatus nothing;
            nothing.message = kNothingToRead;
            publish(nothing);
        }
        co_return kNothingToRead;
    }
    if (m_owner) { // a reading in progress gives way at once: its loop ends, its piece is cut off
        // Raising the run id makes the old loop return nullopt when its wait resolves.
        ++m_runId;
        finishChunk();
        stopEngine();
    }
    m_owner = key;
    m_pieces = pieces;
    m_pieceBlocks = blocks;
    // A plain text still counts as one block.
    m_blockCount = std::max<int>(1, int(presetBlocks.size()));
    m_index = m_resumeOffset = m_chunkOffset = m_progressStart = 0;
    m_paused = false;
    m_errorCount = 0;
    m_anyBegan = false;
    m_unbegun = 0;
    co_return co_await loop();
}

// Each call takes a new run id; pause, stop, or a new start bump it, and this loop then returns
// nullopt after its current piece. m_waiting stays set until the first life sign.
QCoro::Task<std::optional<QString>> TtsService::loop() {
    const LifeToken::Watch life = m_life.watch();
    const int myRun = ++m_runId;
    m_waiting = true;
    m_trouble = Trouble::none;
    for (;;) {
        emitStatus();
        if (m_index >= m_pieces.size())
            break;
        const speech::SpeechPiece piece = m_pieces[m_index];
        // A resume offset counts only strictly inside the piece. For example, 5 on a 20-character
        // piece speaks text.mid(5) and sets m_chunkOffset to 5; 0 or 20 restarts the piece.
        int off = m_resumeOffset;
        if (off < 1 || off >= piece.text.size())
            off = 0;
        m_resumeOffset = 0;
        m_chunkOffset = off;
        m_progressStart = 0;
        useLanguage(piece.lang);
        const int before = m_errorCount;
        co_await speakChunk(piece.text.mid(off));
        if (!life.alive() || m_runId != myRun)
            co_return std::nullopt;
        if (m_trouble != Trouble::none)
            co_return engineGaveOut();
        if (m_errorCount == before || m_errorCount < 2) {
            ++m_index;
            continue;
        }
        co_return abortReading();
    }
    // Only the loop that still owns the run clears the reading when it reaches the end.
    if (m_runId == myRun) {
        if (!m_anyBegan && m_unbegun > 0) // no piece began, and waiting for one ran out
            co_return abortReading();
        m_owner.reset();
        m_pieces.clear();
        m_pieceBlocks.clear();
        m_index = 0;
        publish(TtsStatus{});
    }
    co_return std::nullopt;
}

std::optional<QString> TtsService::abortReading() {
    log(u"TTS aborted after %1 errors (was %2)"_s.arg(m_errorCount).arg(m_owner.value_or(QString())));
    // An engine that began no piece of this reading did not answer: the start fails.
    return endReading(m_anyBegan ? kInterrupted : kNoAnswer);
}

// Taking m_trouble resets it for the next reading. A stall reports kNoAnswer; a refusal reports
// kInterrupted if something was heard, else kNotStarted plus the refusal text.
std::optional<QString> TtsService::engineGaveOut() {
    const Trouble trouble = std::exchange(m_trouble, Trouble::none);
    log(u"TTS reading ended: the engine %1 (was %2)"_s.arg(
        trouble == Trouble::stalled ? u"stalled"_s : u"refused a piece"_s, m_owner.value_or(QString())));
    if (trouble == Trouble::stalled)
        return endReading(kNoAnswer);
    return endReading(m_anyBegan ? kInterrupted : kNotStarted + std::exchange(m_refusal, {}));
}

// Clears the reading and publishes the message as the final status. It also marks the engine
// suspect, which makes the next replaceEngine use kReopenLimitMs.
std::optional<QString> TtsService::endReading(const QString& message) {
    stopEngine();
    m_engineSuspect = true;
    m_owner.reset();
    m_pieces.clear();
    m_pieceBlocks.clear();
    m_index = 0;
    m_paused = false;
    m_waiting = false;
    TtsStatus ended;
    ended.message = message;
    publish(ended);
    // A reading that was heard ends with the status alone; one that never was fails its start.
    if (m_anyBegan)
        return std::nullopt;
    return message;
}

// Speaks one piece and returns when it ends. Events queued during speak() are replayed once the id
// is known, so the piece may be finished before the await. An exception or a missing id counts as
// a refusal.
QCoro::Task<void> TtsService::speakChunk(QString text) {
    const LifeToken::Watch life = m_life.watch();
    auto wait = std::make_shared<Completion<bool>>();
    if (m_pieceWait) // never leave a loop waiting for good
        std::exchange(m_pieceWait, {})->complete(false);
    m_pieceWait = wait;
    m_pieceBegan = false;
    m_pieceId = -1;
    // Events the engine sends from inside speak() are held until its id is known.
    m_inSpeak = true;
    m_early.clear();
    std::optional<int> id;
    QString refusal;
    try {
        id = m_engine->speak(text);
    } catch (const std::exception& e) {
        refusal = QString::fromUtf8(e.what());
        log(u"TTS speak failed: "_s + refusal);
    }
    m_inSpeak = false;
    const QList<EarlyEvent> early = std::exchange(m_early, {});
    if (!id) { // the engine did not take the text
        m_trouble = Trouble::refused;
        m_refusal = refusal;
        finishChunk();
    } else {
        m_pieceId = *id;
        Clock& clock = Platform::clock();
        // If the piece has not begun within kBeginLimitMs, this counts as an error and an unbegun
        // piece, and the engine becomes suspect.
        m_beginTimer = clock.startTimer(this, kBeginLimitMs, false, [this] {
            if (m_pieceBegan)
                return;
            ++m_errorCount;
            ++m_unbegun;
            m_engineSuspect = true;
            log(u"TTS speak failed: the piece did not begin within %1 s"_s.arg(kBeginLimitMs / 1000));
            finishChunk();
        });
        // An overrun adds no error, so loop simply moves on to the next piece.
        m_pieceTimer = clock.startTimer(this, kPieceLimitMs, false, [this] {
            log(u"TTS chunk timeout"_s);
            finishChunk();
        });
        armQuiet();
        for (const EarlyEvent& e : early) {
            switch (e.kind) {
            case EarlyEvent::Began:
                onStarted(e.id);
                break;
            case EarlyEvent::Progress:
                onProgress(e.id, e.offset);
                break;
            case EarlyEvent::Ended:
                onEnded(e.id);
                break;
            case EarlyEvent::Failed:
                onFailed(e.id, e.message);
                break;
            case EarlyEvent::Refused:
                onRefused(e.id, e.message);
                break;
            }
        }
    }
    // Resumed by finishChunk (true), by a later speakChunk or the destructor (false); the value is
    // not used.
    co_await *wait;
    if (!life.alive())
        co_return;
    if (m_pieceWait == wait)
        m_pieceWait.reset();
}

// The resume point is m_chunkOffset plus the last progress offset. For example, a piece restarted
// at 5 with progress 7 resumes at 12; out of range it resumes at 0. The run id bump ends the loop,
// then the engine stops and a paused status goes out.
QCoro::Task<void> TtsService::pause() {
    if (!m_owner || m_paused)
        co_return;
    m_paused = true;
    const int len = m_index < m_pieces.size() ? int(m_pieces[m_index].text.size()) : 0;
    int off = m_chunkOffset + m_progressStart;
    if (off < 1 || off >= len)
        off = 0;
    m_resumeOffset = off;
    ++m_runId;
    finishChunk();
    stopEngine();
    emitStatus(true);
}

// A new loop continues at m_index from the saved m_resumeOffset.
QCoro::Task<void> TtsService::resume() {
    if (!m_owner || !m_paused)
        co_return;
    m_paused = false;
    co_await loop();
}

// Both counters move, so a waiting loop and a preparing start each return quietly.
void TtsService::resetReading() {
    ++m_runId;
    ++m_prepareGeneration;
    m_pendingOwner.reset();
    m_owner.reset();
    m_pieces.clear();
    m_pieceBlocks.clear();
    m_blockCount = 1;
    m_index = m_resumeOffset = m_chunkOffset = m_progressStart = 0;
    m_paused = false;
    m_waiting = false;
    m_trouble = Trouble::none;
    finishChunk();
}

QCoro::Task<void> TtsService::stop() {
    resetReading();
    stopEngine();
    publish(TtsStatus{});
    co_return;
}

// Stops when the key owns the reading or is waiting for its start to prepare.
void TtsService::stopIf(const QString& key) {
    if (m_owner == key || m_pendingOwner == key)
        detach(stop(), "TTS stop");
}

// Before preparation only the value is kept; prepareOnce later applies the saved rate.
void TtsService::setRate(double rate) {
    m_rate = clampRate(rate);
    if (m_prepared)
        m_engine->setRate(m_rate);
    try {
        Platform::prefs().setDouble(kRateKey, m_rate);
    } catch (const std::exception& e) {
        log(u"TTS save rate failed: "_s + QString::fromUtf8(e.what()));
    }
}

// nullopt clears the voice. Resetting m_currentLang makes the next piece set its language, and the
// voice with it, again.
void TtsService::setVoice(std::optional<TtsVoice> voice) {
    m_voiceName = voice ? voice->name : QString();
    try {
        m_engine->setVoice(m_voiceName);
        m_currentLang.reset();
        Platform::prefs().setString(kVoiceKey, m_voiceName);
    } catch (const std::exception& e) {
        log(u"TTS setVoice failed: "_s + QString::fromUtf8(e.what()));
    }
}

// Changes the in-memory choices and, once prepared, the engine; the stored preferences are not
// written here.
void TtsService::resetChoices() {
    m_rate = kDefaultRate;
    m_voiceName.clear();
    if (!m_prepared)
        return;
    try {
        m_engine->setRate(m_rate);
        m_engine->setVoice(QString());
        m_currentLang.reset();
    } catch (const std::exception& e) {
        log(u"TTS reset failed: "_s + QString::fromUtf8(e.what()));
    }
}

QCoro::Task<void> TtsService::rebindEngine() {
    // A refresh asked for while one runs waits for that one.
    co_await m_rebindFlight.run([this] { return rebindOnce(); });
}

// Waits for any running preparation, ends any reading, builds a new engine and prepares it. It
// then publishes the failure, or republishes the last status. Returns false when the service went
// away meanwhile.
QCoro::Task<bool> TtsService::rebindOnce() {
    const LifeToken::Watch life = m_life.watch();
    if (m_prepareFlight.inFlight()) { // bounded by the opening's limit
        co_await prepare();
        if (!life.alive())
            co_return false;
    }
    if (m_owner || m_pendingOwner) {
        resetReading();
        stopEngine();
        publish(TtsStatus{});
    }
    replaceEngine();
    m_errorCount = 0;
    const std::optional<QString> err = co_await prepare();
    if (!life.alive())
        co_return false;
    if (err) {
        TtsStatus failed;
        failed.message = err;
        publish(failed);
    } else {
        publish(m_status);
    }
    co_return true;
}

QList<TtsVoice> TtsService::chineseVoices() const {
    QList<TtsVoice> out;
    for (const TtsVoice& v : m_voices)
        if (tts::langKeyOf(v.locale) == u"zh")
            out.append(v);
    return out;
}

// Whether the engine offers a language tag for the keys "he" and "el".
QHash<QString, bool> TtsService::foreignVoiceStatus() const {
    return {{u"he"_s, m_langTags.contains(u"he"_s)}, {u"el"_s, m_langTags.contains(u"el"_s)}};
}

// The engine tag recorded for a language key, or none when the engine offered none.
std::optional<QString> TtsService::voiceTagOf(const QString& key) const {
    if (!m_langTags.contains(key))
        return std::nullopt;
    return m_langTags.value(key);
}

} // namespace lumavo
