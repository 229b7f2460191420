/*
 * Tests the text-to-speech bar and its settings sheet. The bar is checked through its static text
 * helpers and through the widgets that setStatus updates, and the sheet is opened over a
 * WidgetWindow whose fake speech engine is configured through w.p.speech.setUp. That setUp must be
 * assigned before the sheet is shown, because opening the sheet already queries the engine. Each
 * show or close is followed by settleEvents so queued work finishes before the assertions.
 * TtsService::instance() is shared by every test, and cleanup flushes leftover posted events
 * between them.
 */
#include "services/tts_service.h"
#include "support/flush_posted_events.h"
#include "support/widget_window.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/elided_label.h"
#include "ui/line_height_label.h"
#include "widgets/tts_bar.h"
#include "widgets/tts_settings_sheet.h"

#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <cmath>

// Registers the struct with the meta-type system so QTest::addColumn<TtsStatus> and QFETCH can
// carry it through data rows.
Q_DECLARE_METATYPE(lumavo::TtsStatus)

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// index and total feed the counter, while block and blocks feed the screen text, where block is
// zero-based. For example, reading(2, 5, 1, 3) yields the counter "2 / 5" and the text "第 2 / 3
// 屏".
TtsStatus reading(int index, int total, int block, int blocks, bool paused = false) {
    TtsStatus s;
    s.owner = u"s#1"_s;
    s.index = index;
    s.total = total;
    s.block = block;
    s.blocks = blocks;
    s.paused = paused;
    return s;
}

// Tries LineHeightLabel first and then a plain QLabel. If neither exists it returns "(none)", so a
// missing label fails a comparison with a readable value instead of crashing.
QString labelText(QWidget* root, const QString& name) {
    if (auto* l = root->findChild<LineHeightLabel*>(name))
        return l->text();
    auto* l = root->findChild<QLabel*>(name);
    return l ? l->text() : u"(none)"_s;
}

// The sheet open over a window; the engine has two Chinese voices and a Greek one.
class SheetFixture {
public:
    // The engine setup is assigned before the window and sheet are shown, so the sheet's first
    // query already sees these languages and voices.
    SheetFixture() : w(QSize(420, 760)) {
        w.p.speech.setUp = [](FakeSpeechEngine& e) {
            e.langs = {u"zh-CN"_s, u"el"_s};
            e.voiceList = {{u"婷婷"_s, u"zh-CN"_s, {}}, {u"云飞"_s, u"zh-CN"_s, {}}};
        };
        w.window->show();
        detach(TtsSettingsSheet::show(w.window.get()), "sheet");
        // Lets the sheet's opening and its first engine answer run before the sheet is looked up
        // and the tests inspect it.
        settleEvents();
        sheet = w.window->findChild<TtsSettingsSheet*>();
    }
    // The QPointer is null if the sheet was already destroyed, so close runs only on a live sheet;
    // settling afterwards lets the close finish before the window goes away.
    ~SheetFixture() {
        if (sheet)
            BottomSheet::close(sheet, -1);
        settleEvents();
    }
    WidgetWindow w;
    QPointer<TtsSettingsSheet> sheet;
};

} // namespace

class TestTtsBar : public QObject {
    Q_OBJECT
private slots:
    // Delivers events left queued by the test just run, so deferred work from one test cannot land
    // in the next.
    void cleanup() { flushPostedEvents(); }

    void texts_data() {
        QTest::addColumn<TtsStatus>("status");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("counter");
        // The rows cover each branch. A single block drops the screen numbers, a paused status
        // switches both the text and the button label, a total of 1 gives an empty counter that
        // hides the counter label, and an index equal to the total still shows the last block,
        // here 2 of 3 shown as "3 / 3".
        QTest::newRow("second of three blocks")
            << reading(2, 5, 1, 3) << u"正在朗读：第 2 / 3 屏"_s << u"2 / 5"_s;
        QTest::newRow("one block") << reading(0, 5, 0, 1) << u"正在朗读这一里…"_s << u"0 / 5"_s;
        QTest::newRow("paused") << reading(1, 5, 1, 3, true) << u"朗读已暂停，可以从这里接着听"_s
                                << u"1 / 5"_s;
        QTest::newRow("one piece") << reading(0, 1, 0, 1) << u"正在朗读这一里…"_s << QString();
        QTest::newRow("finished") << reading(5, 5, 2, 3) << u"正在朗读：第 3 / 3 屏"_s << u"5 / 5"_s;
    }
    void texts() {
        QFETCH(TtsStatus, status);
        QFETCH(QString, text);
        QFETCH(QString, counter);
        QCOMPARE(TtsBar::statusText(status), text);
        QCOMPARE(TtsBar::counterText(status), counter);
        TtsBar bar;
        bar.setStatus(status);
        QCOMPARE(bar.findChild<ElidedLabel*>(u"ttsBarText"_s)->text(), text);
        // isVisibleTo(&bar) is used because the bar itself is never shown, so isVisible would be
        // false for every child.
        QCOMPARE(bar.findChild<QLabel*>(u"ttsBarCounter"_s)->isVisibleTo(&bar), !counter.isEmpty());
        QCOMPARE(bar.findChild<QPushButton*>(u"ttsBarPauseResume"_s)->text(),
                 status.paused ? u"继续"_s : u"暂停"_s);
    }

    // A reading the engine has not begun to speak is getting ready: nothing to count or pause yet.
    void aReadingNotYetHeardIsGettingReady() {
        TtsBar bar;
        // Block 2 of 8 while waiting shows the getting-ready text with no counter and a disabled
        // pause button; once waiting clears, the same status reads "第 3 / 8 屏".
        TtsStatus s = reading(0, 16, 2, 8);
        s.waiting = true;
        bar.setStatus(s);
        QCOMPARE(bar.findChild<ElidedLabel*>(u"ttsBarText"_s)->text(), u"准备朗读…"_s);
        QVERIFY(!bar.findChild<QLabel*>(u"ttsBarCounter"_s)->isVisibleTo(&bar));
        QVERIFY(!bar.findChild<QPushButton*>(u"ttsBarPauseResume"_s)->isEnabled());
        s.waiting = false;
        bar.setStatus(s);
        QCOMPARE(bar.findChild<ElidedLabel*>(u"ttsBarText"_s)->text(), u"正在朗读：第 3 / 8 屏"_s);
        QVERIFY(bar.findChild<QPushButton*>(u"ttsBarPauseResume"_s)->isEnabled());
    }

    void buttonsSignal() {
        TtsBar bar;
        bar.setStatus(reading(0, 2, 0, 1));
        QSignalSpy pause(&bar, &TtsBar::pauseResumeClicked);
        QSignalSpy stop(&bar, &TtsBar::stopClicked);
        // One click on each button must emit exactly its own signal once; neither button triggers
        // the other's signal.
        QTest::mouseClick(bar.findChild<QPushButton*>(u"ttsBarPauseResume"_s), Qt::LeftButton);
        QTest::mouseClick(bar.findChild<QPushButton*>(u"ttsBarStop"_s), Qt::LeftButton);
        QCOMPARE(pause.size(), 1);
        QCOMPARE(stop.size(), 1);
        QCOMPARE(bar.findChild<QToolButton*>(u"ttsBarSettings"_s)->toolTip(), u"语速与音色"_s);
    }

    void openingTheSheetEndsTheReadingAndRefreshes() {
        WidgetWindow w(QSize(420, 760));
        w.window->show();
        // A reading owned by "s#1" is started first so the test can show that opening the sheet
        // ends it.
        const auto started = TtsService::instance().start(u"s#1"_s, u"甲。"_s);
        settleEvents();
        QCOMPARE(TtsService::instance().status().owner, u"s#1"_s);
        // holdOpen keeps the engine from finishing its opening, which holds the sheet in its busy
        // refresh state until releaseOpen is called.
        w.p.speech.setUp = [](FakeSpeechEngine& e) { e.holdOpen = true; };
        detach(TtsSettingsSheet::show(w.window.get()), "sheet");
        settleEvents();
        auto* sheet = w.window->findChild<TtsSettingsSheet*>();
        QVERIFY(sheet);
        QVERIFY(sheet->isBusy());
        QCOMPARE(sheet->findChild<QPushButton*>(u"ttsRefresh"_s)->text(), u"刷新中…"_s);
        QVERIFY(!sheet->findChild<QPushButton*>(u"ttsRefresh"_s)->isEnabled());
        // Opening the sheet stops the running reading, so the status has no owner while the
        // refresh is still pending.
        QCOMPARE(TtsService::instance().status().owner, std::nullopt);
        // Letting the engine finish its opening ends the busy state and restores the refresh
        // button's label.
        w.p.speech.current()->releaseOpen();
        settleEvents();
        QVERIFY(!sheet->isBusy());
        QCOMPARE(sheet->findChild<QPushButton*>(u"ttsRefresh"_s)->text(), u"刷新语音"_s);
        BottomSheet::close(sheet, -1);
        settleEvents();
    }

    void rateFollowsTheSliderWhenLetGo() {
        SheetFixture f;
        QVERIFY(f.sheet);
        settleEvents();
        auto* slider = f.sheet->findChild<QSlider*>(u"ttsRateSlider"_s);
        QCOMPARE(labelText(f.sheet, u"ttsRateLabel"_s), u"慢  0.38"_s);
        // While the slider is held, only the label follows the value; the service keeps 0.38 until
        // release, and then both the rate and the saved "tts_rate" preference take 0.50.
        slider->setSliderDown(true);
        slider->setValue(11); // 0.50
        QCOMPARE(labelText(f.sheet, u"ttsRateLabel"_s), u"正常  0.50"_s);
        QCOMPARE(TtsService::instance().rate(), 0.38);
        slider->setSliderDown(false);
        QCOMPARE(TtsService::instance().rate(), 0.50);
        QCOMPARE(f.w.p.prefs().getDouble(u"tts_rate"_s), 0.50);
    }

    void voiceChips() {
        SheetFixture f;
        settleEvents();
        // The system-default chip comes first, followed by one chip per engine voice in the
        // engine's order, labelled with a voice prefix and the voice name.
        const QList<Chip*> chips = f.sheet->voiceChips();
        QCOMPARE(chips.size(), 3);
        QVERIFY(!f.sheet->findChild<QLabel*>(u"ttsNoVoices"_s)->isVisibleTo(f.sheet));
        QCOMPARE(chips[0]->text(), u"系统默认"_s);
        QCOMPARE(chips[1]->text(), u"女声 · 婷婷"_s);
        QCOMPARE(chips[2]->text(), u"男声 · 云飞"_s);
        QVERIFY(chips[0]->isChecked());
        QTest::mouseClick(chips[2], Qt::LeftButton);
        QVERIFY(chips[2]->isChecked() && !chips[0]->isChecked() && !chips[1]->isChecked());
        QCOMPARE(TtsService::instance().voiceName(), u"云飞"_s);
        QTest::mouseClick(chips[2], Qt::LeftButton); // again: back to the default
        QVERIFY(chips[0]->isChecked() && !chips[2]->isChecked());
        QCOMPARE(TtsService::instance().voiceName(), QString());
        QCOMPARE(f.w.p.speech.current()->voiceLog.last(), QString());
    }

    void foreignRows() {
        SheetFixture f;
        settleEvents();
        // Hebrew is absent from the engine's language list, so its row reads as not installed with
        // an install hint. Greek is listed and shows its code "el". The Latin row is expected to
        // read as installed without a code.
        QCOMPARE(labelText(f.sheet, u"ttsForeignText_he"_s), u"希伯来文：未安装"_s);
        QVERIFY(labelText(f.sheet, u"ttsForeignHint_he"_s)
                    .startsWith(u"在手机「文字转语音」里安装【希伯来】语音"_s));
        QCOMPARE(labelText(f.sheet, u"ttsForeignText_el"_s),
                 u"希腊文：已安装（el），字源原文会用原文语言朗读"_s);
        QCOMPARE(labelText(f.sheet, u"ttsForeignText_la"_s), u"拉丁文：已安装，字源原文会用原文语言朗读"_s);
    }

    // The notes with a line height of their own get it: one line is that multiple of the font's size.
    void notesKeepTheirLineHeight_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qreal>("multiple");
        QTest::newRow("voice cloning note") << u"ttsCloneNote"_s << 1.5;
        QTest::newRow("missing voice hint") << u"ttsForeignHint_he"_s << 1.4;
    }
    // Worked example: a multiple of 1.5 at 11 px gives 16.5 px per line, so one paragraph at an
    // unconstrained width is ceil(16.5) = 17 px. At width 60 the text must wrap into more than
    // paragraphs + 1 lines, and the height must still be ceil of a whole number of lines times
    // 16.5.
    void notesKeepTheirLineHeight() {
        QFETCH(QString, name);
        QFETCH(qreal, multiple);
        SheetFixture f;
        auto* note = f.sheet->findChild<LineHeightLabel*>(name);
        QVERIFY(note);
        QCOMPARE(QFontInfo(note->font()).pixelSize(), 11);
        // Wide enough for each paragraph on one line; then wrapped narrow: whole numbers of such lines.
        const qreal perLine = multiple * 11;
        const qsizetype paragraphs = note->text().count(u'\n') + 1;
        QCOMPARE(note->heightForWidth(100000), int(std::ceil(paragraphs * perLine)));
        const int height = note->heightForWidth(60);
        const int lines = int(std::round(height / perLine));
        QVERIFY(lines > paragraphs + 1);
        QCOMPARE(height, int(std::ceil(lines * perLine)));
        QVERIFY(std::abs(note->textColor().alphaF() - 0.38) < 0.01); // white at 38 %
    }

    // Lists the engine never gave (it did not answer the refresh) say so, instead of "none" and "未安装".
    void listsOfAnEngineThatDidNotAnswer() {
        WidgetWindow w(QSize(420, 760));
        w.p.speech.setUp = [](FakeSpeechEngine& e) { e.holdOpen = true; };
        w.window->show();
        detach(TtsSettingsSheet::show(w.window.get()), "sheet");
        settleEvents();
        auto* sheet = w.window->findChild<TtsSettingsSheet*>();
        QVERIFY(sheet->isBusy());
        // With the engine held open, advancing the fake clock by the open limit makes the sheet
        // give up waiting and show the no-answer texts instead of empty lists.
        w.p.clock.advance(TtsService::kOpenLimitMs);
        settleEvents();
        QVERIFY(!sheet->isBusy());
        QCOMPARE(labelText(sheet, u"ttsNoVoices"_s), u"没能读到音色列表：朗读引擎没有响应，请稍后再试"_s);
        QVERIFY(sheet->findChild<QLabel*>(u"ttsNoVoices"_s)->isVisibleTo(sheet));
        QCOMPARE(labelText(sheet, u"ttsForeignText_he"_s), u"希伯来文：没能查到"_s);
        QCOMPARE(labelText(sheet, u"ttsForeignText_el"_s), u"希腊文：没能查到"_s);
        QCOMPARE(labelText(sheet, u"ttsForeignHint_el"_s),
                 u"语音引擎没有给出语音列表，可点「刷新语音」再查一次"_s);

        // It answers again: the refresh shows what it has.
        w.p.speech.setUp = [](FakeSpeechEngine& e) { e.voiceList = {{u"婷婷"_s, u"zh-CN"_s, {}}}; };
        QTest::mouseClick(sheet->findChild<QPushButton*>(u"ttsRefresh"_s), Qt::LeftButton);
        settleEvents();
        // The refreshed engine lists one voice, so there are two chips counting the default;
        // Hebrew returns to "未安装" because the engine answered this time.
        QCOMPARE(sheet->voiceChips().size(), 2);
        QCOMPARE(labelText(sheet, u"ttsForeignText_he"_s), u"希伯来文：未安装"_s);
        BottomSheet::close(sheet, -1);
        settleEvents();
    }

    void noVoicesListed() {
        WidgetWindow w(QSize(420, 760));
        w.window->show();
        // No setUp is assigned, so the engine lists no voices. The notice is shown and the voices
        // container is hidden.
        detach(TtsSettingsSheet::show(w.window.get()), "sheet");
        settleEvents();
        auto* sheet = w.window->findChild<TtsSettingsSheet*>();
        QCOMPARE(labelText(sheet, u"ttsNoVoices"_s), u"这台设备没有列出可选音色，继续使用系统默认。"_s);
        QVERIFY(sheet->findChild<QLabel*>(u"ttsNoVoices"_s)->isVisibleTo(sheet));
        QVERIFY(!sheet->findChild<QWidget*>(u"ttsVoices"_s)->isVisibleTo(sheet));
        BottomSheet::close(sheet, -1);
        settleEvents();
    }
};

// QTEST_MAIN supplies main for this test class, and the .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestTtsBar)
#include "tst_tts_bar.moc"
