/*
 * Widget tests for the section reader's read-aloud feature. A Reader fixture builds a navigation
 * stack with a blank first page, pushes a SectionDetailScreen over it, and reads back the app-bar
 * action button, the TtsBar, the current snack bar text and the numbers of the highlighted block
 * slots. Each test creates its TestPlatform before its Reader, so the reader is destroyed first
 * and its stack goes before the fakes that the TtsService and AudioPackService singletons run on.
 * Tests drive the screen by clicks and check TtsService::instance().status(). The helper
 * finishPiece advances the fake speech engine one piece at a time.
 */
#include "platform/preferences_store.h"
#include "screens/reader/block_slot.h"
#include "screens/reader/section_block_card.h"
#include "screens/reader/section_detail_screen.h"
#include "services/audio_pack_service.h"
#include "services/tts_service.h"
#include "support/flush_posted_events.h"
#include "support/packaged_section.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/elided_label.h"
#include "ui/navigation_stack.h"
#include "ui/snack_bar.h"
#include "ui/theme_controller.h"
#include "widgets/audio_mode_bar.h"
#include "widgets/tts_bar.h"
#include "widgets/tts_settings_sheet.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// Builds a bare section record with only id, title and content, converting the QStrings with
// toStd, for a page that has no packaged block cards.
Json sectionRecord(const char* id, const QString& title, const QString& content) {
    Json j = Json::object();
    j["id"] = id;
    j["title"] = toStd(title);
    j["content"] = toStd(content);
    return j;
}

// Owns the stack for one test; screen is a QPointer, so it turns null once a popped screen is
// deleted.
class Reader {
public:
    // The theme controller from useAppLook(false) is kept for the fixture's lifetime. The stack
    // gets a blank page first, so popping the section screen later still leaves a page underneath.
    Reader() : look(useAppLook(false)) {
        stack->resize(420, 760);
        stack->push(new QWidget);
        stack->show();
    }
    // The stack is a QPointer, so deleting through data() is harmless if it is already gone.
    // Flushing posted events then runs the deferred deletions before the next test starts.
    ~Reader() {
        delete stack.data();
        flushPostedEvents();
    }
    // The title passed on is the section id plus a fixed suffix. settleEvents lets the screen
    // finish its setup before the test inspects it.
    SectionDetailScreen* open(const QString& stageId, const QString& sectionId, std::optional<Json> section) {
        screen = new SectionDetailScreen(stageId, sectionId, sectionId + u"里 "_s, std::move(section));
        stack->push(screen);
        settleEvents();
        return screen;
    }
    QToolButton* action() const { return screen->findChild<QToolButton*>(u"ttsActionButton"_s); }
    TtsBar* bar() const { return screen->findChild<TtsBar*>(); }
    // Visibility is judged relative to the screen rather than on screen. It is false when the
    // screen has no bar at all.
    bool barShown() const { return bar() && bar()->isVisibleTo(screen); }
    // Empty text when no snack bar is showing.
    QString snack() const {
        SnackBar* s = SnackBar::current(stack);
        return s ? s->text() : QString();
    }
    // Collects the numbers of the highlighted slots, in the order blockSlots returns them; an
    // empty list means nothing is highlighted.
    QList<int> highlighted() const {
        QList<int> out;
        for (BlockSlot* slot : screen->blockSlots())
            if (slot->isHighlighted())
                out << slot->number();
        return out;
    }

    std::unique_ptr<ThemeController> look;
    QPointer<NavigationStack> stack = new NavigationStack;
    QPointer<SectionDetailScreen> screen;
};

// Marks the fake engine's current utterance as finished, then settles events so the TTS service
// can move on to its next piece.
void finishPiece(TestPlatform& p) {
    p.speech.current()->finish();
    settleEvents();
}

} // namespace

class TestSectionReadAloud : public QObject {
    Q_OBJECT
private slots:
    // Runs deferred deletions between test functions so that one test's widgets never reach the
    // next.
    void cleanup() { flushPostedEvents(); }

    // The audio mode bar starts the page's own reading (with its blocks); any recording stops first.
    void startingReadAloudStopsRecordings() {
        // A fake recording for section 1.2 is written under documents/audio and listed under
        // kDoneFullKey, so the pack service has a finished recording it can play. The page then
        // opens on a different section, 1.4.
        TestPlatform p;
        const QString audio = p.dir.filePath(u"documents/audio"_s);
        QVERIFY(QDir().mkpath(audio));
        QFile recording(QDir(audio).filePath(u"stage_01_1.2.mp3"_s));
        QVERIFY(recording.open(QIODevice::WriteOnly));
        recording.write("mp3");
        recording.close();
        p.prefs().setStringList(AudioPackService::kDoneFullKey, {u"stage_01#1.2"_s});
        Reader r;
        SectionDetailScreen* s = r.open(u"stage_01"_s, u"1.4"_s, packagedSection(u"stage_01"_s, u"1.4"_s));
        auto* bar = s->findChild<AudioModeBar*>();
        QVERIFY(bar && bar->isVisible());
        // The mode bar is keyed to the page's own read-aloud key and starts in automatic mode.
        QCOMPARE(bar->key(), s->readAloudKey());
        QCOMPARE(bar->mode(), AudioModeBar::AudioMode::auto_);

        AudioPackService& packs = AudioPackService::instance();
        runTask(packs.playPause(*packs.entryFor(u"stage_01"_s, u"1.2"_s), AudioDownloadMode::full));
        QVERIFY(packs.isPlaying());
        auto* start = bar->findChild<QPushButton*>(u"autoStartButton"_s);
        QCOMPARE(start->text(), u"朗读这一里"_s);
        QTest::mouseClick(start, Qt::LeftButton);
        settleEvents();
        QVERIFY(!packs.isPlaying());
        QVERIFY(!packs.playingKey());
        QCOMPARE(TtsService::instance().status().owner, s->readAloudKey());
        // The reading covers exactly as many blocks as the screen's block texts.
        QCOMPARE(TtsService::instance().status().blocks, int(s->blockTexts().size()));
        QVERIFY(bar->findChild<QWidget*>(u"autoRunning"_s)->isVisibleTo(bar));

        // Again from the app bar, over a recording started meanwhile.
        runTask(TtsService::instance().stop());
        runTask(packs.playPause(*packs.entryFor(u"stage_01"_s, u"1.2"_s), AudioDownloadMode::full));
        QVERIFY(packs.isPlaying());
        QTest::mouseClick(r.action(), Qt::LeftButton);
        settleEvents();
        QVERIFY(!packs.isPlaying());
        QCOMPARE(TtsService::instance().status().owner, s->readAloudKey());
        runTask(TtsService::instance().stop());
    }

    // Reading expands every card, reads one block at a time with its slot highlighted, and
    // stopping restores each card's own expanded state.
    void readsEveryCardAsABlock() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.open(u"stage_01"_s, u"1.4"_s, packagedSection(u"stage_01"_s, u"1.4"_s));
        const QList<SectionBlockCard*> cards = s->blockCards();
        QVERIFY(cards.size() >= 2);
        cards[1]->setExpanded(true); // the user's own choice comes back afterwards
        // Before any reading, the tooltip offers to start and no bar is shown.
        QCOMPARE(r.action()->toolTip(), u"朗读这一里"_s);
        QVERIFY(!r.barShown());

        QTest::mouseClick(r.action(), Qt::LeftButton);
        settleEvents();
        FakeSpeechEngine& engine = *p.speech.current();
        QCOMPARE(TtsService::instance().status().owner, s->readAloudKey());
        QCOMPARE(TtsService::instance().status().blocks, int(s->blockTexts().size()));
        QVERIFY(s->isReadingAloud());
        for (SectionBlockCard* c : cards)
            QVERIFY(c->isExpanded());
        QVERIFY(r.barShown());
        QVERIFY(r.bar()->width() >= s->width() - 1); // along the whole bottom edge
        saveScreenshot(r.stack, u"reader_read_aloud"_s);
        QCOMPARE(r.action()->toolTip(), u"暂停朗读"_s);
        // Only block 0 is highlighted, and the engine has been given a single piece so far, not
        // the whole script.
        QCOMPARE(r.highlighted(), QList<int>{0});
        QCOMPARE(engine.spoken.size(), 1);

        // The block being read is the one highlighted.
        int guard = 0;
        // Pieces are finished until the status leaves block 0. The guard stops after 50 so a
        // stalled service fails the next comparison instead of hanging.
        while (TtsService::instance().status().block == 0 && guard++ < 50)
            finishPiece(p);
        QCOMPARE(r.highlighted(), QList<int>{TtsService::instance().status().block});

        // Pausing from the bar and continuing from the app bar act on the same reading.
        QTest::mouseClick(r.bar()->findChild<QPushButton*>(u"ttsBarPauseResume"_s), Qt::LeftButton);
        settleEvents();
        QVERIFY(TtsService::instance().status().paused);
        // While the reading is paused, the action button's tooltip offers to continue, so the same
        // button resumes it.
        QCOMPARE(r.action()->toolTip(), u"继续朗读"_s);
        QTest::mouseClick(r.action(), Qt::LeftButton);
        settleEvents();
        QVERIFY(!TtsService::instance().status().paused);

        QTest::mouseClick(r.bar()->findChild<QPushButton*>(u"ttsBarStop"_s), Qt::LeftButton);
        settleEvents();
        QVERIFY(!r.barShown());
        QVERIFY(!s->isReadingAloud());
        QVERIFY(r.highlighted().isEmpty());
        // Only card 1, expanded by hand before reading, is still expanded afterwards.
        for (int i = 0; i < cards.size(); ++i)
            QCOMPARE(cards[i]->isExpanded(), i == 1);
    }

    // The setUp hook runs on each fake engine that gets created; the engine's open failure reaches
    // the user as a snack bar with a fixed prefix, and no bar appears.
    void aStartThatFailsSaysWhy() {
        TestPlatform p;
        p.speech.setUp = [](FakeSpeechEngine& e) { e.openFailure = u"无法连接语音服务"_s; };
        Reader r;
        r.open(u"stage_01"_s, u"1.4"_s, packagedSection(u"stage_01"_s, u"1.4"_s));
        QTest::mouseClick(r.action(), Qt::LeftButton);
        settleEvents();
        QCOMPARE(r.snack(), u"朗读没能启动：无法连接语音服务"_s);
        QVERIFY(!r.barShown());
    }

    // The tap shows the bar at once while the engine gets ready; stopping there takes it away; the
    // reading's own status follows the preparation.
    void aStartShowsItsPreparationAtOnce() {
        TestPlatform p;
        // holdOpen keeps the engine's opening pending until releaseOpen is called.
        p.speech.setUp = [](FakeSpeechEngine& e) { e.holdOpen = true; };
        Reader r;
        r.open(u"stage_01"_s, u"1.4"_s, packagedSection(u"stage_01"_s, u"1.4"_s));
        QVERIFY(!r.barShown());
        const auto barText = [&r] { return r.bar()->findChild<ElidedLabel*>(u"ttsBarText"_s)->text(); };
        // The bar exists but is hidden before any reading, so its pause button can already be
        // looked up.
        auto* pause = r.bar()->findChild<QPushButton*>(u"ttsBarPauseResume"_s);
        QTest::mouseClick(r.action(), Qt::LeftButton); // no pass of the event loop after it
        QVERIFY(r.barShown());
        QCOMPARE(barText(), u"准备朗读…"_s);
        // Pause stays disabled until the engine is ready.
        QVERIFY(!pause->isEnabled());
        settleEvents();
        QVERIFY(r.barShown());
        QTest::mouseClick(r.bar()->findChild<QPushButton*>(u"ttsBarStop"_s), Qt::LeftButton);
        // Stopping during preparation hides the bar at once, without a pass of the event loop.
        QVERIFY(!r.barShown());

        QTest::mouseClick(r.action(), Qt::LeftButton);
        QVERIFY(r.barShown());
        QCOMPARE(barText(), u"准备朗读…"_s);
        // Letting the held open finish is what turns the preparation into a real reading.
        p.speech.current()->releaseOpen();
        settleEvents();
        QCOMPARE(TtsService::instance().status().owner, r.screen->readAloudKey());
        QVERIFY(r.barShown());
        // Once the reading is running, the bar's text follows TtsBar::statusText of the live
        // status.
        QCOMPARE(barText(), TtsBar::statusText(TtsService::instance().status()));
        QVERIFY(pause->isEnabled());
        runTask(TtsService::instance().stop());
        settleEvents();
        QVERIFY(!r.barShown());
    }

    // Without cards, the screen reads a script made of the title, a newline, and the content.
    void aPageWithoutCardsReadsItsScript() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s =
            r.open(u"stage_01"_s, u"1.9"_s, sectionRecord("1.9", u"标题"_s, u"只有一句话。"_s));
        QCOMPARE(s->_speechScript(), u"标题\n只有一句话。"_s);
        QTest::mouseClick(r.action(), Qt::LeftButton);
        settleEvents();
        QVERIFY(TtsService::instance().status().owner);
        runTask(TtsService::instance().stop());
    }

    void anotherPagesReadingShowsTheBarOnly() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.open(u"stage_01"_s, u"1.4"_s, packagedSection(u"stage_01"_s, u"1.4"_s));
        // A reading owned by another key is started without waiting for it, as if from another
        // page.
        detach(TtsService::instance().start(u"guide#preface"_s, u"甲。乙。"_s), "another page");
        settleEvents();
        QVERIFY(r.barShown());
        QVERIFY(!s->isReadingAloud());
        QVERIFY(r.highlighted().isEmpty());
        QCOMPARE(r.action()->toolTip(), u"朗读这一里"_s);
        // Closing this page leaves the other page's reading alone.
        r.stack->pop();
        settleEvents();
        // Flushing deletes the popped screen, so its destructor has run before the owner is
        // checked.
        flushPostedEvents();
        QCOMPARE(TtsService::instance().status().owner, u"guide#preface"_s);
        runTask(TtsService::instance().stop());
    }

    void closingThePageStopsItsReading() {
        TestPlatform p;
        Reader r;
        r.open(u"stage_01"_s, u"1.4"_s, packagedSection(u"stage_01"_s, u"1.4"_s));
        QTest::mouseClick(r.action(), Qt::LeftButton);
        settleEvents();
        QVERIFY(TtsService::instance().status().owner);
        r.stack->pop();
        settleEvents();
        flushPostedEvents();
        // QTRY_COMPARE polls until the status is back to a default TtsStatus, because the stop may
        // finish later.
        QTRY_COMPARE(TtsService::instance().status(), TtsStatus{});
    }

    void theSettingsButtonOpensTheSheet() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.open(u"stage_01"_s, u"1.4"_s, packagedSection(u"stage_01"_s, u"1.4"_s));
        QTest::mouseClick(s->findChild<QToolButton*>(u"ttsSettingsButton"_s), Qt::LeftButton);
        settleEvents();
        // The sheet is looked up among the stack's children, not the screen's.
        QVERIFY(r.stack->findChild<TtsSettingsSheet*>());
        saveScreenshot(r.stack, u"reader_read_aloud_settings"_s);
    }
};

QTEST_MAIN(TestSectionReadAloud)
#include "tst_section_read_aloud.moc"
