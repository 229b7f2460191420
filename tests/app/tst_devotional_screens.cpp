/*
 * Drives the devotional tab and its detail screen on a TestPlatform with a fixed clock and
 * in-memory course files. Shown puts a two-entry lamps file into the assets and builds the
 * platform at a chosen instant. Its open() pushes a DevotionalPage onto a shown NavigationStack
 * and waits until the page has loaded; openDetail() then clicks the today card and returns the
 * screen pushed on top. Tests read texts by object name from either QLabel or ElidedLabel, count
 * file reads to detect reloads, and make the memory preferences fail writes to reach error paths.
 * The Sunday cases cover the note field, its index entry and the profile refresh signal.
 */
#include "app/devotional_detail_screen.h"
#include "app/devotional_page.h"
#include "core/json.h"
#include "services/devotional_note_store.h"
#include "services/devotional_service.h"
#include "services/insight_service.h"
#include "services/user_service.h"
#include "support/course_files.h"
#include "support/flush_posted_events.h"
#include "support/prepare_widget_tests.h"
#include "support/test_platform.h"
#include "support/type_text.h"
#include "ui/elided_label.h"
#include "ui/gradient_card.h"
#include "ui/growing_text_field.h"
#include "ui/navigation_stack.h"
#include "ui/refresh_notifier.h"
#include "ui/snack_bar.h"
#include "widgets/insight_note_tile.h"
#include "widgets/lamp_verse_block.h"
#include "widgets/lamp_verse_list.h"
#include "widgets/styled_text.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// Fixed instants for the clock; this one leads to a lamp entry on the tab.
const QDateTime kMonday(QDate(2026, 3, 2), QTime(9, 0));
// This instant leads to the Sunday entry, the one with a note field.
const QDateTime kSunday(QDate(2026, 3, 1), QTime(9, 0));
// Compared with detail->noteKey() and used to read the note straight from the preferences.
const QString kSundayNoteKey = u"devotional_note_周日 · 去线下见面::周日：去线下，见肢体"_s;

QByteArray lampFile(const Json& lamps) {
    // Puts the array under a lamps member and serialises it as the content DevotionalService reads
    // from kLampsPath.
    return QByteArray::fromStdString(Json{{"lamps", lamps}}.dump());
}

// Two lamps: the first request of a run shows the second.
Json twoLamps(const Json& second) {
    // The first entry is a fixed filler; only the second changes between tests.
    return Json::array(
        {{{"stage", "stage_01"}, {"section", "1.1"}, {"ref", "经文 0"}, {"text", "第0节"}}, second});
}

// The tab as the first page of a navigation stack in a shown window, on a fixed day.
struct Shown {
    // Fake asset source: files holds contents by path, reads counts reads per path, and a path in
    // missing fails to load.
    CourseFiles files;
    // Built after files is filled because the options keep a pointer to files; files is declared
    // first, so it is destroyed after the platform.
    std::unique_ptr<TestPlatform> p;
    std::unique_ptr<NavigationStack> stack;
    // QPointer, so it reads null once the stack has deleted the page.
    QPointer<DevotionalPage> page;

    explicit Shown(QDateTime now = kMonday, const Json& second = {{"stage", "stage_01"},
                                                                  {"section", "1.2"},
                                                                  {"ref", "约翰福音 8:12"},
                                                                  {"text", "我是世界的光。"},
                                                                  {"luodi", "今天走一步。"}}) {
        files.files.insert(DevotionalService::kLampsPath, lampFile(twoLamps(second)));
        p = std::make_unique<TestPlatform>(TestPlatform::Options{.start = now, .assets = &files});
    }
    // The stack goes while the platform still exists; flushing then runs posted events, such as
    // deferred deletions, before p and files are destroyed.
    ~Shown() {
        stack.reset();
        flushPostedEvents();
    }
    DevotionalPage* open() {
        stack = std::make_unique<NavigationStack>();
        stack->resize(420, 860);
        page = new DevotionalPage;
        stack->push(page);
        stack->show();
        // Null if loading does not finish within spinUntil's wait; the tests turn that into a
        // failed QVERIFY.
        if (!TestPlatform::spinUntil([this] { return page->isLoaded(); }))
            return nullptr;
        return page;
    }
    DevotionalDetailScreen* openDetail() {
        // Null when nothing is open or when the page shows the failure card instead of a today
        // card.
        if (!page || !page->todayCard())
            return nullptr;
        QTest::mouseClick(page->todayCard(), Qt::LeftButton);
        // Processes the events the click queued before the stack's top is read.
        QCoreApplication::processEvents();
        // qobject_cast gives null if anything other than a detail screen is on top.
        return qobject_cast<DevotionalDetailScreen*>(stack->top());
    }
    QString text(QWidget* root, const char* name) const {
        if (auto* l = root->findChild<QLabel*>(QLatin1String(name)))
            return l->text();
        if (auto* e = root->findChild<ElidedLabel*>(QLatin1String(name)))
            return e->text();
        // A marker that matches no expected text, so a missing widget fails the comparison without
        // a crash.
        return u"<none>"_s;
    }
    void closeTop() {
        // popNow removes the top at once; the flush then delivers the events the removal posted.
        stack->popNow();
        flushPostedEvents();
    }
};

} // namespace

class TestDevotionalScreens : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }
    void cleanup() { flushPostedEvents(); }

    void tabShowsTodayAndOpensTheDetail() {
        Shown s;
        DevotionalPage* page = s.open();
        QVERIFY(page);
        QCOMPARE(s.text(page, "devotionalHeading"), u"今日亮光"_s);
        QCOMPARE(s.text(page, "devotionalTitle"), u"约翰福音 8:12"_s);
        QCOMPARE(s.text(page, "devotionalVerse"), u"我是世界的光。"_s);
        QCOMPARE(s.text(page, "devotionalSource"), page->entry()->sourceLabel);
        // Only the prefix and the section suffix are fixed; the middle of the label is not
        // checked.
        QVERIFY(page->entry()->sourceLabel.startsWith(u"第1程 · "_s));
        QVERIFY(page->entry()->sourceLabel.endsWith(u" · 1.2"_s));
        QVERIFY(s.text(page, "devotionalNoteText").contains(u"「路上的灯」"_s));
        QVERIFY(s.text(page, "devotionalNoteText")
                    .endsWith(u"；周日不要仅仅在线上读经文，更要去线下与人面对面，读人，也被人读。"_s));
        DevotionalDetailScreen* detail = s.openDetail();
        QVERIFY(detail);
        // The detail holds an entry equal to the one the tab loaded.
        QCOMPARE(detail->entry(), *page->entry());
        // A lamp entry offers no note field.
        QVERIFY(!detail->offersNote());
        QVERIFY(!detail->noteField());
        // The lamp through the reader's block, numbered 1 under its stage and section.
        QVERIFY(detail->lampList());
        QCOMPARE(detail->lampList()->blocks().size(), 1);
        const LampVerseBlock* block = detail->lampList()->blocks().first();
        QCOMPARE(block->stageId(), u"stage_01"_s);
        QCOMPARE(block->sectionId(), u"1.2"_s);
        QCOMPARE(block->index(), 1);
        QCOMPARE(s.text(detail, "devotionalSectionTitle"), u"这处经文的三个层面"_s);
        QCOMPARE(s.text(detail, "devotionalVerseText"), u"“我是世界的光。”"_s);
        QCOMPARE(s.text(detail, "devotionalRef"), u"约翰福音 8:12"_s);
        // Coming back does not reload the tab.
        const int reads = s.files.reads.value(DevotionalService::kLampsPath);
        s.closeTop();
        QCOMPARE(s.stack->top(), page);
        QVERIFY(page->isLoaded());
        QCOMPARE(s.files.reads.value(DevotionalService::kLampsPath), reads);
    }

    // The lamp's block takes the lamp's number in its section, so its note tile is the reader's tile for
    // that verse, not the one of the section's first verse.
    void lampBlockTakesItsNumberInTheSection_data() {
        QTest::addColumn<QString>("blockIndex"); // JSON, empty for none
        QTest::addColumn<int>("number");
        QTest::newRow("second lamp of its section") << u"2"_s << 2;
        // Absent or null falls back to number 1.
        QTest::newRow("absent") << QString() << 1;
        QTest::newRow("null") << u"null"_s << 1;
    }
    void lampBlockTakesItsNumberInTheSection() {
        QFETCH(QString, blockIndex);
        QFETCH(int, number);
        Json lamp = {{"stage", "stage_01"}, {"section", "1.1"}, {"ref", "希伯来书 11:8"}, {"text", "因着信"}};
        // Parsed as JSON, so the null row stores a JSON null rather than a string.
        if (!blockIndex.isEmpty())
            lamp["blockIndex"] = Json::parse(blockIndex.toStdString());
        Shown s(kMonday, lamp);
        QVERIFY(s.open());
        DevotionalDetailScreen* detail = s.openDetail();
        QVERIFY(detail && detail->lampList());
        QCOMPARE(detail->lampList()->blocks().size(), 1);
        LampVerseBlock* block = detail->lampList()->blocks().first();
        QCOMPARE(block->index(), number);
        QVERIFY(block->noteTile());
        // The tile's key is built from the lamp's number, so it belongs to that verse and not to
        // the section's first one.
        QCOMPARE(block->noteTile()->key(),
                 InsightService::key(u"stage_01"_s, u"1.1"_s, number, InsightKind::lamp));
    }

    void longVerseIsCutOnTheCard_data() {
        QTest::addColumn<QString>("verse");
        QTest::addColumn<QString>("shown");
        // Eighty characters is the longest verse the card shows whole.
        const QString v80(80, u'光');
        QTest::newRow("80 whole") << v80 << v80;
        // One more character cuts the verse back to 80 and appends an ellipsis.
        QTest::newRow("81 cut") << v80 + u'明' << v80 + u"…"_s;
        // Markup is kept as literal text.
        QTest::newRow("tags stay text") << u"<b>光</b>"_s << u"<b>光</b>"_s;
    }
    void longVerseIsCutOnTheCard() {
        QFETCH(QString, verse);
        QFETCH(QString, shown);
        Shown s(kMonday, {{"stage", "stage_01"}, {"section", "1.2"}, {"ref", "R"}, {"text", toStd(verse)}});
        DevotionalPage* page = s.open();
        QVERIFY(page);
        QCOMPARE(s.text(page, "devotionalVerse"), shown);
        // Plain text format keeps a reference from being read as rich text.
        QCOMPARE(page->findChild<QLabel*>(u"devotionalTitle"_s)->textFormat(), Qt::PlainText);
    }

    void failedLoadShowsTheFailureCard() {
        Shown s;
        // A missing lamps file makes the load fail; the debug line it logs is declared as
        // expected.
        s.files.missing.insert(DevotionalService::kLampsPath);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^daily verse failed"_s));
        DevotionalPage* page = s.open();
        QVERIFY(page);
        // No today card after a failure, but the note card still appears.
        QVERIFY(!page->todayCard());
        QCOMPARE(s.text(page, "devotionalLoadFailedText"), u"今日亮光加载失败"_s);
        QVERIFY(page->findChild<GradientCard*>(u"devotionalNoteCard"_s));
    }

    // An empty lamp index: the entry's own reference, verse and note.
    void fallbackEntryShowsItsOwnTexts() {
        Shown s;
        s.files.files.insert(DevotionalService::kLampsPath, R"({"lamps":[]})");
        DevotionalPage* page = s.open();
        QVERIFY(page);
        QCOMPARE(s.text(page, "devotionalTitle"), u"今日亮光"_s);
        QCOMPARE(s.text(page, "devotionalVerse"), u"耶和华是我的牧者，我必不至缺乏。"_s);
        DevotionalDetailScreen* detail = s.openDetail();
        QVERIFY(detail);
        QCOMPARE(s.text(detail, "devotionalRef"), u"诗篇 23:1"_s);
        auto* note = detail->findChild<StyledText*>(u"devotionalReminder"_s);
        QVERIFY(note);
        QVERIFY(note->text().contains(u"亮光经文暂未加载"_s));
        // No lamps, so no lamp list.
        QVERIFY(!detail->lampList());
    }

    void introOnlyLampShowsItsIntro() {
        // An entry with an intro and no text: the detail shows the intro and no lamp list.
        Shown s(kMonday, {{"stage", "stage_01"}, {"section", "1.2"}, {"intro", "1.2 一段引言"}});
        QVERIFY(s.open());
        DevotionalDetailScreen* detail = s.openDetail();
        QVERIFY(detail);
        QVERIFY(!detail->lampList());
        auto* intro = detail->findChild<StyledText*>(u"devotionalLampIntro"_s);
        QVERIFY(intro);
        QVERIFY(intro->text().contains(u"1.2 一段引言"_s));
    }

    void sundayNoteIsStoredAsTyped() {
        Shown s(kSunday);
        DevotionalPage* page = s.open();
        QVERIFY(page);
        QCOMPARE(s.text(page, "devotionalHeading"), u"今日 · 周日"_s);
        QCOMPARE(s.text(page, "devotionalTitle"), u"周日：去线下，见肢体"_s);
        DevotionalDetailScreen* detail = s.openDetail();
        QVERIFY(detail);
        QCOMPARE(detail->noteKey(), kSundayNoteKey);
        QCOMPARE(s.text(detail, "devotionalSectionTitle"), u"周日提醒"_s);
        QCOMPARE(s.text(detail, "devotionalVerseHeading"), u"今日经文"_s);
        GrowingTextField* field = detail->noteField();
        QVERIFY(field);
        QCOMPARE(field->hint(), u"记录你的感动..."_s);

        // Spies on the shared profile refresh, which bumps when the note appears and again when it
        // goes, not on each keystroke.
        QSignalSpy bumps(&profileRefresh(), &RefreshNotifier::changed);
        field->setFocus();
        typeText(field, u"见"_s);
        // Each change is stored as soon as it is typed.
        QCOMPARE(s.p->prefs().getString(kSundayNoteKey), u"见"_s);
        QCOMPARE(bumps.count(), 1);
        typeText(field, u"面 "_s);
        QCOMPARE(s.p->prefs().getString(kSundayNoteKey), u"见面 "_s);
        // Still one: changing a note that already exists does not bump again.
        QCOMPARE(bumps.count(), 1);
        // The index is a JSON object keyed by note key.
        const auto index = parseJsonObject(s.p->prefs().getString(DevotionalNoteStore::indexKey())->toUtf8());
        QVERIFY(index && index->contains(toStd(kSundayNoteKey)));
        // Emptying removes the note and keeps its index entry.
        for (int k = 0; k < 3; ++k)
            QTest::keyClick(field, Qt::Key_Backspace);
        QVERIFY(!s.p->prefs().contains(kSundayNoteKey));
        QCOMPARE(bumps.count(), 2);
        QVERIFY(s.p->prefs().getString(DevotionalNoteStore::indexKey())->contains(kSundayNoteKey));

        // Written again, left, and found again next Sunday under another entry.
        typeText(field, u"下周再见"_s);
        s.closeTop();
        // The page is rebuilt after the clock moves a week, so the text comes back from the
        // preferences rather than from the old widget.
        s.p->clock.setNow(kSunday.addDays(7));
        QVERIFY(s.open());
        detail = s.openDetail();
        QVERIFY(detail);
        QCOMPARE(detail->noteField()->text(), u"下周再见"_s);
    }

    // A Sunday note the store refuses: a short message, the text stays in the field; an opening without
    // a change leaves the note's time alone.
    void sundayNoteRefusedOrUnchanged() {
        Shown s(kSunday);
        s.p->prefs().setString(kSundayNoteKey, u"上周"_s);
        // The index time is set beforehand so the test can see whether an opening rewrites it.
        s.p->prefs().setString(DevotionalNoteStore::indexKey(),
                               u"{\""_s + kSundayNoteKey + u"\":\"2026-02-22T08:00:00.000\"}"_s);
        QVERIFY(s.open());
        DevotionalDetailScreen* detail = s.openDetail();
        QVERIFY(detail);
        s.closeTop();
        // Opening and closing without typing leaves the index text exactly as it was.
        QCOMPARE(s.p->prefs().getString(DevotionalNoteStore::indexKey()),
                 u"{\""_s + kSundayNoteKey + u"\":\"2026-02-22T08:00:00.000\"}"_s);

        detail = s.openDetail();
        QVERIFY(detail);
        // From here on, every write to the memory preferences fails.
        s.p->memoryPrefs()->failWrites = true;
        detail->noteField()->setFocus();
        // Ctrl+End moves the cursor after the stored text, so the typed mark is appended.
        QTest::keyClick(detail->noteField(), Qt::Key_End, Qt::ControlModifier);
        typeText(detail->noteField(), u"！"_s);
        QVERIFY(SnackBar::current(detail));
        QCOMPARE(SnackBar::current(detail)->text(), u"保存失败，文字仍留在输入框里"_s);
        QCOMPARE(detail->noteField()->text(), u"上周！"_s);
        // The field keeps the edit while the stored value stays the old one.
        QCOMPARE(s.p->prefs().getString(kSundayNoteKey), u"上周"_s);
        s.p->memoryPrefs()->failWrites = false;
    }

    void completingCountsEachOpening() {
        Shown s;
        QVERIFY(s.open());
        // Each round opens the detail again; every completion adds one day, so the counter equals
        // the round number.
        for (int opening = 1; opening <= 2; ++opening) {
            DevotionalDetailScreen* detail = s.openDetail();
            QVERIFY(detail);
            QPushButton* button = detail->completeButton();
            QCOMPARE(button->text(), u"完成今日亮光"_s);
            QSignalSpy done(detail, &DevotionalDetailScreen::completionFinished);
            QTest::mouseClick(button, Qt::LeftButton);
            // completionFinished comes once the count has finished.
            QVERIFY(TestPlatform::spinUntil([&] { return done.count() == 1; }));
            QVERIFY(detail->isCompleted());
            QCOMPARE(button->text(), u"今日已完成 ✓"_s);
            QVERIFY(!button->isEnabled());
            QCOMPARE(s.p->prefs().getInt(UserService::devotionalDaysKey()), opening);
            s.closeTop();
        }
    }

    void failedCountKeepsTheButton() {
        Shown s(kSunday);
        QVERIFY(s.open());
        DevotionalDetailScreen* detail = s.openDetail();
        QVERIFY(detail);
        // With writes failing, the count fails: the button stays usable with its first text and a
        // snack bar appears.
        s.p->memoryPrefs()->failWrites = true;
        QSignalSpy done(detail, &DevotionalDetailScreen::completionFinished);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^devotional day not counted"_s));
        QTest::mouseClick(detail->completeButton(), Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return done.count() == 1; }));
        // The signal's first argument reports success.
        QCOMPARE(done.first().first().toBool(), false);
        QVERIFY(!detail->isCompleted());
        QVERIFY(detail->completeButton()->isEnabled());
        QCOMPARE(detail->completeButton()->text(), u"完成今日亮光"_s);
        QVERIFY(SnackBar::current(detail));
        s.p->memoryPrefs()->failWrites = false;
    }
};

QTEST_MAIN(TestDevotionalScreens)
#include "tst_devotional_screens.moc"
