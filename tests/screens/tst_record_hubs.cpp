/*
 * Exercises the reflection, action plan and insight hub screens in a shown window. Each test seeds
 * the preferences store with JSON version arrays or cell strings under hand-built keys, pushes a
 * hub onto a navigation stack, clicks buttons on rows of the hub's record list and answers any
 * alert dialog. The helpers find a shown row by kind and text, click one of its buttons at its
 * centre, and gather shown titles for each row kind. Events are settled after every push, click
 * and answer, so the list has reloaded before the next lookup. Each test then checks both the list
 * and which keys the store still holds.
 */
#include "screens/action_plan_hub_screen.h"
#include "screens/insight_hub_screen.h"
#include "screens/privacy_note_screen.h"
#include "screens/reflection_hub_screen.h"
#include "ui/alert_dialog.h"
#include "ui/app_bar.h"
#include "ui/navigation_stack.h"
#include "ui/placeholder_page.h"
#include "widgets/record_list_view.h"

#include "support/flush_posted_events.h"
#include "support/prepare_widget_tests.h"
#include "support/widget_window.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace Qt::StringLiterals;
using namespace lumavo::test;
using Kind = RecordRow::Kind;

namespace {

// Builds the JSON array a hub reads as one record's versions, with one object per (id, text) pair
// and a fixed createdAt. For example, {{"b","one"},{"c","one again"}} gives a two-element array.
// The text is spliced in as it stands, so it must hold no quote or backslash.
QString versions(std::initializer_list<std::pair<const char*, const char*>> idText) {
    QStringList parts;
    for (const auto& [id, text] : idText)
        parts << QStringLiteral(R"({"id":"%1","text":"%2","createdAt":"2026-03-01T09:00:00.000"})")
                     .arg(QString::fromUtf8(id), QString::fromUtf8(text));
    // An empty list of pairs gives "[]".
    return u'[' + parts.join(u',') + u']';
}

// A window with a navigation stack holding the hub.
struct HubWindow {
    WidgetWindow w{QSize(480, 800)};
    NavigationStack* stack = new NavigationStack;
    HubWindow() {
        // Zero margins let the stack fill the whole window. Adding the stack to the layout also
        // gives the stack created with new a parent.
        w.layout->setContentsMargins(0, 0, 0, 0);
        w.layout->addWidget(stack);
        w.window->show();
    }
    // Pushes the hub and settles events, so the hub's first load is done before the caller reads
    // its list. The pointer comes back with its concrete type, which allows hub-specific calls
    // such as list() or recordsButton().
    template <typename Hub> Hub* open(Hub* hub) {
        stack->push(hub);
        settleEvents();
        return hub;
    }
    // Returns the first AlertDialog among the window's children, or null when none is open. Tests
    // assert null to show that an action asked nothing.
    AlertDialog* dialog() const { return w.window->findChild<AlertDialog*>(); }
    // Waits until a dialog exists, clicks its action button by index, and settles events. In these
    // tests 0 leaves the store untouched and 1 carries out the erase.
    void answer(int action) {
        QTRY_VERIFY(dialog() != nullptr);
        QTest::mouseClick(dialog()->actionButton(action), Qt::LeftButton);
        settleEvents();
    }
};

// Returns the index of the first shown row of the given kind whose title, chip or subtitle equals
// the text. click checks that the index is not negative, so a missing row fails there.
int rowWith(RecordListView* list, Kind kind, const QString& text) {
    return list->findShown([&](const RecordRow& r) {
        return r.kind == kind && (r.title == text || r.chip == text || r.subtitle == text);
    });
}

void click(RecordListView* list, int row, int button) {
    // A failing QVERIFY only returns from this helper. The calling test goes on and fails again at
    // its own later checks.
    QVERIFY(row >= 0);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->buttonCenter(row, button));
    settleEvents();
}

// Returns the shown titles of one kind in list order, using the chip for rows whose title is
// empty.
QStringList titles(RecordListView* list, Kind kind) {
    QStringList out;
    for (const RecordRow& r : list->shownRows())
        if (r.kind == kind)
            out << (r.title.isEmpty() ? r.chip : r.title);
    return out;
}

} // namespace

class TstRecordHubs : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }
    // Posted events are flushed after each test function, before the next one builds its own
    // window.
    void cleanup() { flushPostedEvents(); }

    void reflectionDeletesActOnTheStoredKey();
    void reflectionEraseAsksAndCancelChangesNothing();
    void failedDeleteNeitherReloadsNorLosesData();
    void sectionsSortByStageThenSection();
    void actionPlanCellsByStoredKey();
    void insightEraseByStoredKey();
    void insightBannerAndRecordsButtonOpenPlaceholders();
    void emptyPages();
};

void TstRecordHubs::reflectionDeletesActOnTheStoredKey() {
    HubWindow h;
    auto& prefs = h.w.p.prefs();
    // The caption's count of 3 is the one version under "_01" plus the two under "_1".
    prefs.setString(QStringLiteral("reflection_stage_03_3.2_01"), versions({{"a", "zero-one"}}));
    prefs.setString(QStringLiteral("reflection_stage_03_3.2_1"),
                    versions({{"b", "one"}, {"c", "one again"}}));
    auto* hub = h.open(new ReflectionHubScreen);
    RecordListView* list = hub->list();
    // Both keys read as question 1; neither hides the other.
    QCOMPARE(titles(list, Kind::ItemHead), QStringList({u"叩问 1"_s, u"叩问 1"_s}));
    QCOMPARE(titles(list, Kind::Caption), QStringList{u"共 3 条反思 · 仅存本机"_s});
    QCOMPARE(titles(list, Kind::GroupHead), QStringList{u"我的反思 03.3.2 里"_s});

    // Deleting a version asks nothing and hits the key it was read from.
    click(list, rowWith(list, Kind::Version, QStringLiteral("zero-one")), 0);
    QVERIFY(h.dialog() == nullptr);
    // Only the "_01" key is gone. The "_1" key and its two versions are intact, so one item head
    // remains.
    QVERIFY(!prefs.contains(QStringLiteral("reflection_stage_03_3.2_01")));
    QVERIFY(prefs.contains(QStringLiteral("reflection_stage_03_3.2_1")));
    QCOMPARE(titles(list, Kind::ItemHead).size(), 1);

    // An item head's button erases every version of that question, so it asks first. Answer 1
    // confirms, and with the last key gone the hub shows its empty page instead of the list.
    click(list, rowWith(list, Kind::ItemHead, QStringLiteral("叩问 1")), 0);
    QCOMPARE(h.dialog()->title(), QStringLiteral("擦除这一问的全部反思？"));
    h.answer(1);
    QVERIFY(!prefs.contains(QStringLiteral("reflection_stage_03_3.2_1")));
    QVERIFY(hub->showsEmpty());
    QCOMPARE(hub->emptyText(),
             QStringLiteral("还没有任何反思\n在任意一里的「井边叩问」问题下，写下你的回应，会留在这里。"));
}

// Cancelling must leave the key and emit no reloaded signal, whether it is done by a click or by
// Return on the initially focused button.
void TstRecordHubs::reflectionEraseAsksAndCancelChangesNothing() {
    HubWindow h;
    auto& prefs = h.w.p.prefs();
    const QString key = QStringLiteral("reflection_stage_01_zhu_2");
    prefs.setString(key, versions({{"a", "text"}}));
    auto* hub = h.open(new ReflectionHubScreen);
    // The spy is attached after the first load, so it counts only reloads caused by the clicks
    // below.
    QSignalSpy reloads(hub, &RecordHubPage::reloaded);
    click(hub->list(), rowWith(hub->list(), Kind::ItemHead, QStringLiteral("叩问 2")), 0);
    QVERIFY(h.dialog() != nullptr);
    // Only the presence of a QLabel inside the dialog is checked.
    QVERIFY(h.dialog()->findChild<QLabel*>() != nullptr);
    h.answer(0);
    QVERIFY(prefs.contains(key));
    QCOMPARE(reloads.count(), 0);
    // The dialog opens on 取消: Enter erases nothing either.
    click(hub->list(), rowWith(hub->list(), Kind::ItemHead, QStringLiteral("叩问 2")), 0);
    QVERIFY(h.dialog() != nullptr);
    QCOMPARE(QApplication::focusWidget(), h.dialog()->actionButton(0));
    // Return goes to the focused button 0, and QTRY_VERIFY then waits for the dialog to be gone.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTRY_VERIFY(h.dialog() == nullptr);
    QVERIFY(prefs.contains(key));
    QCOMPARE(reloads.count(), 0);
}

// With writes failing, deleting the only version must neither emit reloaded nor drop the row or
// the key.
void TstRecordHubs::failedDeleteNeitherReloadsNorLosesData() {
    HubWindow h;
    auto& prefs = h.w.p.prefs();
    const QString key = QStringLiteral("actionplan_stage_02_2.1_1");
    prefs.setString(key, versions({{"a", "plan"}}));
    auto* hub = h.open(new ActionPlanHubScreen);
    QSignalSpy reloads(hub, &RecordHubPage::reloaded);
    // failWrites makes the in-memory store reject writes. It is switched off again before the
    // store and the list are read back.
    h.w.p.memoryPrefs()->failWrites = true;
    click(hub->list(), rowWith(hub->list(), Kind::Version, QStringLiteral("plan")), 0);
    QCOMPARE(reloads.count(), 0);
    h.w.p.memoryPrefs()->failWrites = false;
    QVERIFY(prefs.contains(key));
    QVERIFY(rowWith(hub->list(), Kind::Version, QStringLiteral("plan")) >= 0);
}

// Seven keys whose stage and section parts sort differently as text than as numbers. Each key
// holds one version, so each one makes one group.
void TstRecordHubs::sectionsSortByStageThenSection() {
    HubWindow h;
    auto& prefs = h.w.p.prefs();
    for (const char* k :
         {"reflection_stage_10_10.1_1", "reflection_stage_03_3.10_1", "reflection_stage_03_3.9_1",
          "reflection_stage_03_zhu_1", "reflection_stage_99999999999999999999_9.1_1",
          "reflection_stage_04_4.1_1", "reflection_stage_03_3.1000_1"})
        prefs.setString(QString::fromUtf8(k), versions({{"a", "x"}}));
    // In the expected order, stage 03's "zhu" group comes before its numbered sections, and 3.9,
    // 3.10 and 3.1000 follow numerically. The 20-digit stage exceeds the 64-bit unsigned maximum
    // of 18446744073709551615 and still sorts last.
    auto* hub = h.open(new ReflectionHubScreen);
    // Tuples, not stage x 1000 + section: 3.1000 stays in stage 3, and a long digit run is just large.
    QCOMPARE(titles(hub->list(), Kind::GroupHead),
             QStringList({u"我的反思 03.zhu 里"_s, u"我的反思 03.3.9 里"_s, u"我的反思 03.3.10 里"_s,
                          u"我的反思 03.3.1000 里"_s, u"我的反思 04.4.1 里"_s, u"我的反思 10.10.1 里"_s,
                          u"我的反思 99999999999999999999.9.1 里"_s}));
}

// Cell keys carry table, row and column after the section. The "cut" key stops at the section, and
// the "odd" key writes its row as "01".
void TstRecordHubs::actionPlanCellsByStoredKey() {
    HubWindow h;
    auto& prefs = h.w.p.prefs();
    const QString cut = QStringLiteral("actionplan_cell_stage_03_3.2");
    const QString full = QStringLiteral("actionplan_cell_stage_03_3.2_0_1_2");
    const QString odd = QStringLiteral("actionplan_cell_stage_03_3.2_0_01_2");
    prefs.setString(cut, QStringLiteral("cut short"));
    prefs.setString(full, QStringLiteral("full"));
    prefs.setString(odd, QStringLiteral("odd"));
    // A whitespace-only cell is stored but not counted: there are four cell keys, yet the caption
    // and the group subtitle both say 3 filled.
    prefs.setString(QStringLiteral("actionplan_cell_stage_03_3.2_0_2_1"), QStringLiteral("   "));
    auto* hub = h.open(new ActionPlanHubScreen);
    RecordListView* list = hub->list();
    QCOMPARE(titles(list, Kind::Caption), QStringList{u"共 0 条行动计划 · 表格填了 3 格 · 仅存本机"_s});
    QCOMPARE(list->shownRow(rowWith(list, Kind::GroupHead, u"我的行动计划 03.3.2 里"_s)).subtitle,
             QStringLiteral("0 个路标 · 表格填了 3 格"));
    // By table, row and column; "0_01_2" and "0_1_2" are the same place and keep the store's key order.
    QCOMPARE(titles(list, Kind::Cell), QStringList({u"cut short"_s, u"odd"_s, u"full"_s}));
    // Worked case: "cut short" has no indices and reads as 第1表 · 第0行 第0列. "full" ends in "_0_1_2"
    // and shows 第1表 · 第1行 第2列, so the table index is shown one higher while row and column are
    // shown as stored.
    QCOMPARE(list->shownRow(rowWith(list, Kind::Cell, u"cut short"_s)).subtitle,
             QStringLiteral("第1表 · 第0行 第0列"));
    QCOMPARE(list->shownRow(rowWith(list, Kind::Cell, u"full"_s)).subtitle,
             QStringLiteral("第1表 · 第1行 第2列"));

    // Deleting one cell asks nothing and removes only its own key.
    click(list, rowWith(list, Kind::Cell, u"cut short"_s), 0);
    QVERIFY(h.dialog() == nullptr);
    QVERIFY(!prefs.contains(cut));
    QVERIFY(prefs.contains(full));
    QVERIFY(prefs.contains(odd));

    // The 表格填写 item head erases the section's cells after confirmation. With both remaining filled
    // cells gone, the hub is empty.
    click(list, rowWith(list, Kind::ItemHead, u"表格填写"_s), 0);
    QVERIFY(h.dialog() != nullptr);
    QCOMPARE(h.dialog()->title(), QStringLiteral("擦除本里表格的全部填写？"));
    h.answer(1);
    QVERIFY(!prefs.contains(full));
    QVERIFY(!prefs.contains(odd));
    QVERIFY(hub->showsEmpty());
}

// Two insight keys both read as 亮光 1, while the "insightw" key lands in a second group for the
// same section. Erasing one block must remove exactly its own key.
void TstRecordHubs::insightEraseByStoredKey() {
    HubWindow h;
    auto& prefs = h.w.p.prefs();
    const QString a = QStringLiteral("insight_stage_03_3.2_01");
    const QString b = QStringLiteral("insight_stage_03_3.2_1");
    prefs.setString(a, versions({{"a", "lamp zero-one"}}));
    prefs.setString(b, versions({{"b", "lamp one"}}));
    prefs.setString(QStringLiteral("insightw_stage_03_3.2_2"), versions({{"c", "case"}}));
    auto* hub = h.open(new InsightHubScreen);
    RecordListView* list = hub->list();
    QCOMPARE(titles(list, Kind::Caption), QStringList{u"共 3 条心得 · 只存在你自己的设备上 · 从不上传"_s});
    QCOMPARE(titles(list, Kind::GroupHead).size(), 2);
    QVERIFY(titles(list, Kind::GroupHead).contains(u"第 03 程 · 3.2 · 路上的灯"_s));
    QVERIFY(titles(list, Kind::GroupHead).contains(u"第 03 程 · 3.2 · 同是路人"_s));

    const int first = rowWith(list, Kind::ItemHead, u"亮光 1"_s);
    QVERIFY(first >= 0);
    // The row after the item head is that block's first version. Its text shows which of the two
    // same-numbered blocks the list put first.
    const QString shownText = list->shownRow(first + 1).title;
    click(list, first, 0);
    QCOMPARE(h.dialog()->title(), QStringLiteral("擦除亮光 1的全部心得？"));
    h.answer(1);
    // Exactly the key whose block was tapped is gone.
    const QString gone = shownText == u"lamp zero-one" ? a : b;
    const QString kept = gone == a ? b : a;
    QVERIFY(!prefs.contains(gone));
    QVERIFY(prefs.contains(kept));
    // After the reload exactly one 亮光 1 block remains.
    QCOMPARE(titles(list, Kind::ItemHead).count(u"亮光 1"_s), 1);
}

// The insight banner opens the privacy note. A hub's records button pushes the page its factory
// makes, or a PlaceholderPage for 我的记录 when no factory is given.
void TstRecordHubs::insightBannerAndRecordsButtonOpenPlaceholders() {
    HubWindow h;
    h.w.p.prefs().setString(QStringLiteral("insightf_stage_01_1.1_1"), versions({{"a", "x"}}));
    auto* hub = h.open(new InsightHubScreen);
    // The banner's index is taken from the shown rows, and the click goes to the row's centre
    // rather than to a button.
    const int banner = hub->list()->findShown([](const RecordRow& r) { return r.kind == Kind::Banner; });
    QTest::mouseClick(hub->list()->viewport(), Qt::LeftButton, {}, hub->list()->rowCenter(banner));
    settleEvents();
    auto* privacy = qobject_cast<PrivacyNoteScreen*>(h.stack->top());
    QVERIFY(privacy);
    QCOMPARE(privacy->appBar()->title(), QStringLiteral("写下的都只属于你"));
    // popNow takes the privacy note off, so the next hub is pushed straight above the insight hub.
    h.stack->popNow();
    settleEvents();

    int made = 0;
    // The factory counts its calls, so one click must call it exactly once.
    auto* reflections = h.open(new ReflectionHubScreen([&made] {
        ++made;
        return new PlaceholderPage(QStringLiteral("records"));
    }));
    reflections->recordsButton()->click();
    settleEvents();
    QCOMPARE(made, 1);
    h.stack->popNow();
    // This hub is built without a factory, so its records button falls back to a PlaceholderPage.
    auto* plain = h.open(new ActionPlanHubScreen);
    plain->recordsButton()->click();
    settleEvents();
    QCOMPARE(qobject_cast<PlaceholderPage*>(h.stack->top())->standsFor(), QStringLiteral("我的记录"));
}

// A key whose last part "x" is not a number yields no record, so after loading the insight hub
// shows its empty page. The action plan hub, with no keys at all, shows its own empty text.
void TstRecordHubs::emptyPages() {
    HubWindow h;
    h.w.p.prefs().setString(QStringLiteral("insight_stage_01_1.1_x"), versions({{"a", "no number"}}));
    auto* insight = h.open(new InsightHubScreen);
    QVERIFY(!insight->isLoading());
    QVERIFY(insight->showsEmpty());
    QVERIFY(insight->emptyText().startsWith(QStringLiteral("还没有心得\n")));
    // The second hub is pushed over the first on the same stack.
    auto* plans = h.open(new ActionPlanHubScreen);
    QCOMPARE(plans->emptyText(),
             QStringLiteral(
                 "还没有任何行动计划\n在任意一里的「今日当行的路」挑战下，写下你的行动计划，会留在这里。"));
}

// QTEST_MAIN supplies main(), which creates the application object and runs each private slot in
// order.
QTEST_MAIN(TstRecordHubs)
#include "tst_record_hubs.moc"
