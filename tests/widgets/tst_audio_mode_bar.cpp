/*
 * Widget tests for AudioModeBar, the per-page audio control that chooses between a downloaded
 * recording and read-aloud by the device's speech, for one stage and section. Each test makes a
 * BarFixture with its own WidgetWindow, preferences, FakeAudioPlayer, speech engine and
 * FakeService. It seeds the saved mode or a finished download before creating the bar, whose
 * starting mode is checked right after. Checks find children by object name and judge visibility
 * against the bar. Downloads and read-aloud run asynchronously, so tests settle events or spin
 * until a condition holds. TtsService and AudioPackService are reached as shared instances.
 */
#include "core/json.h"
#include "platform/preferences_store.h"
#include "services/audio_pack_service.h"
#include "services/tts_service.h"
#include "support/flush_posted_events.h"
#include "support/prepare_widget_tests.h"
#include "support/widget_window.h"
#include "ui/bottom_sheet.h"
#include "widgets/audio_mode_bar.h"
#include "widgets/feedback_sheet.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSlider>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// A page of the packaged manifest without source-language passages and with one lamp-verse part
// (937,783 bytes in all, 344,910 of lamp verses).
const QString kStage = u"stage_01"_s;
const QString kSection = u"1.2"_s;
// A page key joins stage and section with '#'. The same form ends the saved-mode preference key
// and names the owner of read-aloud in TtsService.
const QString kKey = u"stage_01#1.2"_s;
// One with Hebrew passages.
const QString kSourceSection = u"1.1"_s;

// A missing label gives "(none)", so QCOMPARE reports a mismatch instead of dereferencing null.
QString labelText(QWidget* root, const char* name) {
    auto* l = root->findChild<QLabel*>(QLatin1String(name));
    return l ? l->text() : u"(none)"_s;
}

QPushButton* buttonOf(QWidget* root, const char* name) {
    return root->findChild<QPushButton*>(QLatin1String(name));
}

// isVisibleTo(root) judges visibility relative to the bar, so a hidden ancestor view also counts
// as not shown.
bool shown(QWidget* root, const char* name) {
    auto* w = root->findChild<QWidget*>(QLatin1String(name));
    return w && w->isVisibleTo(root);
}

struct BarFixture {
    WidgetWindow w{QSize(480, 600)};
    AudioModeBar* bar = nullptr;

    // speech defaults to one short sentence. nullopt means the page has nothing to read aloud.
    AudioModeBar* make(const QString& section, std::optional<QString> speech = u"甲。"_s,
                       const QString& stage = kStage) {
        AudioModeBar::Options o;
        o.speechText = std::move(speech);
        bar = new AudioModeBar(stage, section, u"朗读引言"_s, o);
        w.layout->addWidget(bar);
        w.window->show();
        settleEvents();
        return bar;
    }
    // Puts a downloaded recording in place, as a finished download leaves it.
    void downloaded(AudioDownloadMode mode) {
        // Writes a file named by the manifest's stem for kKey and mode, then records kKey as done
        // for that mode. This assumes fileStem finds kKey, since the optional is dereferenced.
        const QString dir = w.p.dir.filePath(u"documents/audio"_s);
        QDir().mkpath(dir);
        QFile f(QDir(dir).filePath(*RecordingManifest::fileStem(kKey, mode) + u".mp3"_s));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("mp3");
        const QString doneKey =
            mode == AudioDownloadMode::lamp ? AudioPackService::kDoneLampKey : AudioPackService::kDoneFullKey;
        // The done list is replaced with kKey alone.
        w.p.prefs().setStringList(doneKey, {kKey});
    }
    void click(const char* name) {
        QPushButton* b = buttonOf(bar, name);
        // A failing QVERIFY2 returns only from this helper and marks the test failed. The calling
        // test then runs on.
        QVERIFY2(b && b->isVisibleTo(bar), name);
        b->click();
        settleEvents();
    }
};

} // namespace

class TestAudioModeBar : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }
    void cleanup() { flushPostedEvents(); }

    void theModeSettles_data() {
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<bool>("speech");
        // Holds -1 for no download, otherwise the int value of the downloaded mode.
        QTest::addColumn<int>("done"); // -1 none, else the mode downloaded
        QTest::addColumn<bool>("recording");
        // A saved "recording" or "auto" wins. An unknown saved value such as "loud" is treated
        // like none. Source passages or a downloaded recording lead to recording. No speech text
        // forces recording even over a saved "auto". A section missing from the manifest stays in
        // read-aloud.
        QTest::newRow("plain page: read-aloud") << kSection << QString() << true << -1 << false;
        QTest::newRow("saved recording") << kSection << u"recording"_s << true << -1 << true;
        QTest::newRow("saved other value") << kSection << u"loud"_s << true << -1 << false;
        QTest::newRow("source passages") << kSourceSection << QString() << true << -1 << true;
        QTest::newRow("source passages, saved auto") << kSourceSection << u"auto"_s << true << -1 << false;
        QTest::newRow("downloaded lamp")
            << kSection << QString() << true << int(AudioDownloadMode::lamp) << true;
        QTest::newRow("nothing to read aloud") << kSection << u"auto"_s << false << -1 << true;
        QTest::newRow("no entry") << u"9.9"_s << QString() << true << -1 << false;
    }
    void theModeSettles() {
        QFETCH(QString, section);
        QFETCH(QString, saved);
        QFETCH(bool, speech);
        QFETCH(int, done);
        QFETCH(bool, recording);
        BarFixture f;
        if (!saved.isEmpty())
            f.w.p.prefs().setString(AudioModeBar::kModePrefix + kStage + u'#' + section, saved);
        if (done >= 0)
            f.downloaded(AudioDownloadMode(done));
        AudioModeBar* bar = f.make(section, speech ? std::optional<QString>(u"甲。"_s) : std::nullopt);
        QCOMPARE(bar->mode() == AudioModeBar::AudioMode::recording, recording);
        QCOMPARE(shown(bar, "recordingView"), recording);
        QCOMPARE(shown(bar, "autoView"), !recording);
        // The read-aloud segment is offered only when the page has speech text.
        QCOMPARE(shown(bar, "autoSegment"), speech);
        QCOMPARE(shown(bar, "audioSourceNote"), recording && section == kSourceSection);
        if (recording && section == kSourceSection)
            QCOMPARE(labelText(bar, "audioSourceNote"), u"希伯来文原文手机朗读会略过，下载录音才能听全。"_s);
    }

    void aPageWithoutRecordingOffersReadAloud() {
        BarFixture f;
        // Recording is saved for a section the manifest lacks, so the bar shows its no-recording
        // notice. Switching to read-aloud from the notice writes "auto" back to the preferences.
        f.w.p.prefs().setString(AudioModeBar::kModePrefix + u"stage_01#9.9"_s, u"recording"_s);
        AudioModeBar* bar = f.make(u"9.9"_s);
        QVERIFY(shown(bar, "noRecording"));
        QCOMPARE(labelText(bar, "noRecordingText"), u"这一里暂无录音，可用「自动朗读」收听"_s);
        f.click("switchToAutoButton");
        QCOMPARE(bar->mode(), AudioModeBar::AudioMode::auto_);
        QCOMPARE(f.w.p.prefs().getString(AudioModeBar::kModePrefix + u"stage_01#9.9"_s), u"auto"_s);
        QVERIFY(shown(bar, "autoStartButton"));
        QCOMPARE(buttonOf(bar, "autoStartButton")->text(), u"朗读引言"_s);
        QCOMPARE(labelText(bar, "autoNote"), u"不下载音频，用手机自带语音朗读"_s);
    }

    void theOffersAndThePlayerFollowWhatIsDownloaded() {
        BarFixture f;
        f.w.p.prefs().setString(AudioModeBar::kModePrefix + kKey, u"recording"_s);
        AudioModeBar* bar = f.make(kSection);
        QVERIFY(shown(bar, "downloadOffer"));
        // Sizes come from the byte counts of the parts, shown to one decimal: 344,910 bytes reads
        // 0.3 MB and 937,783 bytes reads 0.9 MB.
        QCOMPARE(buttonOf(bar, "lampDownloadButton")->text(), u"下载路上的灯（0.3 MB）"_s);
        QCOMPARE(buttonOf(bar, "fullDownloadButton")->text(), u"下载整里完整（0.9 MB）"_s);
        QVERIFY(!shown(bar, "playerView"));
    }

    void aLampRecordingPlaysAndOffersTheFullOne() {
        BarFixture g;
        g.w.p.prefs().setString(AudioModeBar::kModePrefix + kKey, u"recording"_s);
        g.downloaded(AudioDownloadMode::lamp);
        AudioModeBar* bar = g.make(kSection);
        QVERIFY(shown(bar, "playerView"));
        QCOMPARE(buttonOf(bar, "playButton")->text(), u"播放路上的灯录音"_s);
        QCOMPARE(labelText(bar, "offlineLabel"), u"仅路灯 · 离线可听"_s);
        QCOMPARE(buttonOf(bar, "moreFullButton")->text(), u"另下整里完整 0.9 MB"_s);
        QVERIFY(shown(bar, "moreFullButton"));
        // A duration of 0: the slider takes no input, both times read 00:00.
        QVERIFY(!bar->findChild<QSlider*>(u"positionSlider"_s)->isEnabled());
        QCOMPARE(labelText(bar, "positionText"), u"00:00"_s);
        QCOMPARE(labelText(bar, "durationText"), u"00:00"_s);

        g.click("playButton");
        // The player exists only once something has been played.
        FakeAudioPlayer* player = g.w.p.audio.player();
        QVERIFY(player);
        QCOMPARE(buttonOf(bar, "playButton")->text(), u"暂停"_s);
        player->reportDuration(65000);
        // The position is clamped to the 65,000 ms duration, so the slider sits at its top value
        // 1000 and both labels read 01:05.
        player->reportPosition(80000); // past the end shows the end
        QVERIFY(bar->findChild<QSlider*>(u"positionSlider"_s)->isEnabled());
        QCOMPARE(bar->findChild<QSlider*>(u"positionSlider"_s)->value(), 1000);
        QCOMPARE(labelText(bar, "positionText"), u"01:05"_s);
        QCOMPARE(labelText(bar, "durationText"), u"01:05"_s);
        // Moving the slider to its minimum seeks the player to 0 ms.
        bar->findChild<QSlider*>(u"positionSlider"_s)->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(player->seeks, QList<qint64>{0});
        // After the end, the button returns to play but the position stays at the end. Only stop
        // resets it to 00:00.
        player->finish();
        settleEvents();
        QCOMPARE(buttonOf(bar, "playButton")->text(), u"播放路上的灯录音"_s);
        // The end shows the whole length.
        QCOMPARE(labelText(bar, "positionText"), u"01:05"_s);
        QCOMPARE(bar->findChild<QSlider*>(u"positionSlider"_s)->value(), 1000);
        g.click("stopPlaybackButton");
        QCOMPARE(labelText(bar, "positionText"), u"00:00"_s);
    }

    void aDownloadShowsItsOwnProgress() {
        BarFixture f;
        FakeService& svc = f.w.p.startService();
        // The lambda runs at once: it loads the manifest and then looks up the entry, which is
        // dereferenced on the assumption that it exists.
        const RecordingEntry entry = *[&] {
            runTask(AudioPackService::instance().loadManifest());
            return AudioPackService::instance().entryFor(kStage, kSection);
        }();
        const QList<AudioSegment> lamp = entry.segsFor(AudioDownloadMode::lamp);
        QCOMPARE(lamp.size(), 1);
        svc.on("GET", u"/"_s + lamp[0].url, FakeReply::slowFile(QByteArray(int(lamp[0].bytes), 'x'), 100000));
        f.w.p.prefs().setString(AudioModeBar::kModePrefix + kKey, u"recording"_s);
        AudioModeBar* bar = f.make(kSection);
        f.click("lampDownloadButton");
        // The request has to reach the service before any piece is sent, or the 0% text could be
        // missed.
        QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 1; }));
        QCOMPARE(labelText(bar, "downloadText"), u"正在下载路上的灯录音 0%…"_s);
        svc.sendPieces(1);
        // Accepts 1 to 99 percent, a state neither at the start nor finished.
        const QRegularExpression partway(u"^正在下载路上的灯录音 [1-9][0-9]?%…$"_s);
        QVERIFY(TestPlatform::spinUntil(
            [&] { return partway.match(labelText(bar, "downloadText")).hasMatch(); }));
        QVERIFY(shown(bar, "downloadingView"));
        QVERIFY(!shown(bar, "downloadOffer"));
        QVERIFY(f.w.p.drainCalls());
        QVERIFY(TestPlatform::spinUntil([&] { return shown(bar, "playerView"); }));
        QCOMPARE(buttonOf(bar, "playButton")->text(), u"播放路上的灯录音"_s);
    }

    // The join runs while the window goes on: what the bar shows while merging is there on a later turn
    // of the event loop, when the window can paint it.
    void theJoinShowsWhileItRuns() {
        BarFixture f;
        FakeService& svc = f.w.p.startService();
        runTask(AudioPackService::instance().loadManifest());
        const RecordingEntry entry = *AudioPackService::instance().entryFor(kStage, kSection);
        const AudioSegment part = entry.segsFor(AudioDownloadMode::lamp).value(0);
        svc.on("GET", u"/"_s + part.url, FakeReply::file(QByteArray(int(part.bytes), 'x')));
        f.w.p.prefs().setString(AudioModeBar::kModePrefix + kKey, u"recording"_s);
        AudioModeBar* bar = f.make(kSection);
        bool asked = false;
        QStringList seenLater;
        // On the first change that shows this key's download merging, a read of the bar is queued
        // for a later turn of the loop. asked keeps this to once. The read must find the merging
        // text with no stop button.
        connect(&AudioPackService::instance(), &AudioPackService::changed, bar, [&] {
            const auto running = AudioPackService::instance().downloadOf(kKey);
            if (asked || !running || !running->merging)
                return;
            asked = true;
            QMetaObject::invokeMethod(
                bar,
                [&] {
                    seenLater << (shown(bar, "downloadingView") ? labelText(bar, "downloadText") : u"-"_s)
                              << (shown(bar, "stopDownloadButton") ? u"stop"_s : u"no stop"_s);
                },
                Qt::QueuedConnection);
        });
        f.click("lampDownloadButton");
        QVERIFY(TestPlatform::spinUntil([&] { return shown(bar, "playerView"); }));
        settleEvents();
        QVERIFY(asked);
        QCOMPARE(seenLater, (QStringList{u"正在整理音频，完成后即可离线收听…"_s, u"no stop"_s}));
    }

    // A download that drips on for ever can be stopped from the bar; the next one goes on from there.
    void aDownloadCanBeStoppedAndGoesOnLater() {
        BarFixture f;
        FakeService& svc = f.w.p.startService();
        runTask(AudioPackService::instance().loadManifest());
        const RecordingEntry entry = *AudioPackService::instance().entryFor(kStage, kSection);
        const AudioSegment part = entry.segsFor(AudioDownloadMode::lamp).value(0);
        const QByteArray body(int(part.bytes), 'x');
        // The first request gets the slow reply. Later ones for the same path get the full file
        // with ranged().
        svc.once("GET", u"/"_s + part.url, FakeReply::slowFile(body, 100000));
        svc.on("GET", u"/"_s + part.url, FakeReply::file(body).ranged());
        f.w.p.prefs().setString(AudioModeBar::kModePrefix + kKey, u"recording"_s);
        AudioModeBar* bar = f.make(kSection);
        QVERIFY(!shown(bar, "downloadStopped"));
        f.click("lampDownloadButton");
        QVERIFY(TestPlatform::spinUntil([&] { return svc.heldCount() == 1; }));
        svc.sendPieces(1);
        QVERIFY(TestPlatform::spinUntil(
            [&] { return labelText(bar, "downloadText") != u"正在下载路上的灯录音 0%…"_s; }));
        QVERIFY(buttonOf(bar, "stopDownloadButton"));
        QCOMPARE(buttonOf(bar, "stopDownloadButton")->text(), u"停止下载"_s);
        f.click("stopDownloadButton");
        QVERIFY(TestPlatform::spinUntil([&] { return shown(bar, "downloadOffer"); }));
        QVERIFY(!shown(bar, "downloadingView"));
        QVERIFY(shown(bar, "downloadStopped"));
        QCOMPARE(labelText(bar, "downloadStopped"), u"下载已停止。已下好的部分会保留，再点下载会接着下。"_s);
        // Stopping leaves no running download and does not mark the mode done, so the partial data
        // is what the next download resumes from.
        QVERIFY(!AudioPackService::instance().downloadOf(kKey));
        QVERIFY(!AudioPackService::instance().isDone(kKey, AudioDownloadMode::lamp));

        f.click("lampDownloadButton");
        QVERIFY(TestPlatform::spinUntil([&] { return shown(bar, "playerView"); }));
        QVERIFY(!shown(bar, "downloadStopped"));
        const QList<RecordedRequest> asked = svc.requestsTo(u"/"_s + part.url);
        QCOMPARE(asked.size(), 2);
        // Asked from where the stopped one ended.
        QVERIFY(asked[1].header("Range").startsWith("bytes="));
        QVERIFY(asked[1].header("Range") != "bytes=0-");
    }

    // Pressing the segment already chosen changes nothing: the recording or the reading goes on.
    void theChosenSegmentStopsNothing() {
        BarFixture f;
        f.downloaded(AudioDownloadMode::full);
        AudioModeBar* bar = f.make(kSection);
        QCOMPARE(bar->mode(), AudioModeBar::AudioMode::recording);
        f.click("playButton");
        FakeAudioPlayer* player = f.w.p.audio.player();
        QVERIFY(player && player->state() == AudioPlayer::State::Playing);
        // Pressing the segment already chosen leaves playback running.
        f.click("recordingSegment");
        QCOMPARE(player->state(), AudioPlayer::State::Playing);
        QCOMPARE(buttonOf(bar, "playButton")->text(), u"暂停"_s);

        f.click("autoSegment");
        f.click("autoStartButton");
        QVERIFY(TestPlatform::spinUntil([] { return TtsService::instance().status().owner == kKey; }));
        f.click("autoSegment");
        QCOMPARE(TtsService::instance().status().owner, kKey);
        QVERIFY(shown(bar, "autoRunning"));
        // Read-aloud is stopped because the shared TtsService would carry it into the next test.
        runTask(TtsService::instance().stop());
    }

    void switchingModesStopsRecordingsAndOwnReadAloud() {
        BarFixture f;
        f.downloaded(AudioDownloadMode::full);
        AudioModeBar* bar = f.make(kSection);
        QCOMPARE(bar->mode(), AudioModeBar::AudioMode::recording);
        f.click("playButton");
        FakeAudioPlayer* player = f.w.p.audio.player();
        QVERIFY(player && player->state() == AudioPlayer::State::Playing);
        buttonOf(bar, "autoSegment")->click();
        settleEvents();
        QCOMPARE(bar->mode(), AudioModeBar::AudioMode::auto_);
        QCOMPARE(player->state(), AudioPlayer::State::Stopped);
        QCOMPARE(f.w.p.prefs().getString(AudioModeBar::kModePrefix + kKey), u"auto"_s);

        // Starting read-aloud stops any recording first; it reads under the page's key.
        buttonOf(bar, "recordingSegment")->click();
        f.click("playButton");
        QCOMPARE(player->state(), AudioPlayer::State::Playing);
        buttonOf(bar, "autoSegment")->click();
        // Restarts the recording through the service while the bar is in read-aloud. The next step
        // then shows that starting read-aloud stops it by itself.
        runTask(AudioPackService::instance().playPause(*bar->entry(), AudioDownloadMode::full));
        QCOMPARE(player->state(), AudioPlayer::State::Playing);
        f.click("autoStartButton");
        QVERIFY(TestPlatform::spinUntil([] { return TtsService::instance().status().owner == kKey; }));
        QCOMPARE(player->state(), AudioPlayer::State::Stopped);
        QVERIFY(shown(bar, "autoRunning"));
        QCOMPARE(buttonOf(bar, "autoPauseResume")->text(), u"暂停朗读"_s);
        // The one-sentence speech text makes a single piece, so the counter reads 1/1.
        QCOMPARE(labelText(bar, "autoCounter"), u"第 1/1 段"_s);

        // Switching back stops this page's read-aloud.
        buttonOf(bar, "recordingSegment")->click();
        QVERIFY(TestPlatform::spinUntil([] { return !TtsService::instance().status().owner; }));
    }

    void closingThePageStopsItsReadAloudButNotARecording() {
        BarFixture f;
        f.downloaded(AudioDownloadMode::full);
        AudioModeBar* bar = f.make(kSection);
        f.click("playButton");
        FakeAudioPlayer* player = f.w.p.audio.player();
        // The second field of the Options is the speech text. This bar's key is "toc#目录", and that
        // is what read-aloud reports as its owner.
        auto* other = new AudioModeBar(u"toc"_s, u"目录"_s, u"朗读目录"_s, {{}, u"目录。"_s});
        f.w.layout->addWidget(other);
        // Deleting a bar leaves a playing recording alone. Deleting the other bar below stops the
        // read-aloud it owns.
        delete bar;
        QCOMPARE(player->state(), AudioPlayer::State::Playing);

        buttonOf(other, "autoStartButton")->click();
        QVERIFY(
            TestPlatform::spinUntil([] { return TtsService::instance().status().owner == u"toc#目录"_s; }));
        QCOMPARE(player->state(), AudioPlayer::State::Stopped);
        delete other;
        QVERIFY(TestPlatform::spinUntil([] { return !TtsService::instance().status().owner; }));
    }

    void anEmptyPageSaysSoInASnackBar() {
        BarFixture f;
        // A speech text of only whitespace counts as empty, so starting shows the snack bar
        // instead.
        f.make(u"9.9"_s, u" \n "_s);
        f.click("autoStartButton");
        QVERIFY(TestPlatform::spinUntil([&] { return !f.w.snack().isEmpty(); }));
        QCOMPARE(f.w.snack(), u"这一页暂时没有可朗读的内容"_s);
    }

    void anotherPagesFailureShowsUntilTheNextStatus() {
        BarFixture f;
        // The setUp hook makes each engine fail to open. A start for another page's key then
        // fails, and this bar still shows the error in place of its idle view.
        f.w.p.speech.setUp = [](FakeSpeechEngine& e) { e.openFailure = u"无法连接语音服务"_s; };
        AudioModeBar* bar = f.make(u"9.9"_s);
        const auto failed = runTask(TtsService::instance().start(u"toc#目录"_s, u"甲。"_s));
        QCOMPARE(failed, u"朗读没能启动：无法连接语音服务"_s);
        settleEvents();
        QVERIFY(shown(bar, "autoErrorBox"));
        QCOMPARE(labelText(bar, "autoErrorText"), u"自动朗读暂不可用：朗读没能启动：无法连接语音服务"_s);
        QVERIFY(!shown(bar, "autoIdle"));
        f.w.p.speech.setUp = {};
        // Clears the hook for engines made later and the failure on the engine already made. Retry
        // then starts under this page's own key.
        f.w.p.speech.current()->openFailure.clear();
        buttonOf(bar, "autoRetryButton")->click();
        QVERIFY(TestPlatform::spinUntil(
            [] { return TtsService::instance().status().owner == u"stage_01#9.9"_s; }));
        QVERIFY(!shown(bar, "autoErrorBox"));
        QVERIFY(shown(bar, "autoRunning"));
        runTask(TtsService::instance().stop());
    }

    void feedbackNamesPronunciationForRecordings_data() {
        QTest::addColumn<QString>("saved");
        QTest::addColumn<int>("kind");
        QTest::newRow("recordings") << u"recording"_s << int(FeedbackKind::pronunciation);
        QTest::newRow("read-aloud") << u"auto"_s << int(FeedbackKind::typo);
    }
    // The feedback sheet is preset to pronunciation in recording mode and to typo in read-aloud.
    // It carries the bar's stage and section.
    void feedbackNamesPronunciationForRecordings() {
        QFETCH(QString, saved);
        QFETCH(int, kind);
        BarFixture f;
        f.w.p.prefs().setString(AudioModeBar::kModePrefix + kKey, saved);
        AudioModeBar* bar = f.make(kSection);
        bar->findChild<QToolButton*>(u"audioFeedbackButton"_s)->click();
        settleEvents();
        auto* sheet = f.w.window->findChild<FeedbackSheet*>();
        QVERIFY(sheet);
        QCOMPARE(int(sheet->kind().value()), kind);
        QCOMPARE(sheet->sectionId(), kSection);
        QCOMPARE(sheet->stageId(), kStage);
        BottomSheet::close(sheet, -1);
        settleEvents();
    }

    void theCounterNeverPassesTheTotal_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<int>("total");
        QTest::addColumn<QString>("text");
        QTest::newRow("first") << 0 << 5 << u"第 1/5 段"_s;
        QTest::newRow("last") << 4 << 5 << u"第 5/5 段"_s;
        // An index at or past the total shows the total, and with no pieces the counter shows 0/0.
        QTest::newRow("finished") << 5 << 5 << u"第 5/5 段"_s;
        QTest::newRow("no pieces") << 0 << 0 << u"第 0/0 段"_s;
    }
    void theCounterNeverPassesTheTotal() {
        QFETCH(int, index);
        QFETCH(int, total);
        QFETCH(QString, text);
        TtsStatus s;
        s.index = index;
        s.total = total;
        QCOMPARE(AudioModeBar::counterText(s), text);
    }

    void times_data() {
        QTest::addColumn<qint64>("ms");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << qint64(0) << u"00:00"_s;
        // Seconds are truncated: 65,999 ms reads 01:05. From an hour up the form is h:mm:ss, so
        // 3,725,000 ms reads 1:02:05. Negative times read 00:00.
        QTest::newRow("65 s") << qint64(65'999) << u"01:05"_s;
        QTest::newRow("an hour") << qint64(3'725'000) << u"1:02:05"_s;
        QTest::newRow("negative") << qint64(-5) << u"00:00"_s;
    }
    void times() {
        QFETCH(qint64, ms);
        QFETCH(QString, text);
        QCOMPARE(AudioModeBar::_fmt(ms), text);
    }

    void simpleSpeechText_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("text");
        // The title is trimmed and each part ends with a newline. Section entries that are not
        // objects, such as 3, are skipped, and so is empty content.
        QTest::newRow("title, content, sections")
            << QByteArray(
                   R"({"title":" 前言 ","content":"甲","sections":[{"title":"一","content":"乙"},3,{"content":""}]})")
            << u"前言\n甲\n一\n乙\n"_s;
        // A number title is written as its text. Null content adds nothing, and sections given as
        // an object instead of an array add nothing.
        QTest::newRow("other types by their text")
            << QByteArray(R"({"title":12,"content":null,"sections":{}})") << u"12\n"_s;
        // JSON that is not an object, like a null pointer, gives an empty string.
        QTest::newRow("not an object") << QByteArray("[1]") << QString();
    }
    void simpleSpeechText() {
        QFETCH(QByteArray, file);
        QFETCH(QString, text);
        const std::optional<Json> map = parseJson(file);
        QVERIFY(map);
        QCOMPARE(buildSimpleSpeechText(&*map), text);
        QCOMPARE(buildSimpleSpeechText(nullptr), QString());
    }
};

QTEST_MAIN(TestAudioModeBar)
#include "tst_audio_mode_bar.moc"
