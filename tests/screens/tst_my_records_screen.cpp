/*
 * Widget tests for the personal-records hub screen. Each test builds a Hub fixture that pushes the
 * screen onto a navigation stack in a shown window and seeds the in-memory preferences store under
 * record keys. The tests then check per-kind counts, newest-entry previews, card navigation, and
 * the export and import dialogs. Seeding has to happen before Hub::show, because the screen
 * gathers its counts while loading and show waits for loading to end. Results are read from the
 * kinds list, the AlertDialog children of the window, the fake clipboard, the snack text and the
 * store's keys.
 */
#include "core/json.h"
#include "platform/platform.h"
#include "screens/my_records_screen.h"
#include "screens/privacy_note_screen.h"
#include "screens/read_only_record_list.h"
#include "services/backup_service.h"
#include "support/flush_posted_events.h"
#include "support/prepare_widget_tests.h"
#include "support/type_text.h"
#include "support/widget_window.h"
#include "ui/alert_dialog.h"
#include "ui/app_bar.h"
#include "ui/elided_label.h"
#include "ui/navigation_stack.h"
#include "ui/placeholder_page.h"
#include "ui/refresh_notifier.h"

#include <QLabel>
#include <QListView>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// Builds the compact JSON text of a one-element array whose object has id, text and createdAt, the
// value shape the tests store under action plan, insight and reflection keys.
QString version(const QString& text, const QString& at) {
    Json list = Json::array();
    list.push_back({{"id", "i"}, {"text", toStd(text)}, {"createdAt", toStd(at)}});
    return QString::fromUtf8(dumpCompact(list));
}

// The hub on a navigation stack in a shown window.
struct Hub {
    // A narrow 420x860 window; dialogsSizeToTheirText resizes it per data row.
    WidgetWindow w{QSize(420, 860)};
    NavigationStack* stack = nullptr;
    // QPointer turns null once the screen is deleted, which lets closedWhileAsking check that
    // popping the stack destroyed it.
    QPointer<MyRecordsScreen> page;

    // Passing false leaves the screen unopened so a test can seed the store first and then call
    // show.
    explicit Hub(bool open = true) {
        stack = new NavigationStack;
        w.layout->setContentsMargins(0, 0, 0, 0);
        w.layout->addWidget(stack);
        // A base page under the hub makes the hub depth 2, so every card that opens a page is
        // expected at depth 3.
        stack->push(new Page(u"我的"_s));
        w.window->show();
        if (open)
            show();
    }
    // An empty Pages gives the screen no builders, so it opens its own read-only lists and
    // placeholder pages.
    void show(MyRecordsScreen::Pages pages = {}) {
        page = new MyRecordsScreen(std::move(pages));
        QSignalSpy loaded(page.data(), &MyRecordsScreen::loaded);
        stack->push(page);
        // Polls until loading ends, so counts and cards are ready when show returns.
        QTRY_VERIFY(!page->isLoading());
        settleEvents();
    }
    PreferencesStore& prefs() { return w.p.prefs(); }
    // Matches cards by the recordCard_ object-name prefix plus the title property; it returns null
    // when no card has that title, and click's QVERIFY then fails the test.
    QWidget* card(const QString& title) const {
        for (QWidget* c : page->findChildren<QWidget*>())
            if (c->objectName().startsWith(u"recordCard_"_s) && c->property("title").toString() == title)
                return c;
        return nullptr;
    }
    QStringList titles() const {
        QStringList out;
        for (const auto& k : page->kinds())
            out << k.title;
        return out;
    }
    // Returns the first AlertDialog under the window; tests wait for it to become null after
    // pressing a button that closes it.
    AlertDialog* dialog() const { return w.window->findChild<AlertDialog*>(); }
    void click(QWidget* widget) {
        QVERIFY(widget);
        // Clicks at (8,8) inside the widget instead of at its centre.
        QTest::mouseClick(widget, Qt::LeftButton, {}, QPoint(8, 8));
        settleEvents();
    }
    void tool(const char* name) {
        auto* b = page->findChild<QToolButton*>(QLatin1String(name));
        QVERIFY(b);
        b->click();
        settleEvents();
    }
    // Opens the import dialog and presses one of its two buttons.
    void startImport(const char* button) {
        tool("importButton");
        QTRY_VERIFY(dialog());
        QCOMPARE(dialog()->title(), u"导入个人内容"_s);
        auto* b = dialog()->findChild<QPushButton*>(QLatin1String(button));
        QVERIFY(b);
        b->click();
        settleEvents();
    }
    // What an action index means depends on the dialog: in the paste dialog 1 imports, in the
    // not-a-backup question 0 cancels and 1 tries anyway.
    void pressAction(int index) {
        QTRY_VERIFY(dialog());
        dialog()->actionButton(index)->click();
        settleEvents();
    }
};

} // namespace

class TstMyRecordsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }
    // Delivers posted deletions so widgets left by one test are gone before the next begins.
    void cleanup() { flushPostedEvents(); }

    // With an empty store only the six built-in kinds are listed, the total is zero, no card shows
    // a latest line, and the action-plan card falls back to its fixed subtitle.
    void emptyDevice() {
        Hub h;
        QCOMPARE(h.titles(), (QStringList{u"我的祷告"_s, u"我的行动计划"_s, u"我的心得"_s, u"我的批注"_s,
                                          u"我的脚印"_s, u"我的反思"_s}));
        QCOMPARE(h.page->total(), 0);
        QCOMPARE(h.page->findChild<QLabel*>(u"recordsTotal"_s)->text(),
                 u"共 0 条记录 · 全部只存在你自己的设备上"_s);
        QVERIFY(!h.page->findChild<ElidedLabel*>(u"recordLatest"_s));
        QCOMPARE(h.card(u"我的行动计划"_s)->findChild<QLabel*>(u"recordSubtitle"_s)->text(),
                 u"今日当行的路里写下的回应"_s);
    }

    // Expected total 11 = 4 prayers + 3 action plan + 1 insight + 1 annotation + 0 + 0 + 2 notes.
    // The seventh kind, the notes card, exists only because note keys are present.
    void countsAndNewest() {
        Hub h(false);
        PreferencesStore& s = h.prefs();
        // Four array elements give a count of 4 even though one is the bare number 7. Two entries
        // share the newest date, and the later one in the array, titled 同时, is expected as latest.
        s.setString(
            u"my_prayers_v1"_s,
            uR"([{"title":"旧","createdAt":"2026-01-01"},7,{"content":"新","date":"2026-02-01"},{"title":"同时","createdAt":"2026-02-01"}])"_s);
        // Two response keys plus one table-cell key give count 3 and the subtitle's 2 and 1. The
        // response with the later createdAt becomes latest.
        s.setString(u"actionplan_s_1_1"_s, version(u"计划甲"_s, u"2026-01-02"_s));
        s.setString(u"actionplan_s_1_2"_s, version(u"计划乙"_s, u"2026-01-01"_s));
        // A cell value padded with spaces still counts as a filled cell.
        s.setString(u"actionplan_cell_s_1_0_1_1"_s, u" 格 "_s);
        s.setString(u"insight_stage_01_1.1_1"_s, version(u"亮光\n两行"_s, u"2026-01-01"_s));
        // This key counts toward the annotation kind, but its newest text is blank, so that card
        // shows no latest line.
        s.setString(u"insightw_stage_01_1.1_1"_s, version(u"  "_s, u"2026-01-01"_s));
        // A value that is not JSON adds nothing, so the reflection count stays 0.
        s.setString(u"reflection_s_1_1"_s, u"broken"_s);
        s.setString(u"devotional_note_a::一"_s, u"有索引"_s);
        s.setString(u"devotional_note_b::二"_s, u"没有索引"_s);
        s.setString(u"devotional_note_c::三"_s, u"  "_s);
        // Four note keys yield a count of 2. The blank note c does not become latest even though
        // its index date is later than a's.
        s.setInt(u"devotional_note_d::四"_s, 4);
        s.setString(u"devotional_note_index"_s,
                    uR"({"devotional_note_a::一":"2026-03-01","devotional_note_c::三":"2026-04-01"})"_s);
        h.show();

        const auto& k = h.page->kinds();
        QCOMPARE(k.size(), 7);
        QCOMPARE(k[0].count, 4);
        QCOMPARE(k[0].latest, u"同时"_s);
        QCOMPARE(k[1].count, 3);
        QCOMPARE(k[1].subtitle, u"路标回应 2 条 · 表格已填 1 格"_s);
        QCOMPARE(k[1].latest, u"计划甲"_s);
        QCOMPARE(k[2].count, 1);
        QCOMPARE(k[3].count, 1);
        QCOMPARE(k[4].count, 0);
        QCOMPARE(k[5].count, 0);
        QCOMPARE(k[6].title, u"亮光随记"_s);
        QCOMPARE(k[6].count, 2);
        QCOMPARE(k[6].latest, u"有索引"_s);
        QCOMPARE(h.page->total(), 11);
        // The newline inside the insight text is shown as a space in the latest line.
        QCOMPARE(h.card(u"我的心得"_s)->findChild<ElidedLabel*>(u"recordLatest"_s)->text(), u"亮光 两行"_s);
        QVERIFY(!h.card(u"我的批注"_s)->findChild<ElidedLabel*>(u"recordLatest"_s)); // blank newest text
        QCOMPARE(h.card(u"我的祷告"_s)->findChild<QLabel*>(u"recordCount"_s)->text(), u"4 条"_s);
    }

    // Without builders the prayer and notes cards open the read-only lists, the hubs their placeholders;
    // coming back gathers again.
    void cardsOpenTheirPages() {
        Hub h;
        h.click(h.card(u"我的反思"_s));
        QTRY_COMPARE(h.stack->depth(), 3);
        auto* placeholder = qobject_cast<PlaceholderPage*>(h.stack->top());
        QVERIFY(placeholder);
        QCOMPARE(placeholder->standsFor(), u"我的反思"_s);
        // The write happens while the hub is covered; the count of 1 after popping shows that
        // returning to the hub gathers again.
        h.prefs().setString(u"reflection_s_1_1"_s, version(u"新答"_s, u"2026-01-01"_s));
        h.stack->popNow();
        QTRY_COMPARE(h.page->kinds()[5].count, 1);

        // All three insight-style cards open the same placeholder, which stands for the first of
        // them.
        for (const QString& t : {u"我的心得"_s, u"我的批注"_s, u"我的脚印"_s}) {
            h.click(h.card(t));
            QTRY_COMPARE(h.stack->depth(), 3);
            QCOMPARE(qobject_cast<PlaceholderPage*>(h.stack->top())->standsFor(), u"我的心得"_s);
            h.stack->popNow();
            settleEvents();
        }

        h.click(h.card(u"我的祷告"_s));
        QTRY_COMPARE(h.stack->depth(), 3);
        auto* prayers = qobject_cast<ReadOnlyRecordList*>(h.stack->top());
        QVERIFY(prayers);
        QTRY_VERIFY(!prayers->isLoading());
        QCOMPARE(prayers->findChild<QLabel*>(u"recordListEmpty"_s)->text(),
                 u"还没有祷告事项。\n可在「我的」页的「我的祷告」里记录。"_s);
        h.stack->popNow();
        settleEvents();

        // The privacy banner opens the privacy note screen on the stack.
        h.click(h.page->findChild<QWidget*>(u"privacyBanner"_s));
        QTRY_COMPARE(h.stack->depth(), 3);
        QCOMPARE(qobject_cast<PrivacyNoteScreen*>(h.stack->top())->appBar()->title(), u"写下的都只属于你"_s);
    }

    void givenPagesAreOpened() {
        Hub h(false);
        // A note key is seeded so the notes card, titled 亮光随记, exists to be clicked.
        h.prefs().setString(u"devotional_note_x"_s, u"n"_s);
        // made counts builder calls, so the final 2 shows each builder ran once, when its card was
        // clicked.
        int made = 0;
        MyRecordsScreen::Pages pages;
        pages.prayerPage = [&] {
            ++made;
            return new Page(u"祷告页"_s);
        };
        pages.notesPage = [&] {
            ++made;
            return new Page(u"心得页"_s);
        };
        h.show(pages);
        h.click(h.card(u"我的祷告"_s));
        QTRY_COMPARE(h.stack->depth(), 3);
        h.stack->popNow();
        settleEvents();
        h.click(h.card(u"亮光随记"_s));
        QTRY_COMPARE(h.stack->depth(), 3);
        QCOMPARE(made, 2);
    }

    void readOnlyLists() {
        WidgetWindow w(QSize(420, 800));
        PreferencesStore& s = w.p.prefs();
        s.setString(
            u"my_prayers_v1"_s,
            uR"([{"title":"平安","status":"answered","detail":"细节"},"x",{"content":"内容","note":"备注"},{"status":"active"}])"_s);
        s.setString(u"devotional_note_src::标题"_s, u"  正文\n第二行"_s);
        s.setInt(u"devotional_note_int"_s, 3);
        s.setString(u"devotional_note_plain"_s, u"无来源"_s);
        s.setString(u"devotional_note_index"_s, u"{}"_s);

        // The factories are used without a stack, so unique_ptr owns each list. The static_cast
        // relies on them returning a ReadOnlyRecordList.
        std::unique_ptr<ReadOnlyRecordList> prayers(
            static_cast<ReadOnlyRecordList*>(MyRecordsScreen::makePrayerHub()));
        QTRY_VERIFY(!prayers->isLoading());
        // The string element "x" is skipped, so 4 elements give 3 items. answered maps to a status
        // label and active to none. content and note stand in for title and detail, and an entry
        // with no title gets the placeholder title.
        const QList<ReadOnlyRecordList::Item> expectedPrayers{{u"平安"_s, u"已应允"_s, u"细节"_s},
                                                              {u"内容"_s, QString(), u"备注"_s},
                                                              {u"（无标题）"_s, QString(), QString()}};
        QCOMPARE(prayers->items(), expectedPrayers);
        QCOMPARE(prayers->view()->model()->rowCount(), 3);

        std::unique_ptr<ReadOnlyRecordList> notes(
            static_cast<ReadOnlyRecordList*>(MyRecordsScreen::makeDevotionalNoteHub()));
        QTRY_VERIFY(!notes->isLoading());
        // The integer-valued key is dropped. The text after :: becomes the title, a key without ::
        // uses its suffix, and the body is kept with its leading spaces and newline.
        QCOMPARE(notes->items().size(), 2);
        QCOMPARE(notes->items()[0], (ReadOnlyRecordList::Item{u"plain"_s, QString(), u"无来源"_s}));
        QCOMPARE(notes->items()[1], (ReadOnlyRecordList::Item{u"标题"_s, QString(), u"  正文\n第二行"_s}));
        notes->resize(400, 600);
        notes->show();
        settleEvents();
        // A row taller than 40 pixels shows that the two-line body is laid out over more than one
        // line.
        QVERIFY(notes->view()->visualRect(notes->view()->model()->index(1, 0)).height() > 40);
    }

    void exportPutsTheTextOnTheClipboard() {
        Hub h(false);
        h.prefs().setString(u"reflection_a"_s, version(u"答"_s, u"2026-01-01"_s));
        // The trailing space in this key matters: the left-out label is expected to report one
        // more entry.
        h.prefs().setString(u"devotional_note_bad "_s, u"x"_s);
        h.show();
        h.tool("exportButton");
        QTRY_VERIFY(h.dialog());
        QCOMPARE(h.dialog()->title(), u"已复制到剪贴板"_s);
        const QString text = h.w.p.clipboard.value;
        QVERIFY(text.startsWith(u"Lumavo·个人内容备份 v2\n"_s));
        QVERIFY(text.contains(u"── 键 reflection_a ──\n"_s));
        QCOMPARE(h.dialog()->findChild<QPlainTextEdit*>(u"backupTextBox"_s)->toPlainText(), text);
        QCOMPARE(h.dialog()->findChild<QLabel*>(u"exportLead"_s)->text(),
                 u"你这一台设备上的全部个人内容（2 条记录，5 行文本）已经复制好了。"_s);
        QVERIFY(h.dialog()->findChild<QLabel*>(u"exportLeftOut"_s)->text().contains(u"另有 1 条"_s));
        h.pressAction(0);
        QTRY_VERIFY(!h.dialog());

        // A clipboard that takes nothing: said so, the text stays in the box.
        h.w.p.clipboard.value.clear();
        h.w.p.clipboard.refuseText = true;
        h.tool("exportButton");
        QTRY_VERIFY(h.dialog());
        QCOMPARE(h.dialog()->title(), u"没能复制到剪贴板"_s);
        QCOMPARE(h.dialog()->findChild<QPlainTextEdit*>(u"backupTextBox"_s)->toPlainText(), text);
    }

    // A value holding CRLF goes onto the clipboard as it is: the check that reads it back says copied.
    void exportWithCrlfValues() {
        // The value mixes CRLF and a lone CR; the clipboard must hold it byte for byte, or the
        // read-back check would not report it as copied.
        Hub h(false);
        h.prefs().setString(u"devotional_note_源::题"_s, u"一\r\n二\r三"_s);
        h.prefs().setString(u"devotional_note_index"_s, uR"({"devotional_note_源::题":"2026-01-01"})"_s);
        h.show();
        h.tool("exportButton");
        QTRY_VERIFY(h.dialog());
        QCOMPARE(h.dialog()->title(), u"已复制到剪贴板"_s);
        QVERIFY(h.w.p.clipboard.value.contains(u"一\r\n二\r三"_s));
    }

    // The import and export dialogs show their whole text: the dialog's own area does not scroll, so the
    // backup's box is the only thing that does.
    void dialogsSizeToTheirText_data() {
        QTest::addColumn<QSize>("window");
        QTest::newRow("narrow") << QSize(420, 860);
        QTest::newRow("desktop") << QSize(1280, 720);
        QTest::newRow("low") << QSize(900, 560);
    }
    void dialogsSizeToTheirText() {
        QFETCH(QSize, window);
        Hub h(false);
        h.w.window->resize(window);
        settleEvents();
        h.prefs().setString(u"reflection_a"_s, version(u"答"_s, u"2026-01-01"_s));
        h.show();
        // Returns 0 when the dialog has no scroll area at all, so the check passes either way as
        // long as nothing scrolls.
        const auto outerScrolls = [&] {
            auto* area = h.dialog()->findChild<QScrollArea*>();
            return area ? area->verticalScrollBar()->maximum() : 0;
        };
        h.tool("importButton");
        QTRY_VERIFY(h.dialog());
        settleEvents();
        QCOMPARE(outerScrolls(), 0);
        QLabel* note = nullptr;
        for (QLabel* l : h.dialog()->findChildren<QLabel*>())
            if (l->text().startsWith(u"导入是追加式的"_s))
                note = l;
        QVERIFY(note);
        QWidget* panel = h.dialog()->findChild<QWidget*>(u"alertDialogPanel"_s);
        // The note's rectangle in panel coordinates must lie wholly inside the panel, and its
        // height must reach heightForWidth, so no line is clipped.
        const QRect shown = QRect(note->mapTo(panel, QPoint(0, 0)), note->size());
        QVERIFY(panel->rect().contains(shown));
        QVERIFY(note->height() >= note->heightForWidth(note->width()));
        h.pressAction(0);
        QTRY_VERIFY(!h.dialog());

        h.tool("exportButton");
        QTRY_VERIFY(h.dialog());
        settleEvents();
        QCOMPARE(outerScrolls(), 0);
        h.pressAction(0);
        QTRY_VERIFY(!h.dialog());
    }

    void exportFailure() {
        Hub h;
        // With failReads the export ends in a snack and no dialog opens.
        h.w.p.memoryPrefs()->failReads = true;
        h.tool("exportButton");
        QTRY_COMPARE(h.w.snack(), u"导出失败，请重试"_s);
        QVERIFY(!h.dialog());
    }

    void importFromClipboard() {
        Hub h;
        // The header claims 2 blocks, but only reflection_a is expected to be imported; the other
        // key is not counted. The reflection count and total then read 1.
        h.w.p.clipboard.value = u"Lumavo·个人内容备份 v2\n导出于 x · 共 2 条\n── 键 reflection_a ──\n"_s +
                                version(u"答"_s, u"2026-01-01"_s) + u"\n── 键 other ──\n1\n"_s;
        const int refreshes = profileRefresh().value();
        h.startImport("importFromClipboard");
        QTRY_COMPARE(h.w.snack(), u"已导入 1 条个人内容"_s);
        QCOMPARE(h.page->kinds()[5].count, 1);
        QCOMPARE(h.page->total(), 1);
        // A successful import bumps the profile refresh counter exactly once.
        QCOMPARE(profileRefresh().value(), refreshes + 1);
    }

    void importFromClipboardRefused_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<int>("answer"); // to the question, -1: none asked
        QTest::addColumn<QString>("snack");
        // Spaces, an ideographic space and a newline count as an empty clipboard, and no question
        // is asked.
        QTest::newRow("blank") << u" \u3000\n"_s << -1 << u"剪贴板是空的。请先在旧设备上点「导出」"_s;
        // Text with no block markers asks whether to go on. Cancelling gives no snack, and trying
        // ends in the not-found error.
        QTest::newRow("not a backup, cancelled") << u"购物清单"_s << 0 << QString();
        QTest::newRow("not a backup, tried")
            << u"购物清单"_s << 1 << u"导入失败：没找到备份内容，请确认复制完整"_s;
        // Starts like JSON, so it is rejected as a bad format without the question.
        QTest::newRow("broken json") << u"{\"data\":"_s << -1 << u"导入失败：备份格式不正确"_s;
    }
    void importFromClipboardRefused() {
        QFETCH(QString, clipboard);
        QFETCH(int, answer);
        QFETCH(QString, snack);
        Hub h;
        h.w.p.clipboard.value = clipboard;
        QSignalSpy finished(h.page.data(), &MyRecordsScreen::importFinished);
        h.startImport("importFromClipboard");
        if (answer >= 0) {
            QTRY_VERIFY(h.dialog());
            QCOMPARE(h.dialog()->title(), u"这段内容不像是备份"_s);
            h.pressAction(answer);
        }
        // Every path emits importFinished exactly once and leaves the fresh store without keys.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(h.w.snack(), snack);
        QCOMPARE(h.prefs().keys(), QStringList());
    }

    void importPastedText() {
        Hub h;
        h.startImport("importManually");
        QTRY_VERIFY(h.dialog());
        QCOMPARE(h.dialog()->title(), u"手动粘贴"_s);
        auto* field = h.dialog()->findChild<QPlainTextEdit*>(u"manualPasteField"_s);
        QVERIFY(field);
        field->setFocus();
        // An insightf_ key lands in kind 4, the footprint card.
        typeText(field, u"── 键 insightf_stage_01_1.1_1 ──\n"_s + version(u"脚印"_s, u"2026-01-01"_s));
        h.pressAction(1);
        QTRY_COMPARE(h.w.snack(), u"已导入 1 条个人内容"_s);
        QCOMPARE(h.page->kinds()[4].count, 1);

        h.startImport("importManually");
        // Pressing import on an empty field gives the empty-backup error.
        h.pressAction(1); // empty
        QTRY_COMPARE(h.w.snack(), u"导入失败：备份内容是空的"_s);
    }

    // Pasted text is not dropped by Esc or a tap beside the dialog: that asks first; an empty field, or
    // "取消", closes at once.
    void pastedTextAsksBeforeItCloses_data() {
        QTest::addColumn<bool>("byEsc");
        QTest::newRow("Esc") << true;
        QTest::newRow("tap beside") << false;
    }
    void pastedTextAsksBeforeItCloses() {
        QFETCH(bool, byEsc);
        Hub h;
        // Matches by title and skips closed dialogs, since a closed dialog can still be a child of
        // the window until it is deleted.
        const auto titled = [&h](const QString& title) -> AlertDialog* {
            for (AlertDialog* d : h.w.window->findChildren<AlertDialog*>())
                if (d->title() == title && !d->isClosed())
                    return d;
            return nullptr;
        };
        h.startImport("importManually");
        AlertDialog* paste = titled(u"手动粘贴"_s);
        QVERIFY(paste);
        auto* field = paste->findChild<QPlainTextEdit*>(u"manualPasteField"_s);
        QVERIFY(field);
        const auto dismissIt = [&] {
            if (byEsc)
                QTest::keyClick(field, Qt::Key_Escape);
            else
                QTest::mouseClick(paste, Qt::LeftButton, {}, QPoint(4, 4));
            settleEvents();
        };
        field->setFocus();
        typeText(field, u"── 键 devotional_note_x ──\n笔记"_s);
        dismissIt();
        AlertDialog* ask = titled(u"粘贴的文本还没有导入"_s);
        QVERIFY(ask);
        QCOMPARE(ask->actionButton(0)->text(), u"放弃文本"_s);
        ask->actionButton(1)->click(); // 继续编辑
        settleEvents();
        // Continuing to edit keeps the same dialog instance and the typed text.
        QCOMPARE(titled(u"手动粘贴"_s), paste);
        QCOMPARE(field->toPlainText(), u"── 键 devotional_note_x ──\n笔记"_s);

        dismissIt();
        ask = titled(u"粘贴的文本还没有导入"_s);
        QVERIFY(ask);
        ask->actionButton(0)->click(); // 放弃文本
        settleEvents();
        QTRY_VERIFY(!titled(u"手动粘贴"_s));
        // Discarding closes the paste dialog without writing the typed key.
        QVERIFY(!h.prefs().contains(u"devotional_note_x"_s));

        // Nothing typed, or the text typed and taken away again: no question.
        h.startImport("importManually");
        paste = titled(u"手动粘贴"_s);
        QVERIFY(paste);
        field = paste->findChild<QPlainTextEdit*>(u"manualPasteField"_s);
        field->setFocus();
        // Typing one character and deleting it leaves the field empty again, so dismissing closes
        // the dialog without asking.
        typeText(field, u"x"_s);
        QTest::keyClick(field, Qt::Key_Backspace);
        dismissIt();
        QVERIFY(!titled(u"粘贴的文本还没有导入"_s));
        QTRY_VERIFY(!titled(u"手动粘贴"_s));
    }

    // A cut-off text and values that do not decode: what was left out is said, the device keeps its own.
    void importSaysWhatWasLeftOut_data() {
        QTest::addColumn<QString>("clipboard");
        QTest::addColumn<QString>("snack");
        // The prayers block stops inside its JSON, so it can neither be parsed nor trusted.
        const QString prayers = u"── 键 my_prayers_v1 ──\n[{\"id\":\"9\",\"ti\n"_s;
        const QString note = u"── 键 devotional_note_x ──\n笔记\n"_s;
        // The header says 3, but only note and prayers arrive, so 2 are received. The last block
        // is withheld as possibly incomplete, and only the note is imported.
        QTest::newRow("cut off")
            << u"Lumavo·个人内容备份 v2\n导出于 x · 共 3 条\n"_s + note + prayers
            << u"备份文本不完整：应有 3 条，只收到 2 条，最后 1 条可能不完整，未导入；已导入 1 条"_s;
        // Six blocks lost in the middle: the note before the gap runs on into the last one's text.
        QTest::newRow("cut off, device note kept")
            << u"Lumavo·个人内容备份 v2\n导出于 x · 共 10 条\n── 键 devotional_note_mine ──\n开头\n结尾\n"_s +
                   note + u"── 键 devotional_note_y ──\n又一篇\n"_s + prayers
            << u"备份文本不完整：应有 10 条，只收到 4 条，最后 1 条可能不完整，未导入；已导入 2 条；1 条与本机内容不同，保留本机的"_s;
        // The count matches, so the broken prayers block is reported as damaged, and the device's
        // prayers stay.
        QTest::newRow("damaged") << u"Lumavo·个人内容备份 v2\n导出于 x · 共 2 条\n"_s + note + prayers
                                 << u"已导入 1 条个人内容，1 条已损坏，本机原有的内容保留不变"_s;
        // Header 4, 3 received. The reflection block comes last and is withheld, the prayers block
        // is damaged, and only the note is imported.
        QTest::newRow("both")
            << u"Lumavo·个人内容备份 v2\n导出于 x · 共 4 条\n"_s + prayers + note +
                   u"── 键 reflection_a ──\n[]\n"_s
            << u"备份文本不完整：应有 4 条，只收到 3 条，最后 1 条可能不完整，未导入；已导入 1 条；1 条已损坏，本机原有的内容保留不变"_s;
        // 9 MB of text is over the 8 MB limit, so nothing is imported at all.
        QTest::newRow("too large") << u"── 键 devotional_note_x ──\n"_s + QString(9 * 1024 * 1024, u'x')
                                   << u"导入失败：备份文本超过 8 MB，不像是本应用导出的备份，没有导入"_s;
    }
    void importSaysWhatWasLeftOut() {
        QFETCH(QString, clipboard);
        QFETCH(QString, snack);
        Hub h;
        const QString stored = uR"([{"id":"1","title":"本机"}])"_s;
        h.prefs().setString(u"my_prayers_v1"_s, stored);
        h.prefs().setString(u"devotional_note_mine"_s, u"本机"_s);
        h.w.p.clipboard.value = clipboard;
        h.startImport("importFromClipboard");
        QTRY_COMPARE(h.w.snack(), snack);
        // Every row leaves the device's own prayers and note unchanged, and the withheld or
        // refused reflection key never appears.
        QCOMPARE(h.prefs().getString(u"my_prayers_v1"_s), stored);
        QCOMPARE(h.prefs().getString(u"devotional_note_mine"_s), u"本机"_s);
        QVERIFY(!h.prefs().contains(u"reflection_a"_s));
    }

    void importStoreFailure() {
        Hub h;
        h.w.p.clipboard.value = u"── 键 reflection_a ──\n1\n"_s;
        // With failWrites the import ends in a generic failure snack.
        h.w.p.memoryPrefs()->failWrites = true;
        h.startImport("importFromClipboard");
        QTRY_COMPARE(h.w.snack(), u"导入失败，请检查内容是否完整"_s);
    }

    // The hub closed under its open dialog: nothing runs on it afterwards.
    void closedWhileAsking() {
        Hub h;
        h.tool("importButton");
        QTRY_VERIFY(h.dialog());
        // Popping the hub while its import dialog is open must destroy the screen; afterwards no
        // snack may appear from the dialog's handlers.
        h.stack->popNow();
        flushPostedEvents();
        settleEvents();
        QVERIFY(!h.page);
        QCOMPARE(h.w.snack(), QString());
    }
};

// QTEST_MAIN runs each private slot; the moc include is needed because Q_OBJECT is declared in
// this source file.
QTEST_MAIN(TstMyRecordsScreen)
#include "tst_my_records_screen.moc"
