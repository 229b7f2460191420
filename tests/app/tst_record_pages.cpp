/*
 * Tests the personal-record pages (prayer list, notes list, note and prayer sheets, insight
 * version view and the record hubs) by driving real widgets with synthetic clicks, key presses and
 * typing. Each test builds its own Pages window, seeds the preferences store with raw keys and
 * JSON, opens a page on the navigation stack and then checks shown rows, stored JSON, snack-bar
 * text and the global profile refresh counter. Write failures are switched on and off through the
 * in-memory store's failWrites flag, and the fake clock's start time is what the "now" timestamps
 * in the assertions read back.
 */
#include "app/devotional_note_sheet.h"
#include "app/insight_versions_screen.h"
#include "app/my_notes_screen.h"
#include "app/prayer_draft_sheet.h"
#include "app/prayer_screen.h"
#include "app/record_page_builders.h"
#include "core/json.h"
#include "screens/action_plan_hub_screen.h"
#include "screens/insight_hub_screen.h"
#include "screens/my_records_screen.h"
#include "screens/privacy_note_screen.h"
#include "screens/read_only_record_list.h"
#include "screens/record_hub_page.h"
#include "screens/reflection_hub_screen.h"
#include "support/flush_posted_events.h"
#include "support/prepare_widget_tests.h"
#include "support/type_text.h"
#include "support/widget_window.h"
#include "ui/alert_dialog.h"
#include "ui/app_bar.h"
#include "ui/bottom_sheet.h"
#include "ui/growing_text_field.h"
#include "ui/navigation_stack.h"
#include "ui/placeholder_page.h"
#include "ui/refresh_notifier.h"
#include "ui/snack_bar.h"
#include "widgets/record_list_view.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <qfloat16.h>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;
using Kind = RecordRow::Kind;

namespace {

// A note key made of the devotional_note_ prefix, a source, "::" and a title; the notes test reads
// the part before "::" back as the entry's source and the part after it as its title.
const QString kSundayNote = u"devotional_note_周日 · 去线下见面::周日：去线下，见肢体"_s;

// A window with a navigation stack over a first page.
struct Pages {
    // w.p is the test platform behind the window: prefs(), memoryPrefs(), clock, clipboard and
    // snack() used by the tests all come through it.
    WidgetWindow w{QSize(440, 860)};
    // Owned by the window once the layout below adds it, so it is not deleted here.
    NavigationStack* stack = new NavigationStack;
    Pages() {
        w.layout->setContentsMargins(0, 0, 0, 0);
        w.layout->addWidget(stack);
        // A base page under everything the tests open, so pop() always lands back on a page and
        // top() is never empty after it.
        stack->push(new Page(u"我的"_s));
        w.window->show();
        settleEvents();
    }
    // The store every page in this window reads and writes; tests seed it before opening a page,
    // because most pages read it only when they load.
    PreferencesStore& prefs() { return w.p.prefs(); }
    // Pushes and settles before returning, so the page has loaded or started loading by the time
    // the caller asserts on it; the typed return lets a test write `auto* page = p.open(new X)`.
    template <typename P> P* open(P* page) {
        stack->push(page);
        settleEvents();
        return page;
    }
    // Null when the top page is not a P, so the same call both finds a page and checks which page
    // is on top.
    template <typename P> P* top() const { return qobject_cast<P*>(stack->top()); }
    // Null when no dialog is open, which the tests use to check that a dialog has closed.
    AlertDialog* dialog() const { return w.window->findChild<AlertDialog*>(); }
    template <typename S> S* sheet() const { return w.window->findChild<S*>(); }
    // Waits for a dialog, then clicks its button at that index; in the prayer delete dialog 0
    // keeps the prayer and 1 deletes it, in the unsaved-note dialog 0 discards and 1 keeps
    // editing.
    void answer(int action) {
        QTRY_VERIFY(dialog());
        QTest::mouseClick(dialog()->actionButton(action), Qt::LeftButton);
        settleEvents();
    }
    void pop() {
        // popNow followed by flushing posted events lets the work the pop leaves in the queue run
        // before the next assertion, so a reload of the page under it can be seen.
        stack->popNow();
        flushPostedEvents();
        settleEvents();
    }
};

// Clicks a row's button by index at the position the list reports, in viewport coordinates; a bad
// row fails the check and returns from this helper before any click.
void clickButton(RecordListView* list, int row, int button) {
    QVERIFY(row >= 0 && row < list->shownCount());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonCenter(row, button));
    settleEvents();
}

// Sends the click straight to the list's viewport, so a widget lying over the row would not stop
// it; clickThroughWindow covers that case.
void clickRow(RecordListView* list, int row) {
    QVERIFY(row >= 0 && row < list->shownCount());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->rowCenter(row));
    settleEvents();
}

// A click as the window system delivers it: to whatever widget lies on top at that point.
void clickThroughWindow(RecordListView* list, int row) {
    QVERIFY(row >= 0 && row < list->shownCount());
    // Maps the row centre into window coordinates, because the window handle takes points relative
    // to the top-level window.
    const QPoint at = list->viewport()->mapTo(list->window(), list->rowCenter(row));
    // A move first, so hover and cursor state exist before the press, as with a real pointer.
    QTest::mouseMove(list->window()->windowHandle(), at);
    QTest::mouseClick(list->window()->windowHandle(), Qt::LeftButton, {}, at);
    settleEvents();
}

// The first column, past a field's border, where its text is drawn.
int inkLeft(QWidget* field) {
    // Grabs the field as rendered and takes the colour at x 4 on the middle row as the background
    // to compare against.
    const QImage img = field->grab().toImage();
    const int mid = img.height() / 2;
    const QColor ground = img.pixelColor(4, mid);
    // Scans column by column from x 4, only in the middle half of the rows; a lightness difference
    // above 60 counts as ink. For a 40 px tall field rows 10 to 29 are read, and -1 means no ink
    // was found.
    for (int x = 4; x < img.width(); ++x)
        for (int y = img.height() / 4; y < img.height() * 3 / 4; ++y) {
            const QColor c = img.pixelColor(x, y);
            if (qAbs(c.lightness() - ground.lightness()) > 60)
                return x;
        }
    return -1;
}

QStringList shownTitles(RecordListView* list) {
    QStringList out;
    for (const RecordRow& r : list->shownRows())
        out << r.title;
    return out;
}

// Reads the stored prayer list straight from the raw preference, not from the page; a missing key
// or a value that is not an array gives an empty list, and each array element adds one title,
// empty when it has none.
QStringList storedTitles(PreferencesStore& prefs) {
    QStringList out;
    const auto list = parseJson(prefs.getString(u"my_prayers_v1"_s).value_or(QString()).toUtf8());
    if (list && list->is_array())
        for (const Json& item : *list)
            out << jsonString(item, "title").value_or(QString());
    return out;
}

// Opens the add sheet of the prayer page and types a title and a detail.
PrayerDraftSheet* openAddSheet(Pages& p, PrayerScreen* page, const QString& title, const QString& detail) {
    // Returns null if no sheet appears after the + click, so callers check the result before using
    // it.
    QTest::mouseClick(page->addButton(), Qt::LeftButton);
    settleEvents();
    auto* sheet = p.sheet<PrayerDraftSheet>();
    if (!sheet)
        return nullptr;
    // Each field gets focus before its text is typed, the way a user would move between them.
    sheet->titleField()->setFocus();
    typeText(sheet->titleField(), title);
    sheet->detailField()->setFocus();
    typeText(sheet->detailField(), detail);
    return sheet;
}

void dismiss(QWidget* sheetContent) {
    // Result -1 closes the sheet without choosing an action, the same path as swiping it away.
    BottomSheet::close(sheetContent, -1);
    flushPostedEvents();
    settleEvents();
}

// Builds the stored JSON array of insight versions with ids v0, v1 and so on; times must have at
// least as many items as texts. For {"早","晚"} it gives two objects with ids v0 and v1 and the
// matching createdAt values.
QString insightVersions(const QStringList& texts, const QStringList& times) {
    Json list = Json::array();
    for (int i = 0; i < texts.size(); ++i)
        list.push_back({{"id", toStd(u"v"_s + QString::number(i))},
                        {"text", toStd(texts[i])},
                        {"createdAt", toStd(times[i])}});
    return QString::fromUtf8(dumpCompact(list));
}

} // namespace

// Every test makes its own Pages, so each one starts on a fresh window; the profile refresh
// counter is read through profileRefresh() and compared by deltas, because its absolute value is
// not reset between tests.
class TstRecordPages : public QObject {
    Q_OBJECT
private slots:
    // Runs once before the first test.
    void initTestCase() { prepareWidgetTests(); }
    // Runs after every test, so work queued by the last one does not spill into the next.
    void cleanup() { flushPostedEvents(); }

    // --- Prayer list

    void prayersAddNewestFirstAndKeepTheDraft() {
        Pages p;
        auto* page = p.open(new PrayerScreen);
        QCOMPARE(page->emptyMessage(), u"还没有祷告事项，点右下角 + 记录"_s);
        // Baseline of the refresh counter; each successful save should add exactly one.
        const int refreshes = profileRefresh().value();

        // Titles padded with spaces on both sides check that a save trims them.
        for (const QString& t : {u"一"_s, u"二"_s, u"三"_s}) {
            PrayerDraftSheet* sheet = openAddSheet(p, page, u"  "_s + t + u" "_s, u" 说明 "_s);
            QVERIFY(sheet);
            QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
            flushPostedEvents();
            settleEvents();
            QTRY_VERIFY(!p.sheet<PrayerDraftSheet>());
            // One second between saves gives every item its own createdAt and id; the third item
            // is saved two seconds after the clock's start, and the loop advances once more after
            // it, which is why its id is epochMs() - 1000.
            p.w.p.clock.advance(1000);
        }
        // The newest save goes first in the stored array as well as on screen.
        QCOMPARE(storedTitles(p.prefs()), (QStringList{u"三"_s, u"二"_s, u"一"_s}));
        QCOMPARE(page->items()[0]["detail"], Json("说明"));
        QCOMPARE(page->items()[0]["status"], Json("active"));
        QCOMPARE(page->items()[0]["createdAt"], Json("2026-03-01T09:00:02.000"));
        QCOMPARE(page->items()[0]["id"], Json(std::to_string(p.w.p.clock.epochMs() - 1000)));
        QCOMPARE(profileRefresh().value(), refreshes + 3);
        // A successful save removes the stored draft.
        QVERIFY(!p.prefs().contains(u"my_prayer_draft"_s));
        QCOMPARE(shownTitles(page->list()), (QStringList{u"三"_s, u"二"_s, u"一"_s}));
        // The meta column shows only the date part of createdAt.
        QCOMPARE(page->list()->shownRow(0).meta, u"2026-03-01"_s);

        // Swiped away: the texts stay, untrimmed, and come back in the next sheet.
        PrayerDraftSheet* sheet = openAddSheet(p, page, u" 未完 "_s, u"细节"_s);
        // The draft stored while typing keeps the spaces that a save would trim.
        dismiss(sheet);
        QVERIFY(!p.sheet<PrayerDraftSheet>());
        QCOMPARE(p.prefs().getString(u"my_prayer_draft"_s), uR"({"title":" 未完 ","detail":"细节"})"_s);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        settleEvents();
        sheet = p.sheet<PrayerDraftSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->titleField()->text(), u" 未完 "_s);
        QCOMPARE(sheet->detailField()->text(), u"细节"_s);

        // A blank title is refused and the sheet stays.
        sheet->titleField()->clear();
        typeText(sheet->titleField(), u"   "_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        settleEvents();
        QCOMPARE(p.w.snack(), u"请先填写祷告事项"_s);
        QVERIFY(p.sheet<PrayerDraftSheet>());
        // The refused blank title wrote nothing: the list still holds the three earlier items.
        QCOMPARE(storedTitles(p.prefs()).size(), 3);
        dismiss(sheet);
    }

    // A list that cannot be stored: said so, the draft kept for another try, the page shows what is
    // stored, and no refresh.
    void prayerSaveFailureKeepsTheDraft() {
        Pages p;
        auto* page = p.open(new PrayerScreen);
        const int refreshes = profileRefresh().value();
        PrayerDraftSheet* sheet = openAddSheet(p, page, u"平安"_s, QString());
        QVERIFY(sheet);
        // From here every write to the in-memory store fails, including the save of the list.
        p.w.p.memoryPrefs()->failWrites = true;
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        flushPostedEvents();
        settleEvents();
        QTRY_COMPARE(p.w.snack(), u"保存失败，草稿已保留，可再次添加"_s);
        // Writes are allowed again before the checks below; the draft they read was stored while
        // typing, before the failure was switched on.
        p.w.p.memoryPrefs()->failWrites = false;
        QVERIFY(page->items().isEmpty());
        QCOMPARE(page->emptyMessage(), u"还没有祷告事项，点右下角 + 记录"_s);
        QCOMPARE(profileRefresh().value(), refreshes);
        // An empty detail is stored as an empty string, not left out.
        QCOMPARE(p.prefs().getString(u"my_prayer_draft"_s), uR"({"title":"平安","detail":""})"_s);

        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        settleEvents();
        sheet = p.sheet<PrayerDraftSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->titleField()->text(), u"平安"_s);
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        flushPostedEvents();
        settleEvents();
        // The retry with the kept draft goes through: one item, and the draft key is gone.
        QTRY_COMPARE(storedTitles(p.prefs()), QStringList{u"平安"_s});
        QVERIFY(!p.prefs().contains(u"my_prayer_draft"_s));
    }

    void prayersToggleBetweenTabs() {
        Pages p;
        // Seeds an item without a status, a bare string that is not an object, an item with status
        // "later" and a short createdAt, and an answered item with answeredAt.
        p.prefs().setString(
            u"my_prayers_v1"_s,
            uR"([{"id":"1","title":"甲","createdAt":"2026-01-02T08:00:00.000"},"x",)"
            uR"({"id":"2","title":"乙","status":"later","createdAt":"short"},)"
            uR"({"id":"3","title":"丙","status":"answered","answeredAt":"2026-02-03T01:00:00"}])"_s);
        auto* page = p.open(new PrayerScreen);
        QCOMPARE(page->items().size(), 3); // the element that is no object is dropped
        RecordListView* list = page->list();
        // Both the item without a status and the "later" one show in the ongoing tab, in stored
        // order.
        QCOMPARE(shownTitles(list), (QStringList{u"甲"_s, u"乙"_s}));
        QCOMPARE(list->shownRow(1).chip, u"进行中"_s);
        QCOMPARE(list->shownRow(1).meta, QString()); // a createdAt shorter than 10 shows no date
        QCOMPARE(list->shownRow(0).buttons[0].text, u"标记已应允"_s);

        const int refreshes = profileRefresh().value();
        // Marking 甲 answered takes it off the ongoing tab and stamps answeredAt with the clock's
        // current time.
        clickButton(list, 0, 0);
        QCOMPARE(shownTitles(list), QStringList{u"乙"_s});
        QCOMPARE(profileRefresh().value(), refreshes + 1);

        QTest::mouseClick(page->tabButton(PrayerScreen::Tab::Answered), Qt::LeftButton);
        settleEvents();
        QCOMPARE(shownTitles(list), (QStringList{u"甲"_s, u"丙"_s}));
        QCOMPARE(list->shownRow(0).chip, u"已应允"_s);
        // The extra line shows only the date of answeredAt, for the newly stamped item and the
        // seeded one alike.
        QCOMPARE(list->shownRow(0).extra, u"应允于 2026-03-01"_s);
        QCOMPARE(list->shownRow(1).extra, u"应允于 2026-02-03"_s);
        QCOMPARE(list->shownRow(0).buttons[0].text, u"恢复为进行中"_s);
        QVERIFY(p.prefs()
                    .getString(u"my_prayers_v1"_s)
                    ->contains(u"\"answeredAt\":\"2026-03-01T09:00:00.000\""_s));

        // Restoring 甲 writes status "active" and drops answeredAt, so the stored object is the
        // seeded one plus that status.
        clickButton(list, 0, 0);
        QCOMPARE(shownTitles(list), QStringList{u"丙"_s});
        const auto stored = parseJson(p.prefs().getString(u"my_prayers_v1"_s)->toUtf8());
        QCOMPARE((*stored)[0],
                 Json::parse(
                     R"({"id":"1","title":"甲","createdAt":"2026-01-02T08:00:00.000","status":"active"})"));
        QCOMPARE(profileRefresh().value(), refreshes + 2);

        // Restoring 丙 too leaves the answered tab empty, which shows its own empty message.
        clickButton(list, 0, 0);
        QCOMPARE(page->emptyMessage(), u"还没有已应允的祷告"_s);
        QTest::mouseClick(page->tabButton(PrayerScreen::Tab::Ongoing), Qt::LeftButton);
        settleEvents();
        // All three are back in the ongoing tab in their stored order.
        QCOMPARE(shownTitles(list), (QStringList{u"甲"_s, u"乙"_s, u"丙"_s}));
    }

    // Delete asks first and takes the very element tapped, also when another one has the same id.
    void prayerDeleteAsksAndTakesTheTappedOne() {
        Pages p;
        // Three items share id "1" and two share a title, so only the row position can tell which
        // one to delete.
        p.prefs().setString(
            u"my_prayers_v1"_s,
            uR"([{"id":"1","title":"甲"},{"id":"1","title":"乙"},{"id":"1","title":"甲"}])"_s);
        auto* page = p.open(new PrayerScreen);
        const int refreshes = profileRefresh().value();
        // Row 1, button 1: the delete button of 乙.
        clickButton(page->list(), 1, 1);
        QVERIFY(p.dialog());
        QCOMPARE(p.dialog()->title(), u"删除祷告"_s);
        QCOMPARE(p.dialog()->findChild<QLabel*>(u"alertDialogText"_s)->text(),
                 u"确定删除「乙」吗？删除后不可恢复。"_s);
        // It opens on 取消: Enter keeps the prayer.
        QCOMPARE(QApplication::focusWidget(), p.dialog()->actionButton(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        settleEvents();
        QVERIFY(!p.dialog());
        QCOMPARE(storedTitles(p.prefs()), (QStringList{u"甲"_s, u"乙"_s, u"甲"_s}));
        // Cancelling through the dialog's first button also keeps the list and causes no refresh.
        clickButton(page->list(), 1, 1);
        p.answer(0);
        QCOMPARE(storedTitles(p.prefs()), (QStringList{u"甲"_s, u"乙"_s, u"甲"_s}));
        QCOMPARE(profileRefresh().value(), refreshes);

        // Confirming deletes exactly the tapped middle item and refreshes once.
        clickButton(page->list(), 1, 1);
        p.answer(1);
        QCOMPARE(storedTitles(p.prefs()), (QStringList{u"甲"_s, u"甲"_s}));
        QCOMPARE(profileRefresh().value(), refreshes + 1);

        // Row 1 is now the last 甲; deleting it leaves one item in the store and on the page.
        clickButton(page->list(), 1, 1);
        p.answer(1);
        QCOMPARE(storedTitles(p.prefs()), QStringList{u"甲"_s});
        QCOMPARE(page->items().size(), 1);
    }

    // --- Notes page

    void notesListNotesAndInsightsNewestFirst() {
        Pages p;
        // Full-width spaces and a line break check the preview text of row 1 below.
        p.prefs().setString(kSundayNote, u"　　主日\n相聚"_s);
        // A note with no index entry and no "::" in its key.
        p.prefs().setString(u"devotional_note_abc"_s, u"没有索引"_s);
        // A note holding only blanks is left out of the list.
        p.prefs().setString(u"devotional_note_blank"_s, u" \n "_s);
        // An int value under the note prefix is left out as well.
        p.prefs().setInt(u"devotional_note_int"_s, 3);
        // The index also names a key with no note behind it; that entry stays untouched.
        p.prefs().setString(u"devotional_note_index"_s,
                            u"{\""_s + kSundayNote +
                                u"\":\"2026-02-01T10:05:00.000\",\"devotional_note_gone\":\"x\"}"_s);
        // A single insight key with three versions makes one entry.
        p.prefs().setString(
            u"insight_stage_03_3.2_2"_s,
            insightVersions({u"一"_s, u"二"_s, u"三"_s},
                            {u"2026-01-01T08:00:00"_s, u"2026-01-02T08:00:00"_s, u"2026-01-03T08:00:00"_s}));
        auto* page = p.open(new MyNotesScreen);
        QTRY_VERIFY(page->isLoaded());
        const auto& e = page->entries();
        // Three entries: the blank note and the int value are gone, and order goes newest first by
        // updatedAt, so the note dated now leads.
        QCOMPARE(e.size(), 3);
        QCOMPARE(e[0].title, u"abc"_s);
        // A key without "::" gets the default source and uses its whole suffix as the title.
        QCOMPARE(e[0].source, u"亮光"_s);
        QCOMPARE(e[0].updatedAt, u"2026-03-01T09:00:00.000"_s);
        QCOMPARE(e[1].source, u"周日 · 去线下见面"_s);
        QCOMPARE(e[1].title, u"周日：去线下，见肢体"_s);
        // The insight entry's source and title are built from the parts of its key.
        QCOMPARE(e[2].source, u"第03程 · 3.2"_s);
        QCOMPARE(e[2].title, u"亮光 2"_s);
        // The versions are joined oldest first with a separator, and updatedAt is taken from the
        // last version's createdAt.
        QCOMPARE(e[2].text, u"一\n\n———\n\n二\n\n———\n\n三"_s);
        QCOMPARE(e[2].updatedAt, u"2026-01-03T08:00:00"_s);

        // The note without an index entry is dated now, and the index keeps that.
        const auto index = parseJsonObject(p.prefs().getString(u"devotional_note_index"_s)->toUtf8());
        // Loading the page writes the "now" it used for the unindexed note back into the index.
        QCOMPARE((*index)["devotional_note_abc"], Json("2026-03-01T09:00:00.000"));
        QCOMPARE((*index)["devotional_note_gone"], Json("x"));

        RecordListView* list = page->list();
        QCOMPARE(list->shownCount(), 3);
        // The preview drops the leading full-width spaces and turns the line break into a space.
        QCOMPARE(list->shownRow(1).subtitle, u"主日 相聚"_s);
        // Meta is the source, then the update time cut to minutes.
        QCOMPARE(list->shownRow(1).meta, u"周日 · 去线下见面 · 更新于 2026-02-01 10:05"_s);
        QCOMPARE(list->shownRow(0).meta, u"亮光 · 更新于 2026-03-01 09:00"_s);
    }

    // Two notes: "Psalm" with the default source and an empty title shown as （无标题）, and one with
    // source "src" whose text contains "REST".
    void notesSearch_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<QString>("empty");
        QTest::newRow("nothing typed") << QString() << QStringList{u"Psalm"_s, u"（无标题）"_s} << QString();
        QTest::newRow("blanks filter nothing")
            << u"   "_s << QStringList{u"Psalm"_s, u"（无标题）"_s} << QString();
        // Matching ignores case and the spaces around the search text.
        QTest::newRow("case folded") << u" psALM "_s << QStringList{u"Psalm"_s} << QString();
        // As the row name says, a match may run from the end of the title into the start of the
        // source.
        QTest::newRow("title end and source start") << u"m亮"_s << QStringList{u"Psalm"_s} << QString();
        QTest::newRow("text") << u"rest"_s << QStringList{u"（无标题）"_s} << QString();
        // Only a search that matches nothing shows the no-match message; the others keep it empty.
        QTest::newRow("no match") << u"无此"_s << QStringList{} << u"没有匹配的心得"_s;
    }
    void notesSearch() {
        QFETCH(QString, search);
        QFETCH(QStringList, titles);
        QFETCH(QString, empty);
        Pages p;
        p.prefs().setString(u"devotional_note_Psalm"_s, u"一"_s);
        p.prefs().setString(u"devotional_note_src::"_s, u"The REST of it"_s);
        p.prefs().setString(
            u"devotional_note_index"_s,
            uR"({"devotional_note_Psalm":"2026-02-02","devotional_note_src::":"2026-02-01"})"_s);
        auto* page = p.open(new MyNotesScreen);
        QTRY_VERIFY(page->isLoaded());
        page->searchField()->setFocus();
        // An empty search types nothing, which leaves the list unfiltered.
        typeText(page->searchField(), search);
        settleEvents();
        // Psalm, indexed on the later date, comes first whenever both are shown.
        QCOMPARE(shownTitles(page->list()), titles);
        QCOMPARE(page->emptyMessage(), empty);
    }

    void notesEmptyMessages() {
        Pages p;
        auto* page = p.open(new MyNotesScreen);
        QTRY_VERIFY(page->isLoaded());
        QCOMPARE(page->emptyMessage(), u"还没有心得\n在「今日亮光」里写下你的第一篇感动吧"_s);
        // Even a blank search, which filters nothing, switches an empty page to the no-match
        // message.
        typeText(page->searchField(), u" "_s);
        QCOMPARE(page->emptyMessage(), u"没有匹配的心得"_s);
    }

    void notesPreviews_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        const QString sixty(60, u'字');
        // A 61-unit text is cut to 60 units followed by an ellipsis.
        QTest::newRow("61 units") << sixty + u"多"_s << sixty + u"…"_s;
        QTest::newRow("60 units") << sixty << sixty;
        // 59 units, a two-unit emoji and one more char make 62 units; cutting at 60 would split
        // the surrogate pair, so the cut falls at 59.
        QTest::newRow("pair at the cut") << QString(59, u'字') + u"😀尾"_s << QString(59, u'字') + u"…"_s;
        // Leading and trailing breaks are dropped and inner ones become spaces.
        QTest::newRow("line breaks") << u"\n一\n二\n"_s << u"一 二"_s;
    }
    void notesPreviews() {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QCOMPARE(NoteEntry::preview(text), preview);
    }

    // A devotional note opens in its sheet, which stores every change; an emptied note leaves the list.
    void noteSheetSavesEveryChange() {
        Pages p;
        p.prefs().setString(u"devotional_note_源::题"_s, u"原文"_s);
        p.prefs().setString(u"devotional_note_index"_s,
                            uR"({"devotional_note_源::题":"2026-02-01T00:00:00.000"})"_s);
        auto* page = p.open(new MyNotesScreen);
        QTRY_VERIFY(page->isLoaded());
        const int refreshes = profileRefresh().value();
        clickRow(page->list(), 0);
        auto* sheet = p.sheet<DevotionalNoteSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->noteKey(), u"devotional_note_源::题"_s);
        QCOMPARE(sheet->field()->text(), u"原文"_s);
        // The label shows the source part of the key followed by the autosave notice.
        QCOMPARE(sheet->findChild<QLabel*>(u"devotionalNoteSheetSource"_s)->text(), u"源 · 改动已自动保存"_s);
        sheet->field()->setFocus();
        // Ctrl+End puts the cursor after the existing text, so the typed char is appended.
        QTest::keyClick(sheet->field(), Qt::Key_End, Qt::ControlModifier);
        typeText(sheet->field(), u"！"_s);
        // Each keystroke is written to the store while the sheet is still open.
        QCOMPARE(p.prefs().getString(u"devotional_note_源::题"_s), u"原文！"_s);
        QCOMPARE(profileRefresh().value(), refreshes); // stays written
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        flushPostedEvents();
        settleEvents();
        // After 完成 the list reloads with the new text and the clock's current time as updatedAt.
        QTRY_COMPARE(page->entries().value(0).text, u"原文！"_s);
        QCOMPARE(page->entries()[0].updatedAt, u"2026-03-01T09:00:00.000"_s);

        clickRow(page->list(), 0);
        sheet = p.sheet<DevotionalNoteSheet>();
        QVERIFY(sheet);
        sheet->field()->setFocus();
        // Select all and delete empties the note, which removes its key and refreshes once.
        QTest::keyClick(sheet->field(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(sheet->field(), Qt::Key_Delete);
        QVERIFY(!p.prefs().contains(u"devotional_note_源::题"_s));
        QCOMPARE(profileRefresh().value(), refreshes + 1);
        dismiss(sheet);
        QTRY_COMPARE(page->entries().size(), 0);
        // The index keeps the removed key's entry.
        QVERIFY(p.prefs().getString(u"devotional_note_index"_s)->contains(u"devotional_note_源::题"_s));
    }

    // An insight opens read-only, never in the note sheet, with a way on to the insight hub.
    void insightEntryOpensItsVersions() {
        Pages p;
        // A key with the insightf_ prefix, stored as a list of versions.
        const QString key = u"insightf_stage_03_zhu_1"_s;
        const QString stored =
            insightVersions({u"早"_s, u"晚"_s}, {u"2026-01-01T08:00:00"_s, u"2026-01-02T21:30:00"_s});
        p.prefs().setString(key, stored);
        auto* page = p.open(new MyNotesScreen);
        QTRY_VERIFY(page->isLoaded());
        clickRow(page->list(), 0);
        QVERIFY(!p.sheet<DevotionalNoteSheet>());
        auto* versions = p.top<InsightVersionsScreen>();
        QVERIFY(versions);
        const QList<RecordRow> rows = versions->list()->shownRows();
        // Four rows: the two versions sit at index 1 and 2, newest first.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[1].title, u"晚"_s);
        // The subtitle shows the version time cut to minutes.
        QCOMPARE(rows[1].subtitle, u"2026-01-02 21:30"_s);
        QCOMPARE(rows[2].title, u"早"_s);
        QTest::mouseClick(versions->hubButton(), Qt::LeftButton);
        settleEvents();
        QVERIFY(p.top<InsightHubScreen>());
        // Viewing and moving on to the hub leave the stored versions as they were and create no
        // note index.
        QCOMPARE(p.prefs().getString(key), stored);
        QVERIFY(!p.prefs().contains(u"devotional_note_index"_s));
    }

    // A click on either kind of entry opens it, as the window delivers the click; rows show that they
    // can be clicked (a hand over them, a ring on the row the keyboard is on, Return opens it).
    void notesEntriesOpenOnClick() {
        Pages p;
        p.prefs().setString(u"devotional_note_源::题"_s, u"原文"_s);
        p.prefs().setString(u"devotional_note_index"_s,
                            uR"({"devotional_note_源::题":"2026-02-01T00:00:00.000"})"_s);
        p.prefs().setString(u"insight_stage_03_3.2_2"_s,
                            insightVersions({u"一"_s}, {u"2026-01-01T08:00:00"_s}));
        auto* page = p.open(new MyNotesScreen);
        QTRY_VERIFY(page->isLoaded());
        RecordListView* list = page->list();
        QCOMPARE(list->shownCount(), 2);
        // The note comes first: its index time is newer than the insight's only version.
        QCOMPARE(list->shownRow(0).title, u"题"_s);

        // Sent through the window, so any layer lying over the row would take the click instead.
        clickThroughWindow(list, 0);
        auto* sheet = p.sheet<DevotionalNoteSheet>();
        QVERIFY(sheet);
        QCOMPARE(sheet->noteKey(), u"devotional_note_源::题"_s);
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        flushPostedEvents();
        settleEvents();
        QTRY_VERIFY(!p.sheet<DevotionalNoteSheet>());

        clickThroughWindow(list, 1);
        QVERIFY(p.top<InsightVersionsScreen>());
        // Popping the version view brings the same notes page back on top.
        p.pop();
        QCOMPARE(p.top<MyNotesScreen>(), page);

        const QPoint over = list->viewport()->mapTo(list->window(), list->rowCenter(0));
        // A move just below the row and then onto it gives a real move event over the row, which
        // the cursor check needs.
        QTest::mouseMove(list->window()->windowHandle(), over + QPoint(0, 3));
        QTest::mouseMove(list->window()->windowHandle(), over);
        settleEvents();
        QCOMPARE(list->viewport()->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(list->focusPolicy() & Qt::TabFocus);
        // Grabs before and after keyboard focus; the images differ only if a focus ring is drawn.
        const QImage plain = list->viewport()->grab().toImage();
        list->setFocus(Qt::TabFocusReason);
        settleEvents();
        const QImage focused = list->viewport()->grab().toImage();
        QVERIFY(plain != focused); // the ring
        // Return opens the row the keyboard is on, at first row 0, the note.
        QTest::keyClick(list, Qt::Key_Return);
        settleEvents();
        QVERIFY(p.sheet<DevotionalNoteSheet>());
        dismiss(p.sheet<DevotionalNoteSheet>());
        // Down moves to row 1 and Space opens it, the insight.
        QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Space);
        settleEvents();
        QVERIFY(p.top<InsightVersionsScreen>());
    }

    // A note the store refuses: a short message, the text stays, the sheet says it was not saved and
    // "完成" keeps it open until a save goes through. Opening and closing without a change keeps the time.
    void noteSheetRefusedOrUnchanged() {
        Pages p;
        const QString key = u"devotional_note_源::题"_s;
        const QString index = uR"({"devotional_note_源::题":"2026-02-01T00:00:00.000"})"_s;
        p.prefs().setString(key, u"原文"_s);
        p.prefs().setString(u"devotional_note_index"_s, index);
        auto* page = p.open(new MyNotesScreen);
        QTRY_VERIFY(page->isLoaded());
        clickRow(page->list(), 0);
        auto* sheet = p.sheet<DevotionalNoteSheet>();
        QVERIFY(sheet);
        // Closing without a change writes neither the index nor the note.
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        flushPostedEvents();
        settleEvents();
        QTRY_VERIFY(!p.sheet<DevotionalNoteSheet>());
        QCOMPARE(p.prefs().getString(u"devotional_note_index"_s), index);
        // The entry keeps its indexed time after the reload.
        QTRY_COMPARE(page->entries().value(0).updatedAt, u"2026-02-01T00:00:00.000"_s);

        clickRow(page->list(), 0);
        sheet = p.sheet<DevotionalNoteSheet>();
        QVERIFY(sheet);
        auto* source = sheet->findChild<QLabel*>(u"devotionalNoteSheetSource"_s);
        // Writes fail before typing, so the next keystroke is refused.
        p.w.p.memoryPrefs()->failWrites = true;
        sheet->field()->setFocus();
        QTest::keyClick(sheet->field(), Qt::Key_End, Qt::ControlModifier);
        typeText(sheet->field(), u"！"_s);
        QCOMPARE(p.w.snack(), u"保存失败，文字仍留在输入框里"_s);
        QCOMPARE(source->text(), u"源 · 改动没能保存"_s);
        QCOMPARE(sheet->field()->text(), u"原文！"_s);
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        flushPostedEvents();
        settleEvents();
        // 完成 retries the save, fails, and leaves the same sheet open.
        QCOMPARE(p.sheet<DevotionalNoteSheet>(), sheet);
        // The store still has the text from before the refused keystroke.
        QCOMPARE(p.prefs().getString(key), u"原文"_s);

        p.w.p.memoryPrefs()->failWrites = false;
        // With writes allowed, 完成 saves the field's text and closes the sheet.
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        flushPostedEvents();
        settleEvents();
        QTRY_VERIFY(!p.sheet<DevotionalNoteSheet>());
        QCOMPARE(p.prefs().getString(key), u"原文！"_s);
    }

    // A sheet whose text the store refused is not closed by Esc or a tap beside it without asking: it
    // tries again first, asks, keeps the sheet on "继续编辑" and drops the text only on "放弃改动". A
    // refused retry from "完成" says again that it failed.
    void refusedNoteAsksBeforeItCloses_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Esc") << true;
        QTest::newRow("tap beside") << false;
    }
    void refusedNoteAsksBeforeItCloses() {
        QFETCH(bool, byEsc);
        Pages p;
        const QString key = u"devotional_note_源::题"_s;
        p.prefs().setString(key, u"原文"_s);
        auto* page = p.open(new MyNotesScreen);
        QTRY_VERIFY(page->isLoaded());
        clickRow(page->list(), 0);
        auto* sheet = p.sheet<DevotionalNoteSheet>();
        QVERIFY(sheet);
        BottomSheet* overlay = BottomSheet::of(sheet);
        QVERIFY(overlay);
        // Esc goes to the field; the tap goes to the overlay 4 px below its top edge at mid width.
        const auto dismissIt = [&] {
            if (byEsc)
                QTest::keyClick(sheet->field(), Qt::Key_Escape);
            else
                QTest::mouseClick(overlay, Qt::LeftButton, {}, QPoint(overlay->width() / 2, 4));
            settleEvents();
        };
        // Writes fail from here until the test ends or the dialog has been answered.
        p.w.p.memoryPrefs()->failWrites = true;
        sheet->field()->setFocus();
        QTest::keyClick(sheet->field(), Qt::Key_End, Qt::ControlModifier);
        typeText(sheet->field(), u"！"_s);
        // failureText() is the same message the earlier tests compare as a literal.
        QCOMPARE(p.w.snack(), DevotionalNoteSheet::failureText());

        // Removes the first failure message, so the check after 完成 sees a message raised by that
        // retry.
        SnackBar::current(sheet)->dismiss();
        settleEvents();
        QTest::mouseClick(sheet->doneButton(), Qt::LeftButton);
        settleEvents();
        QCOMPARE(p.w.snack(), DevotionalNoteSheet::failureText());
        QCOMPARE(p.sheet<DevotionalNoteSheet>(), sheet);

        // Still failing: the dismissal retries the save and then asks instead of closing.
        dismissIt();
        QTRY_VERIFY(p.dialog());
        QCOMPARE(p.dialog()->title(), u"改动还没有保存"_s);
        QCOMPARE(p.dialog()->actionButton(0)->text(), u"放弃改动"_s);
        QCOMPARE(p.dialog()->actionButton(1)->text(), u"继续编辑"_s);
        // 继续编辑 closes the dialog and keeps the sheet with the unsaved text.
        p.answer(1);
        QVERIFY(!p.dialog());
        QCOMPARE(p.sheet<DevotionalNoteSheet>(), sheet);
        QCOMPARE(sheet->field()->text(), u"原文！"_s);

        dismissIt();
        // 放弃改动 closes the sheet and leaves the stored note as it was.
        p.answer(0);
        flushPostedEvents();
        settleEvents();
        QTRY_VERIFY(!p.sheet<DevotionalNoteSheet>());
        p.w.p.memoryPrefs()->failWrites = false;
        QCOMPARE(p.prefs().getString(key), u"原文"_s);
    }

    // A dismissal once the store takes writes again saves the text and closes without asking.
    void refusedNoteSavedOnDismissal() {
        Pages p;
        const QString key = u"devotional_note_源::题"_s;
        p.prefs().setString(key, u"原文"_s);
        auto* page = p.open(new MyNotesScreen);
        QTRY_VERIFY(page->isLoaded());
        clickRow(page->list(), 0);
        auto* sheet = p.sheet<DevotionalNoteSheet>();
        QVERIFY(sheet);
        p.w.p.memoryPrefs()->failWrites = true;
        sheet->field()->setFocus();
        QTest::keyClick(sheet->field(), Qt::Key_End, Qt::ControlModifier);
        typeText(sheet->field(), u"！"_s);
        // Writes work again before Esc, so the dismissal's save goes through and no dialog is
        // needed.
        p.w.p.memoryPrefs()->failWrites = false;
        QTest::keyClick(sheet->field(), Qt::Key_Escape);
        flushPostedEvents();
        settleEvents();
        QVERIFY(!p.dialog());
        QTRY_VERIFY(!p.sheet<DevotionalNoteSheet>());
        QCOMPARE(p.prefs().getString(key), u"原文！"_s);
    }

    // A draft the store refuses: said once, and the sheet no longer promises that it is kept.
    void prayerDraftRefused() {
        Pages p;
        auto* page = p.open(new PrayerScreen);
        QTest::mouseClick(page->addButton(), Qt::LeftButton);
        settleEvents();
        auto* sheet = p.sheet<PrayerDraftSheet>();
        QVERIFY(sheet);
        auto* hint = sheet->findChild<QLabel*>(u"prayerDraftHint"_s);
        QVERIFY(hint);
        // The hint promises autosave while writes succeed.
        QCOMPARE(hint->text(), u"输入内容会自动保存，意外退出也能找回"_s);
        p.w.p.memoryPrefs()->failWrites = true;
        sheet->titleField()->setFocus();
        typeText(sheet->titleField(), u"平安"_s);
        QCOMPARE(p.w.snack(), u"保存失败，文字仍留在输入框里"_s);
        QCOMPARE(sheet->titleField()->text(), u"平安"_s);
        // After a refused write the hint stops promising that the draft is kept.
        QVERIFY(hint->text() != u"输入内容会自动保存，意外退出也能找回"_s);
        p.w.p.memoryPrefs()->failWrites = false;
        // The next keystroke is written, which brings the promise back.
        typeText(sheet->titleField(), u"！"_s);
        QCOMPARE(hint->text(), u"输入内容会自动保存，意外退出也能找回"_s);
        // The stored draft holds the whole field, including the char typed while writes failed.
        QCOMPARE(p.prefs().getString(u"my_prayer_draft"_s), uR"({"title":"平安！","detail":""})"_s);
        dismiss(sheet);
    }

    // The title field's text starts as far in as the detail's; the round + shows no square box after a
    // save, and a round ring when the keyboard is on it.
    void prayerSheetFieldsAndAddButton() {
        Pages p;
        auto* page = p.open(new PrayerScreen);
        PrayerDraftSheet* sheet = openAddSheet(p, page, u"平安"_s, u"平安"_s);
        QVERIFY(sheet);
        // Focus moves to the save button so no text cursor is drawn that inkLeft would count as
        // ink.
        sheet->saveButton()->setFocus(); // no cursor in either field
        settleEvents();
        const int titleInk = inkLeft(sheet->titleField());
        const int detailInk = inkLeft(sheet->detailField());
        // The title's text may start at most 3 px left of the detail's: with detail ink at 12 the
        // title must reach 9 or more.
        QVERIFY2(titleInk >= detailInk - 3, qPrintable(u"%1 %2"_s.arg(titleInk).arg(detailInk)));
        QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
        flushPostedEvents();
        settleEvents();
        QTRY_COMPARE(storedTitles(p.prefs()), QStringList{u"平安"_s});
        QPushButton* add = page->addButton();
        // The save leaves focus off the + button, so the first grab shows no ring.
        QVERIFY(!add->hasFocus());
        const QImage plain = add->grab().toImage();
        add->setFocus(Qt::TabFocusReason);
        settleEvents();
        const QImage focused = add->grab().toImage();
        QVERIFY(plain != focused);
        // The corners lie outside the circle: a ring, no box.
        for (const QPoint& corner :
             {QPoint(1, 1), QPoint(plain.width() - 2, 1), QPoint(1, plain.height() - 2),
              QPoint(plain.width() - 2, plain.height() - 2)})
            QCOMPARE(focused.pixel(corner), plain.pixel(corner));
    }

    // The notes page reads again after the read-only insight view, where the hub may have changed them.
    void notesReloadAfterTheInsightView() {
        Pages p;
        p.prefs().setString(u"insight_stage_03_3.2_2"_s,
                            insightVersions({u"一"_s}, {u"2026-01-01T08:00:00"_s}));
        auto* page = p.open(new MyNotesScreen);
        QTRY_VERIFY(page->isLoaded());
        clickRow(page->list(), 0);
        QVERIFY(p.top<InsightVersionsScreen>());
        // The insight disappears from the store while its version view is on top.
        p.prefs().remove(u"insight_stage_03_3.2_2"_s);
        p.pop();
        // Popping back makes the notes page read the store again, so the entry is gone.
        QTRY_COMPARE(page->entries().size(), 0);
    }

    // A hub left under a record hub that then imported shows what was imported when it is on top again.
    void hubsReloadAfterAnImport_data() {
        QTest::addColumn<int>("hub");
        QTest::addColumn<QString>("key");
        QTest::newRow("reflections") << 0 << u"reflection_stage_01_1.1_1"_s;
        QTest::newRow("action plans") << 1 << u"actionplan_stage_01_1.1_1"_s;
        QTest::newRow("insights") << 2 << u"insight_stage_01_1.1_1"_s;
    }
    void hubsReloadAfterAnImport() {
        QFETCH(int, hub);
        QFETCH(QString, key);
        Pages p;
        // Factory the hub calls to build the record hub it opens from its records button.
        const auto records = [] { return new MyRecordsScreen(recordHubPages(false)); };
        // Picks the hub named in the data row; all three are used through the RecordHubPage
        // interface.
        RecordHubPage* page = hub == 0   ? static_cast<RecordHubPage*>(new ReflectionHubScreen(records))
                              : hub == 1 ? static_cast<RecordHubPage*>(new ActionPlanHubScreen(records))
                                         : static_cast<RecordHubPage*>(new InsightHubScreen(records));
        p.open(page);
        QTRY_VERIFY(!page->isLoading());
        // Nothing is stored yet, so the hub starts empty.
        QVERIFY(page->showsEmpty());
        page->recordsButton()->click();
        settleEvents();
        auto* recordsHub = p.top<MyRecordsScreen>();
        QVERIFY(recordsHub);
        QTRY_VERIFY(!recordsHub->isLoading());
        // Clipboard text in the import format: a header line naming the key, then the stored JSON
        // of one version.
        p.w.p.clipboard.value =
            u"── 键 "_s + key + u" ──\n"_s + insightVersions({u"导入的"_s}, {u"2026-01-01T08:00:00.000"_s});
        recordsHub->findChild<QToolButton*>(u"importButton"_s)->click();
        settleEvents();
        QTRY_VERIFY(p.dialog());
        p.dialog()->findChild<QPushButton*>(u"importFromClipboard"_s)->click();
        settleEvents();
        // One imported record for the key in the data row.
        QTRY_COMPARE(p.w.snack(), u"已导入 1 条个人内容"_s);
        // Back on top after the record hub is popped, the hub shows the imported record.
        p.pop();
        QTRY_VERIFY(!page->showsEmpty());
        QVERIFY(page->list()->findShown([](const RecordRow& r) { return r.title == u"导入的"_s; }) >= 0);
    }

    // --- The pages as the app puts them together

    void recordHubOpensTheRealPages() {
        Pages p;
        p.prefs().setString(u"devotional_note_x"_s, u"n"_s);
        p.prefs().setString(u"devotional_note_index"_s, uR"({"devotional_note_x":"2026-01-01"})"_s);
        // makeRecordHub returns the record hub as the app builds it; the cast is only for the
        // test's typed calls.
        auto* hub = p.open(static_cast<MyRecordsScreen*>(makeRecordHub()));
        QTRY_VERIFY(!hub->isLoading());
        // Finds a card by its recordCard_ object name prefix and its title property; null when
        // there is none.
        const auto cardOf = [&](MyRecordsScreen* h, const QString& title) -> QWidget* {
            for (QWidget* c : h->findChildren<QWidget*>())
                if (c->objectName().startsWith(u"recordCard_"_s) && c->property("title").toString() == title)
                    return c;
            return nullptr;
        };
        // Clicks 8 px inside the card's top-left corner and fails on the missing title.
        const auto openCard = [&](MyRecordsScreen* h, const QString& title) {
            QWidget* card = cardOf(h, title);
            QVERIFY2(card, qPrintable(title));
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(8, 8));
            settleEvents();
        };
        openCard(hub, u"我的祷告"_s);
        QVERIFY(p.top<PrayerScreen>());
        p.pop();
        openCard(hub, u"亮光随记"_s);
        QVERIFY(p.top<MyNotesScreen>());
        p.pop();
        openCard(hub, u"我的行动计划"_s);
        QVERIFY(p.top<ActionPlanHubScreen>());
        p.pop();
        // These three cards all open the insight hub.
        for (const QString& t : {u"我的心得"_s, u"我的批注"_s, u"我的脚印"_s}) {
            openCard(hub, t);
            QVERIFY(p.top<InsightHubScreen>());
            p.pop();
        }
        openCard(hub, u"我的反思"_s);
        auto* reflections = p.top<ReflectionHubScreen>();
        QVERIFY(reflections);

        // From a hub: the record hub without the two pages, whose cards open the read-only lists.
        reflections->recordsButton()->click();
        // The records button opens a second record hub, built by the factory, on top of the
        // reflections hub.
        settleEvents();
        auto* nested = p.top<MyRecordsScreen>();
        QVERIFY(nested && nested != hub);
        QTRY_VERIFY(!nested->isLoading());
        // In this nested hub the prayer and note cards open read-only lists instead of the
        // editable pages.
        openCard(nested, u"我的祷告"_s);
        QVERIFY(p.top<ReadOnlyRecordList>());
        p.pop();
        openCard(nested, u"亮光随记"_s);
        QVERIFY(p.top<ReadOnlyRecordList>());
        p.pop();
        openCard(nested, u"我的心得"_s);
        QVERIFY(p.top<InsightHubScreen>());
        p.pop();

        // The privacy banner opens the privacy note page.
        QTest::mouseClick(nested->findChild<QWidget*>(u"privacyBanner"_s), Qt::LeftButton, {}, QPoint(8, 8));
        settleEvents();
        QCOMPARE(p.top<PrivacyNoteScreen>()->appBar()->title(), u"写下的都只属于你"_s);
        p.pop();
    }
};

// Creates the application object and runs the slots in order: initTestCase first, cleanup after
// each test.
QTEST_MAIN(TstRecordPages)
#include "tst_record_pages.moc"
