/*
 * Tests TtsService, which breaks a text or its given blocks into pieces and hands them one at a
 * time to a speech engine, against TestPlatform's FakeSpeechEngine and fake clock. read() starts a
 * reading through collect() without waiting for it, so a test can then act for the engine by hand
 * (begin, mark, finish, fail, refuse, leave probes unanswered) and check status(), the start's
 * Outcome and what the engine was given. Time bounds are crossed by moving the fake clock to one
 * millisecond short of a limit and then onto it. cleanup flushes posted events after each test so
 * that late events cannot reach the next.
 */
#include "platform/preferences_store.h"
#include "services/tts_service.h"
#include "support/flush_posted_events.h"
#include "support/test_platform.h"

#include <QSignalSpy>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// Result of one start, shared with the coroutine that fills it: done becomes true only when the
// start's task has ended, and error is what that task returned, std::nullopt when the start
// reported none.
struct Outcome {
    bool done = false;
    std::optional<QString> error;
};

// Stores the awaited result before setting done, so a check of done also sees the error.
QCoro::Task<void> collect(QCoro::Task<std::optional<QString>> task, std::shared_ptr<Outcome> out) {
    out->error = co_await std::move(task);
    out->done = true;
}

// The same for tasks with no result; the bool it points to must stay alive until the task ends.
QCoro::Task<void> markDone(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

// Starts a reading without waiting for it.
std::shared_ptr<Outcome> read(const QString& key, const QString& text, const QStringList& blocks = {}) {
    auto out = std::make_shared<Outcome>();
    collect(TtsService::instance().start(key, text, blocks), out);
    // Lets the start run as far as it can on its own, so callers can check the first piece spoken
    // and the status as soon as read returns.
    settleEvents();
    return out;
}

FakeSpeechEngine& engine(TestPlatform& p) {
    // The engine the service holds now; after a rebind or a replacement this is a different
    // object, so tests fetch it again each time.
    return *p.speech.current();
}

// Ends the utterance being spoken and lets the driver go on.
void finishPiece(TestPlatform& p) {
    engine(p).finish();
    settleEvents();
}

// count sentences of length characters each, the last character a full stop; sentences(5, 60) is
// 300 characters.
QString sentences(int count, int length) {
    QString out;
    for (int i = 0; i < count; ++i)
        out += QString(u'字').repeated(length - 1) + u'。';
    return out;
}

} // namespace

class TestTtsService : public QObject {
    Q_OBJECT
private slots:
    // Runs after each test, so events queued during one test are handled before the next one
    // starts.
    void cleanup() { flushPostedEvents(); }

    void nothingToRead() {
        TestPlatform p;
        // Only dashes and equals signs, so there is nothing to read: the start ends at once with
        // the message, and the engine is never given a piece.
        const auto out = read(u"s#1"_s, u"———\n====="_s);
        QVERIFY(out->done);
        QCOMPARE(out->error, u"这一里暂时没有可朗读的内容"_s);
        QCOMPARE(TtsService::instance().status().owner, std::nullopt);
        QCOMPARE(TtsService::instance().status().message, u"这一里暂时没有可朗读的内容"_s);
        QVERIFY(engine(p).spoken.isEmpty());
    }

    void piecesOneAfterAnother() {
        TestPlatform p;
        QList<TtsStatus> seen;
        connect(&TtsService::instance(), &TtsService::statusChanged, this,
                [&seen](const TtsStatus& s) { seen << s; });
        const auto out = read(u"s#1"_s, sentences(5, 60)); // 300 characters in one line
        QCOMPARE(engine(p).spoken.size(), 1);
        // No piece exceeds 160 characters, and the 300 characters come out as three pieces.
        QVERIFY(engine(p).spoken.first().size() <= 160);
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        QCOMPARE(TtsService::instance().status().total, 3);
        finishPiece(p);
        finishPiece(p);
        // index counts finished pieces: two finishes make it 2, and the start is still running.
        QCOMPARE(TtsService::instance().status().index, 2);
        QVERIFY(!out->done);
        finishPiece(p);
        // The start's task ends only when the last piece has finished, and it reports no error.
        QVERIFY(out->done);
        QCOMPARE(out->error, std::nullopt);
        QCOMPARE(engine(p).spoken.size(), 3);
        // The pieces joined give back the whole text, so splitting neither drops nor adds
        // anything.
        QCOMPARE(engine(p).spoken.join(QString()), sentences(5, 60));
        // When a reading ends, the status returns to a default TtsStatus, so the last status with
        // content is the second-last one seen.
        QCOMPARE(TtsService::instance().status(), TtsStatus{});
        QCOMPARE(seen.at(seen.size() - 2).index, 3);
        for (const TtsStatus& s : seen) {
            QCOMPARE(s.block, 0);
            QCOMPARE(s.blocks, 1);
        }
        // With nothing stored under tts_rate the engine gets rate 0.38, full volume, normal pitch
        // and zh-CN.
        QCOMPARE(engine(p).rate, 0.38);
        QCOMPARE(engine(p).volume, 1.0);
        QCOMPARE(engine(p).pitch, 1.0);
        QCOMPARE(engine(p).languageLog.first(), u"zh-CN"_s);
    }

    void presetBlocks() {
        TestPlatform p;
        QList<TtsStatus> seen;
        connect(&TtsService::instance(), &TtsService::statusChanged, this,
                [&seen](const TtsStatus& s) { seen << s; });
        // With blocks given, the text argument is not read; only the three blocks are split and
        // spoken.
        const auto out = read(u"s#1"_s, u"标题"_s, {u"甲。"_s, sentences(8, 50), u"丙。"_s});
        QList<int> blocks;
        while (!out->done) {
            blocks << TtsService::instance().status().block;
            QCOMPARE(TtsService::instance().status().blocks, 3);
            finishPiece(p);
        }
        // One block index per piece spoken: each short block gives one piece, and the
        // 400-character middle block gives three.
        QCOMPARE(blocks, (QList<int>{0, 1, 1, 1, 2}));
        const TtsStatus last = seen.at(seen.size() - 2);
        QCOMPARE(last.block, 2);
        // The last status before clearing is at the last block, with every piece counted.
        QCOMPARE(last.index, last.total);
        QVERIFY(!engine(p).spoken.contains(u"标题。"_s));
    }

    void oneFailureIsSkippedTheSecondAborts() {
        TestPlatform p;
        // A short first paragraph and then four 60-character sentences, so there are pieces left
        // after each failure.
        const auto out = read(u"s#1"_s, u"甲。\n\n"_s + sentences(4, 60) + u"\n"_s);
        engine(p).fail();
        settleEvents();
        // The first failure skips that piece: index moves to 1, and the reading goes on.
        QCOMPARE(TtsService::instance().status().index, 1);
        QVERIFY(!out->done);
        engine(p).fail();
        settleEvents();
        QVERIFY(out->done);
        // The second failure ends the reading, yet the start's own result has no error, because
        // the reading had started; the interruption is reported in the status instead, and the
        // engine is told to stop.
        QCOMPARE(out->error, std::nullopt);
        const TtsStatus s = TtsService::instance().status();
        QCOMPARE(s.owner, std::nullopt);
        // Said where the bar shows it, beside its 「再试一次」.
        QCOMPARE(s.message,
                 u"朗读中断了：这台设备的语音引擎没能读出内容。可以点「再试一次」重新连接语音引擎。"_s);
        QVERIFY(engine(p).stops >= 1);
    }

    void lateEventsOfOtherUtterancesAreIgnored() {
        TestPlatform p;
        read(u"s#1"_s, sentences(5, 60));
        // Id of the first utterance, used below to send it events late.
        const int first = engine(p).lastId();
        finishPiece(p);
        engine(p).finish(first); // late second end of the piece already done
        engine(p).fail(u"late"_s, first);
        engine(p).cancel(first + 100);
        settleEvents();
        // Events carry an utterance id, and only the current one's count: the late finish and fail
        // of the first piece and a cancel for an unknown id leave index at 1.
        QCOMPARE(TtsService::instance().status().index, 1);
        runTask(TtsService::instance().stop());
        const int stopped = engine(p).lastId();
        engine(p).cancel(stopped); // the cancel of the stopped piece comes after the next start
        read(u"s#2"_s, u"乙。"_s);
        // The stopped utterance's cancel and finish arrive after s#2 has started, and neither ends
        // s#2 nor changes its owner.
        engine(p).finish(stopped);
        settleEvents();
        QCOMPARE(TtsService::instance().status().owner, u"s#2"_s);
        finishPiece(p);
        QCOMPARE(TtsService::instance().status(), TtsStatus{});
    }

    void pauseAndResumeFromTheLastMark() {
        TestPlatform p;
        const auto out = read(u"s#1"_s, u"甲乙丙丁戊己庚辛。"_s);
        // Marks are character offsets into the piece; the later one, 5, is where the resume
        // starts, so the resumed piece is the nine-character text without its first five
        // characters.
        engine(p).mark(2);
        engine(p).mark(5);
        runTask(TtsService::instance().pause());
        settleEvents();
        // Pausing ends the start's task, while the status keeps its owner and is marked paused.
        QVERIFY(out->done);
        QVERIFY(TtsService::instance().status().paused);
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        runTask(TtsService::instance().pause()); // a second pause changes nothing
        // detach runs resume without awaiting it; settleEvents then lets it reach the engine.
        detach(TtsService::instance().resume(), "resume");
        settleEvents();
        QCOMPARE(engine(p).spoken.last(), u"己庚辛。"_s);
        QVERIFY(!TtsService::instance().status().paused);
        // Marks count from the resumed text: a second pause resumes further on.
        engine(p).mark(1);
        runTask(TtsService::instance().pause());
        detach(TtsService::instance().resume(), "resume");
        settleEvents();
        // Offset 1 into the resumed four-character piece leaves its last three characters.
        QCOMPARE(engine(p).spoken.last(), u"庚辛。"_s);
        finishPiece(p);
        QCOMPARE(TtsService::instance().status(), TtsStatus{});
    }

    void pauseBeforeAnyMarkRestartsThePiece() {
        TestPlatform p;
        read(u"s#1"_s, u"甲乙丙。"_s);
        runTask(TtsService::instance().pause());
        detach(TtsService::instance().resume(), "resume");
        settleEvents();
        // With no mark, the resume speaks the whole piece again from its beginning.
        QCOMPARE(engine(p).spoken, (QStringList{u"甲乙丙。"_s, u"甲乙丙。"_s}));
        runTask(TtsService::instance().stop());
    }

    void stopIfOnlyStopsItsOwnKey() {
        TestPlatform p;
        read(u"s#1"_s, u"甲。"_s);
        // stopIf with another key leaves the reading alone; only the owner's key stops it.
        TtsService::instance().stopIf(u"s#2"_s);
        settleEvents();
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        TtsService::instance().stopIf(u"s#1"_s);
        settleEvents();
        QCOMPARE(TtsService::instance().status(), TtsStatus{});
    }

    void stopIfDuringPrepareCancelsTheReading() {
        TestPlatform p;
        // holdOpen keeps the engine opening until releaseOpen, so both starts wait in preparation.
        p.speech.setUp = [](FakeSpeechEngine& e) { e.holdOpen = true; };
        const auto out = read(u"s#1"_s, u"甲。"_s);
        const auto joined = read(u"s#1"_s, u"乙。"_s); // a second tap joins the preparation
        QCOMPARE(engine(p).opens, 1);
        TtsService::instance().stopIf(u"s#1"_s);
        engine(p).releaseOpen();
        settleEvents();
        // Stopping during preparation ends both starts without an error, nothing is spoken, and
        // the opened engine stays prepared for later readings.
        QVERIFY(out->done && joined->done);
        QCOMPARE(out->error, std::nullopt);
        QVERIFY(engine(p).spoken.isEmpty());
        QCOMPARE(TtsService::instance().status(), TtsStatus{});
        QVERIFY(TtsService::instance().prepared());
    }

    void aNewStartReplacesTheReading() {
        TestPlatform p;
        const auto first = read(u"s#1"_s, u"甲。"_s);
        const auto second = read(u"s#2"_s, u"乙。"_s);
        // A start under another key ends the first reading's task and takes over the status.
        QVERIFY(first->done);
        QCOMPARE(TtsService::instance().status().owner, u"s#2"_s);
        QCOMPARE(engine(p).spoken.last(), u"乙。"_s);
        QCOMPARE(engine(p).stops, 1); // the first reading's piece is cut off
        finishPiece(p);
        QVERIFY(second->done);
        QCOMPARE(TtsService::instance().status(), TtsStatus{});
    }

    void deadEngine() {
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) { e.openFailure = u"无法连接语音服务"_s; };
        const auto out = read(u"s#1"_s, u"甲。"_s);
        // The engine's open failure reaches both the caller and the status, after a fixed prefix.
        QCOMPARE(out->error, u"朗读没能启动：无法连接语音服务"_s);
        QCOMPARE(TtsService::instance().status().message, u"朗读没能启动：无法连接语音服务"_s);
        // A failed open leaves the service unprepared, so the next start opens again.
        QVERIFY(!TtsService::instance().prepared());
        engine(p).openFailure.clear(); // the next start tries again
        read(u"s#1"_s, u"甲。"_s);
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        runTask(TtsService::instance().stop());
    }

    void noChineseLanguage() {
        TestPlatform p;
        // Only English and Cantonese are offered; neither counts as a usable Chinese language, so
        // the start fails and nothing is prepared.
        p.speech.setUp = [](FakeSpeechEngine& e) { e.langs = {u"en-US"_s, u"Chinese (Cantonese)"_s}; };
        const auto out = read(u"s#1"_s, u"甲。"_s);
        QVERIFY(out->error->startsWith(u"这台电脑上没有可用的中文语音。"_s));
        QVERIFY(!TtsService::instance().prepared());
    }

    void noLanguagesAtAllMeansZhCn() {
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) { e.langs = {}; };
        read(u"s#1"_s, u"甲。"_s);
        QCOMPARE(engine(p).languageLog, QStringList{u"zh-CN"_s});
        runTask(TtsService::instance().stop());
    }

    void aPieceThatNeverBeginsCountsAsAnError() {
        TestPlatform p;
        // beginAtOnce false: pieces are spoken, but their beginning is reported only when begin()
        // is called.
        p.speech.setUp = [](FakeSpeechEngine& e) { e.beginAtOnce = false; };
        const auto out = read(u"s#1"_s, u"甲。\n\n乙。\n\n丙。"_s, {u"甲。"_s, u"乙。"_s, u"丙。"_s});
        // One millisecond short of kBeginLimitMs the first piece is still current; on the limit it
        // is skipped as an error, and index moves to 1.
        p.clock.advance(TtsService::kBeginLimitMs - 1);
        settleEvents();
        QCOMPARE(TtsService::instance().status().index, 0);
        p.clock.advance(1);
        settleEvents();
        QCOMPARE(TtsService::instance().status().index, 1);
        engine(p).begin(); // this one begins and so has the long limit only
        p.clock.advance(TtsService::kBeginLimitMs);
        settleEvents();
        QCOMPARE(TtsService::instance().status().index, 1);
        // A piece that has begun is held to kPieceLimitMs only: passing kBeginLimitMs leaves it
        // current, and passing kPieceLimitMs moves on without counting an error.
        p.clock.advance(TtsService::kPieceLimitMs);
        settleEvents();
        QCOMPARE(TtsService::instance().status().index, 2); // the long limit counts no error
        // The third piece never begins either; as the second error it ends the reading with the
        // interruption message, and no timer is left running.
        p.clock.advance(TtsService::kBeginLimitMs);
        settleEvents();
        QVERIFY(out->done);
        QVERIFY(TtsService::instance().status().message->startsWith(u"朗读中断了："_s));
        QCOMPARE(p.clock.pendingTimers(), 0);
    }

    void languagesAndForeignPieces() {
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) {
            // Languages and voices differ here: cmn-latn-pinyin is both, el is only a voice, he is
            // only a language, and the Cantonese voice is not counted among the Chinese voices.
            e.langs = {u"cmn-latn-pinyin"_s, u"cmn"_s, u"en"_s, u"he"_s};
            e.voiceList = {{u"Chinese (Mandarin, latin as Pinyin)"_s, u"cmn-latn-pinyin"_s, {}},
                           {u"xiaoxiao"_s, u"zh-CN"_s, u"female"_s},
                           {u"Chinese (Cantonese)"_s, u"yue"_s, {}},
                           {u"Greek"_s, u"el"_s, {}}};
        };
        read(u"s#1"_s, u"爱 אהבה 是 love"_s);
        TtsService& tts = TtsService::instance();
        // Chinese pieces use cmn-latn-pinyin here, and el resolves to its voice's tag.
        QCOMPARE(tts.voiceTagOf(u"zh"_s), u"cmn-latn-pinyin"_s);
        QCOMPARE(tts.voiceTagOf(u"el"_s), u"el"_s);
        QCOMPARE(tts.foreignVoiceStatus(), (QHash<QString, bool>{{u"he"_s, true}, {u"el"_s, true}}));
        const QList<TtsVoice> voices = tts.chineseVoices();
        QCOMPARE(voices.size(), 2);
        QCOMPARE(voices.first().name, u"xiaoxiao"_s); // female first
        QCOMPARE(voices.last().gender, QString());    // "Mandarin" names no gender
        // The text is split where the script changes, so the first piece is the lone Chinese
        // character and the Hebrew word comes next.
        QCOMPARE(engine(p).spoken, QStringList{u"爱"_s});
        finishPiece(p);
        QCOMPARE(engine(p).spoken.last(), u"אהבה"_s);
        QCOMPARE(engine(p).languageLog.last(), u"he"_s);
        finishPiece(p);
        finishPiece(p);
        // The final Latin piece gets a full stop added and is spoken as en.
        QCOMPARE(engine(p).spoken.last(), u"love。"_s);
        QCOMPARE(engine(p).languageLog.last(), u"en"_s);
        finishPiece(p);
        // The language is set for each piece, going back to the Chinese tag between the Hebrew and
        // the English.
        QCOMPARE(engine(p).languageLog,
                 (QStringList{u"cmn-latn-pinyin"_s, u"he"_s, u"cmn-latn-pinyin"_s, u"en"_s}));
    }

    void rateIsClampedAndSaved() {
        TestPlatform p;
        p.prefs().setDouble(u"tts_rate"_s, 0.9);
        read(u"s#1"_s, u"甲。"_s);
        // A stored 0.9 reaches the engine as 0.72, and setRate(0.1) both applies and saves 0.28,
        // so rates outside that range are held at its ends.
        QCOMPARE(engine(p).rate, 0.72);
        TtsService::instance().setRate(0.1);
        QCOMPARE(p.prefs().getDouble(u"tts_rate"_s), 0.28);
        QCOMPARE(engine(p).rate, 0.28);
        runTask(TtsService::instance().stop());
    }

    void voiceChoice() {
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) {
            e.voiceList = {{u"婷婷"_s, u"zh-CN"_s, {}}, {u"云飞"_s, u"zh-CN"_s, {}}};
        };
        p.prefs().setString(u"tts_voice"_s, u"gone"_s);
        read(u"s#1"_s, u"甲。"_s);
        TtsService& tts = TtsService::instance();
        // A saved voice that the engine does not list is still reported by voiceName, but the
        // engine is never asked to use it.
        QCOMPARE(tts.voiceName(), u"gone"_s);
        QVERIFY(engine(p).voiceLog.isEmpty());
        QCOMPARE(tts.chineseVoices().first().label(), u"女声 · 婷婷"_s);
        tts.setVoice(tts.chineseVoices().last());
        QCOMPARE(p.prefs().getString(u"tts_voice"_s), u"云飞"_s);
        finishPiece(p);
        // The language is applied again with the voice on the next reading.
        read(u"s#1"_s, u"乙。"_s);
        QCOMPARE(engine(p).languageLog.last(), u"zh-CN"_s);
        QCOMPARE(engine(p).voiceLog.last(), u"云飞"_s);
        // Clearing the choice gives the engine an empty voice name and stores an empty string
        // under tts_voice.
        tts.setVoice(std::nullopt);
        QCOMPARE(engine(p).voiceLog.last(), QString());
        QCOMPARE(p.prefs().getString(u"tts_voice"_s), QString());
        runTask(tts.stop());
    }

    void rebindStopsTheReadingAndPreparesANewEngine() {
        TestPlatform p;
        read(u"s#1"_s, u"甲。"_s);
        FakeSpeechEngine* old = &engine(p);
        runTask(TtsService::instance().rebindEngine());
        // Rebinding makes a second engine, ends the running reading so that the status is default,
        // and leaves the service prepared on the new engine.
        QCOMPARE(p.speech.created, 2);
        QVERIFY(&engine(p) != old);
        QCOMPARE(TtsService::instance().status(), TtsStatus{});
        QVERIFY(TtsService::instance().prepared());
    }

    // An engine that reports the begin from inside speak() (before its id is known) reads on, however long
    // the piece takes.
    void aBeginReportedInsideSpeakCounts() {
        TestPlatform p;
        const auto out = read(u"s#1"_s, u"甲。\n\n乙。"_s, {u"甲。"_s, u"乙。"_s});
        // The default fake engine reports the beginning inside speak(), so passing kBeginLimitMs
        // twice skips nothing and sets no message; the piece stays current until it finishes.
        p.clock.advance(TtsService::kBeginLimitMs + 1);
        settleEvents();
        QCOMPARE(TtsService::instance().status().index, 0);
        p.clock.advance(TtsService::kBeginLimitMs + 1); // past 20 s
        settleEvents();
        const TtsStatus s = TtsService::instance().status();
        QCOMPARE(s.owner, u"s#1"_s);
        QCOMPARE(s.index, 0);
        QCOMPARE(s.message, std::nullopt);
        finishPiece(p);
        QCOMPARE(TtsService::instance().status().index, 1);
        finishPiece(p);
        QVERIFY(out->done);
        QCOMPARE(out->error, std::nullopt);
        QCOMPARE(TtsService::instance().status(), TtsStatus{});
    }

    // A refresh asked for while one runs waits for it and sees its voices.
    void aSecondRefreshWaitsForTheFirst() {
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) {
            e.holdOpen = true;
            e.langs = {u"zh-CN"_s, u"el"_s};
            e.voiceList = {{u"婷婷"_s, u"zh-CN"_s, {}}};
        };
        TtsService& tts = TtsService::instance();
        bool firstDone = false, secondDone = false;
        // The first refresh waits on an engine that is held open; the second, asked for meanwhile,
        // waits for the same one.
        markDone(tts.refreshVoices(), &firstDone);
        settleEvents();
        markDone(tts.refreshVoices(), &secondDone);
        settleEvents();
        QVERIFY(!firstDone && !secondDone);
        QCOMPARE(p.speech.created, 2); // the second made no engine of its own
        engine(p).releaseOpen();
        settleEvents();
        // Releasing that one open ends both refreshes, and both see its one Chinese voice and the
        // el language.
        QVERIFY(firstDone && secondDone);
        QCOMPARE(tts.chineseVoices().size(), 1);
        QCOMPARE(tts.foreignVoiceStatus().value(u"el"_s), true);
    }

    // An engine that never finishes opening fails the start within the bound; the next start opens a new
    // engine instead of waiting on the old one.
    void anEngineThatNeverOpensFailsTheStart() {
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) { e.holdOpen = true; };
        const auto out = read(u"s#1"_s, u"甲。"_s);
        // The start is still pending one millisecond short of kOpenLimitMs and fails exactly on
        // it, with the no-response message.
        p.clock.advance(TtsService::kOpenLimitMs - 1);
        settleEvents();
        QVERIFY(!out->done);
        p.clock.advance(1);
        settleEvents();
        QVERIFY(out->done);
        QCOMPARE(out->error, u"朗读引擎没有响应，请稍后再试"_s);
        QCOMPARE(TtsService::instance().status().message, u"朗读引擎没有响应，请稍后再试"_s);
        QCOMPARE(TtsService::instance().status().owner, std::nullopt);
        p.speech.setUp = {};
        const auto again = read(u"s#1"_s, u"甲。"_s);
        // A second engine was made: the new start does not wait on the engine that never opened.
        QCOMPARE(p.speech.created, 2);
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        finishPiece(p);
        QVERIFY(again->done);
        QCOMPARE(again->error, std::nullopt);
    }

    // A rebind whose engine never opens ends within the bound with the message; a start after it does not
    // wait behind it and opens a new engine.
    void aRebindThatHangsDoesNotHoldTheNextStart() {
        TestPlatform p;
        read(u"s#1"_s, u"甲。"_s);
        p.speech.setUp = [](FakeSpeechEngine& e) { e.holdOpen = true; };
        bool rebound = false;
        // The rebind, stuck on an engine that never opens, is followed through markDone without
        // being awaited.
        markDone(TtsService::instance().rebindEngine(), &rebound);
        settleEvents();
        QVERIFY(!rebound);
        // It ends at kOpenLimitMs and leaves the no-response message in the status.
        p.clock.advance(TtsService::kOpenLimitMs);
        settleEvents();
        QVERIFY(rebound);
        QCOMPARE(TtsService::instance().status().message, u"朗读引擎没有响应，请稍后再试"_s);
        p.speech.setUp = {};
        const auto out = read(u"s#1"_s, u"乙。"_s);
        // Three engines: the first reading's, the stuck rebind's, and a new one for this start.
        QCOMPARE(p.speech.created, 3);
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        QCOMPARE(engine(p).spoken, QStringList{u"乙。"_s});
        runTask(TtsService::instance().stop());
    }

    // A reading none of whose pieces ever began fails its start with the message; the next start uses a new
    // engine. A reading that began and then failed keeps its engine.
    void anEngineThatStopsAnsweringIsReplaced() {
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) { e.beginAtOnce = false; };
        const auto out = read(u"s#1"_s, u"甲。\n\n乙。"_s, {u"甲。"_s, u"乙。"_s});
        // Two pieces that never begin use up two begin limits; since nothing was heard, the start
        // itself fails with the no-response message.
        p.clock.advance(TtsService::kBeginLimitMs);
        settleEvents();
        p.clock.advance(TtsService::kBeginLimitMs);
        settleEvents();
        QVERIFY(out->done);
        QCOMPARE(out->error, u"朗读引擎没有响应，请稍后再试"_s);
        QCOMPARE(TtsService::instance().status().message, u"朗读引擎没有响应，请稍后再试"_s);
        p.speech.setUp = {};
        const auto again = read(u"s#1"_s, u"丙。"_s);
        // The next start made a second engine, which speaks only the new text.
        QCOMPARE(p.speech.created, 2);
        QCOMPARE(engine(p).spoken, QStringList{u"丙。"_s});
        finishPiece(p);
        QVERIFY(again->done);
        QCOMPARE(again->error, std::nullopt);

        // A one-piece reading whose piece never begins fails the same way.
        p.speech.setUp = [](FakeSpeechEngine& e) { e.beginAtOnce = false; };
        // Rebinding first gives this part its own engine, whose pieces never begin; a single piece
        // fails after one begin limit.
        runTask(TtsService::instance().rebindEngine());
        const auto single = read(u"s#1"_s, u"丁。"_s);
        p.clock.advance(TtsService::kBeginLimitMs);
        settleEvents();
        QVERIFY(single->done);
        QCOMPARE(single->error, u"朗读引擎没有响应，请稍后再试"_s);
    }

    // An engine that stops answering, wherever the reading is, ends it within the quiet and probe bounds
    // with the message; the start fails when nothing of the reading was heard, and the next start talks to
    // a new engine.
    void aStalledEngineEndsTheReadingWithinTheBound_data() {
        QTest::addColumn<int>("piecesRead"); // pieces that ended before the stall
        QTest::addColumn<bool>("began");     // the stalled piece began before the stall
        QTest::addColumn<int>("marks");      // progress marks of the stalled piece before the stall
        QTest::newRow("at the first piece, before it began") << 0 << false << 0;
        QTest::newRow("in the middle, before the piece began") << 4 << false << 0;
        QTest::newRow("in the middle of a piece") << 4 << true << 0;
        QTest::newRow("after marks of a piece") << 4 << true << 3;
    }
    void aStalledEngineEndsTheReadingWithinTheBound() {
        QFETCH(int, piecesRead);
        QFETCH(bool, began);
        QFETCH(int, marks);
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) { e.beginAtOnce = false; };
        const auto out = read(u"s#1"_s, sentences(16, 150)); // one piece per sentence
        // Each 150-character sentence becomes a piece of its own, sixteen in all.
        QCOMPARE(TtsService::instance().status().total, 16);
        // Each earlier piece begins, runs three seconds on the fake clock and finishes.
        for (int i = 0; i < piecesRead; ++i) {
            engine(p).begin();
            p.clock.advance(3000);
            finishPiece(p);
        }
        if (began)
            engine(p).begin();
        // For the row with three marks, they fall at offsets 4, 8 and 12, one second apart.
        for (int i = 0; i < marks; ++i) {
            p.clock.advance(1000);
            engine(p).mark(4 * (i + 1));
        }
        settleEvents();
        // From here on the engine ignores the probes the service sends when it hears nothing.
        engine(p).answerProbes = false; // stalled from here on
        const int stalledAt = TtsService::instance().status().index;
        // One millisecond short of kQuietLimitMs plus kProbeLimitMs the reading is unchanged, and
        // exactly one probe has been sent; the next millisecond ends it.
        p.clock.advance(TtsService::kQuietLimitMs + TtsService::kProbeLimitMs - 1);
        settleEvents();
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        QCOMPARE(TtsService::instance().status().index, stalledAt);
        QCOMPARE(engine(p).probes.size(), 1);
        p.clock.advance(1);
        settleEvents();
        QVERIFY(out->done);
        // A reading counts as heard once any piece has finished or the stalled piece has begun;
        // only then does the start itself succeed.
        const bool heard = piecesRead > 0 || began;
        QCOMPARE(out->error,
                 heard ? std::nullopt : std::optional<QString>(u"朗读引擎没有响应，请稍后再试"_s));
        TtsStatus gaveUp;
        gaveUp.message = u"朗读引擎没有响应，请稍后再试"_s;
        // The status keeps nothing but the message, and no timer remains on the fake clock.
        QCOMPARE(TtsService::instance().status(), gaveUp);
        QCOMPARE(p.clock.pendingTimers(), 0);

        p.speech.setUp = {};
        read(u"s#1"_s, u"甲。"_s);
        QCOMPARE(p.speech.created, 2);
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        runTask(TtsService::instance().stop());
    }

    // A live engine is asked after every quiet stretch and answers: a long piece without progress reports
    // reads to its end; an engine that reports progress is never asked.
    void aLongPieceOnALiveEngineReadsToItsEnd() {
        TestPlatform p;
        const auto out = read(u"s#1"_s, u"甲。\n\n乙。"_s, {u"甲。"_s, u"乙。"_s});
        // Two minutes pass in two-second steps without marks; the default engine answers every
        // probe, so the first piece is not cut.
        for (int s = 0; s < 120; s += 2)
            p.clock.advance(2000);
        settleEvents();
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        QCOMPARE(TtsService::instance().status().index, 0);
        QVERIFY(engine(p).probes.size() >= 120 / 5 - 1);
        finishPiece(p);
        QCOMPARE(TtsService::instance().status().index, 1);
        const qsizetype asked = engine(p).probes.size();
        // Marks every two seconds keep the engine from being probed during the whole minute of the
        // second piece.
        for (int s = 0; s < 60; s += 2) {
            p.clock.advance(2000);
            engine(p).mark(s);
        }
        settleEvents();
        QCOMPARE(engine(p).probes.size(), asked);
        finishPiece(p);
        QVERIFY(out->done);
        QCOMPARE(out->error, std::nullopt);
        QCOMPARE(TtsService::instance().status(), TtsStatus{});
    }

    // A start on an engine that has stalled says it is getting ready until the engine speaks, and fails after
    // one bound. Still stalled, the next start's new engine does not open: the message after one bound again.
    void aStartWhileTheEngineIsStalled() {
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) {
            e.beginAtOnce = false;
            // Pieces never begin and probes go unanswered, so the engine is stalled from the
            // outset.
            e.answerProbes = false;
        };
        const auto out = read(u"s#1"_s, sentences(16, 150));
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        // Until the engine speaks, the status shows the reading as waiting.
        QVERIFY(TtsService::instance().status().waiting);
        // The start has already failed at kBeginLimitMs minus one millisecond, before the begin
        // limit itself is reached.
        p.clock.advance(TtsService::kBeginLimitMs - 1);
        settleEvents();
        QVERIFY(out->done);
        QCOMPARE(out->error, u"朗读引擎没有响应，请稍后再试"_s);

        // The replacement engine is held open, so this start waits kReopenLimitMs and fails
        // exactly on it.
        p.speech.setUp = [](FakeSpeechEngine& e) { e.holdOpen = true; };
        const auto again = read(u"s#1"_s, sentences(16, 150));
        QCOMPARE(p.speech.created, 2);
        p.clock.advance(TtsService::kReopenLimitMs - 1);
        settleEvents();
        QVERIFY(!again->done);
        p.clock.advance(1);
        settleEvents();
        QVERIFY(again->done);
        QCOMPARE(again->error, u"朗读引擎没有响应，请稍后再试"_s);
    }

    // The status waits for the engine's first sign of speech after a start or a resume.
    void theStatusWaitsForTheEngineToSpeak() {
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) { e.beginAtOnce = false; };
        read(u"s#1"_s, sentences(3, 60));
        // waiting is set from the start until the engine's first begin.
        QVERIFY(TtsService::instance().status().waiting);
        engine(p).begin();
        settleEvents();
        QVERIFY(!TtsService::instance().status().waiting);
        finishPiece(p);
        QVERIFY(!TtsService::instance().status().waiting); // the next piece of a reading that is heard
        runTask(TtsService::instance().pause());
        // A pause clears waiting, and a resume sets it again until the engine's next sign of
        // speech, here a mark.
        QVERIFY(!TtsService::instance().status().waiting);
        detach(TtsService::instance().resume(), "resume");
        settleEvents();
        QVERIFY(TtsService::instance().status().waiting);
        engine(p).mark(2);
        settleEvents();
        QVERIFY(!TtsService::instance().status().waiting);
        runTask(TtsService::instance().stop());
    }

    // A piece the engine does not take is the engine failing: a reading not yet heard fails its start, one
    // already heard ends with the interruption; either way the next start talks to a new engine.
    void aRefusedPieceIsTheEngineFailing_data() {
        QTest::addColumn<int>("piecesRead");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        // The same refusal fails the start when no piece was read, and otherwise ends a reading
        // already heard with the interruption message.
        QTest::newRow("first piece") << 0 << u"朗读没能启动：语音服务没有接受这段文字"_s
                                     << u"朗读没能启动：语音服务没有接受这段文字"_s;
        QTest::newRow("later piece")
            << 1 << QString()
            << u"朗读中断了：这台设备的语音引擎没能读出内容。可以点「再试一次」重新连接语音引擎。"_s;
    }
    void aRefusedPieceIsTheEngineFailing() {
        QFETCH(int, piecesRead);
        QFETCH(QString, error);
        QFETCH(QString, message);
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) { e.beginAtOnce = false; };
        const auto out = read(u"s#1"_s, u"甲。\n\n乙。"_s, {u"甲。"_s, u"乙。"_s});
        for (int i = 0; i < piecesRead; ++i) {
            engine(p).begin();
            finishPiece(p);
        }
        // The engine refuses the current piece, giving this reason.
        engine(p).refuse(u"语音服务没有接受这段文字"_s);
        settleEvents();
        QVERIFY(out->done);
        QCOMPARE(out->error, error.isEmpty() ? std::nullopt : std::optional<QString>(error));
        QCOMPARE(TtsService::instance().status().message, message);
        QCOMPARE(TtsService::instance().status().owner, std::nullopt);
        QCOMPARE(engine(p).spoken.size(), piecesRead + 1); // nothing more was given to it
        p.speech.setUp = {};
        read(u"s#1"_s, u"丙。"_s);
        // A refusal also makes the next start use a new engine.
        QCOMPARE(p.speech.created, 2);
        QCOMPARE(engine(p).spoken, QStringList{u"丙。"_s});
        runTask(TtsService::instance().stop());
    }

    // A start that fails while another page reads leaves that reading and its status alone.
    void aFailedStartLeavesTheRunningReadingAlone() {
        TestPlatform p;
        read(u"s#1"_s, sentences(3, 60));
        QSignalSpy changes(&TtsService::instance(), &TtsService::statusChanged);
        const TtsStatus before = TtsService::instance().status();
        // Only a dash line, under another key: this start fails at once with the no-content
        // message.
        const auto out = read(u"s#2"_s, u"———"_s);
        QVERIFY(out->done);
        QCOMPARE(out->error, u"这一里暂时没有可朗读的内容"_s);
        // The failed start emits no statusChanged and leaves the running reading's status exactly
        // as it was.
        QCOMPARE(changes.size(), 0);
        QCOMPARE(TtsService::instance().status(), before);
        finishPiece(p);
        // The s#1 reading goes on: finishing its piece moves index to 1.
        QCOMPARE(TtsService::instance().status().index, 1);
        runTask(TtsService::instance().stop());
    }
};

QTEST_GUILESS_MAIN(TestTtsService)
#include "tst_tts_service.moc"
