/*
 * Tests the alert dialog through both ways in: the awaited show, which resumes with the pressed
 * action's index or -1 on dismissal, and open, which returns the dialog for inspection and whose
 * result() task is driven with runTask. The cases cover dismissal, plain-text content, actions
 * that stay open, focus that is kept inside and given back, which action Enter presses, and a
 * window deleted while a dialog waits. Animations are off for the whole run, and posted events are
 * flushed after every case.
 */
#include "ui/alert_dialog.h"

#include "support/run_task.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

using namespace lumavo;

namespace {

// result starts at -2, which is neither an action index nor the -1 of a dismissal, so an outcome
// that was never set shows up in a comparison.
struct Outcome {
    bool done = false;
    int result = -2;
};

// QCoro tasks start eagerly: by the time ask returns, show has put the dialog up and the task
// waits at co_await; done only turns true after it resumes.
QCoro::Task<void> ask(QWidget* window, QString title, QString text, QList<AlertAction> actions,
                      AlertDialogOptions options, Outcome* out) {
    out->result = co_await AlertDialog::show(window, title, text, actions, options);
    out->done = true;
}

// Null when the window has no dialog open.
AlertDialog* openDialog(QWidget& window) {
    return window.findChild<AlertDialog*>();
}

// Actions from short codes: a leading "!" marks a destructive action, a trailing "^" a raised one and a
// trailing "~" one in the destructive look.
QList<AlertAction> actionsOf(const QStringList& rows) {
    QList<AlertAction> out;
    for (QString row : rows) {
        AlertAction a;
        a.destructive = row.startsWith(u'!');
        if (a.destructive)
            row.remove(0, 1);
        if (row.endsWith(u'^'))
            a.role = ButtonRole::Raised;
        else if (row.endsWith(u'~'))
            a.role = ButtonRole::Destructive;
        // Only a role marker is chopped: "!删除^" gives a destructive Raised action named "删除", and
        // "擦除~" gives a non-destructive action in the Destructive role.
        if (a.role != ButtonRole::Text)
            row.chop(1);
        a.text = row;
        out << a;
    }
    return out;
}

} // namespace

class TstAlertDialog : public QObject {
    Q_OBJECT
private slots:
    // Set once, before any case.
    void initTestCase() { Overlay::setAnimationsEnabled(false); }
    // Delivers whatever a case left posted before the next case begins.
    void cleanup() { QCoreApplication::sendPostedEvents(); }
    void actionGivesItsIndex_data();
    void actionGivesItsIndex();
    void dismissal_data();
    void dismissal();
    void textIsPlainAndTitleOptional();
    void actionThatStaysOpenAndActionsThatChange();
    void contentClosesIt();
    void focusStaysInsideAndComesBack();
    void enterPressesTheDefaultAction_data();
    void enterPressesTheDefaultAction();
    void aDestructiveActionIsNeverTheDefault_data();
    void aDestructiveActionIsNeverTheDefault();
    void windowGoneWhileShown_data();
    void windowGoneWhileShown();
};

void TstAlertDialog::actionGivesItsIndex_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("取消") << 0;
    QTest::newRow("擦除") << 1;
}

// The row name is the text of the button the row clicks, and index is both that button and the
// expected result.
void TstAlertDialog::actionGivesItsIndex() {
    QFETCH(int, index);
    QWidget window;
    window.resize(480, 800);
    window.show();
    Outcome out;
    auto task = ask(&window, "擦除这一问的全部反思？", "将删除该问题下保存过的所有版本，且不可恢复。",
                    {{"取消"}, {"擦除", ButtonRole::Destructive}}, {}, &out);
    AlertDialog* d = openDialog(window);
    QVERIFY(d && d->isVisible());
    QCOMPARE(d->actionCount(), 2);
    QCOMPARE(d->actionButton(1)->text(), QStringLiteral("擦除"));
    // The Destructive role shows up as the buttonRole property "destructive".
    QCOMPARE(d->actionButton(1)->property("buttonRole").toString(), QStringLiteral("destructive"));
    QVERIFY(d->actionButton(0)->isVisible());
    QTest::mouseClick(d->actionButton(index), Qt::LeftButton);
    test::runTask(std::move(task));
    QCOMPARE(out.result, index);
}

void TstAlertDialog::dismissal_data() {
    QTest::addColumn<bool>("dismissible");
    QTest::addColumn<bool>("byEsc");
    QTest::newRow("tap outside") << true << false;
    QTest::newRow("esc") << true << true;
    QTest::newRow("forced: tap outside") << false << false;
    QTest::newRow("forced: esc") << false << true;
}

void TstAlertDialog::dismissal() {
    QFETCH(bool, dismissible);
    QFETCH(bool, byEsc);
    QWidget window;
    window.resize(480, 800);
    window.show();
    Outcome out;
    AlertDialogOptions options;
    options.dismissible = dismissible;
    auto task = ask(&window, "⚠️ 必须更新到 v7.7.0", "此版本为强制更新",
                    {{"立即更新", ButtonRole::Raised}}, options, &out);
    AlertDialog* d = openDialog(window);
    // The point (5, 5) is first checked to lie off the panel, so the click below lands on the
    // backdrop.
    QVERIFY(!d->findChild<QWidget*>("alertDialogPanel")->geometry().contains(QPoint(5, 5)));
    // Esc goes to the focused widget when there is one, as a real key press would.
    if (byEsc)
        QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key_Escape);
    else
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(5, 5));
    // One pass lets a dismissal resume the task; for a forced dialog done stays false and result
    // stays -2.
    QCoreApplication::processEvents();
    QCOMPARE(out.done, dismissible);
    if (dismissible) {
        QCOMPARE(out.result, -1);
    } else {
        // A forced dialog ignores both the tap and Esc but still closes through its action, with
        // 0.
        QVERIFY(d->isVisible());
        QTest::mouseClick(d->actionButton(0), Qt::LeftButton);
        test::runTask(std::move(task));
        QCOMPARE(out.result, 0);
    }
}

void TstAlertDialog::textIsPlainAndTitleOptional() {
    QWidget window;
    window.resize(480, 800);
    window.show();
    // The title is empty, so the title label exists but stays hidden until setTitle gives it text.
    AlertDialog* d = AlertDialog::open(&window, {}, AlertDialog::textLabel("<b>不是粗体</b>"), {{"好的"}});
    auto* text = d->findChild<QLabel*>("alertDialogText");
    QVERIFY(text);
    // The markup must show as written, not as bold.
    QCOMPARE(text->textFormat(), Qt::PlainText);
    QCOMPARE(text->text(), QStringLiteral("<b>不是粗体</b>"));
    QVERIFY(!d->findChild<QLabel*>("alertDialogTitle")->isVisible());
    d->setTitle("这一里，你走完了");
    QVERIFY(d->findChild<QLabel*>("alertDialogTitle")->isVisible());
    QCOMPARE(d->title(), QStringLiteral("这一里，你走完了"));
    // Nothing else ends this dialog, so the case closes it itself.
    d->close(-1);
}

void TstAlertDialog::actionThatStaysOpenAndActionsThatChange() {
    QWidget window;
    window.resize(480, 800);
    window.show();
    // Opened with no actions at all; setActions gives it some later.
    AlertDialog* d = AlertDialog::open(&window, "更新", AlertDialog::textLabel("正在下载..."), {});
    QCOMPARE(d->actionCount(), 0);
    // The third field false keeps the dialog open: the click only emits actionTriggered with index
    // 0.
    d->setActions({{"重试", ButtonRole::Text, false}});
    QSignalSpy triggered(d, &AlertDialog::actionTriggered);
    QTest::mouseClick(d->actionButton(0), Qt::LeftButton);
    QCOMPARE(triggered.size(), 1);
    QCOMPARE(triggered.at(0).at(0).toInt(), 0);
    QVERIFY(d->isVisible());
    QVERIFY(!d->isClosed());
    d->setActions({{"关闭"}});
    QCOMPARE(d->actionCount(), 1);
    QCOMPARE(d->actionButton(0)->text(), QStringLiteral("关闭"));
    // The result task is taken before the closing click and run after it; it yields 0, the index
    // of the new action.
    auto result = d->result();
    QTest::mouseClick(d->actionButton(0), Qt::LeftButton);
    QCOMPARE(test::runTask(std::move(result)), 0);
}

void TstAlertDialog::contentClosesIt() {
    QWidget window;
    window.resize(480, 800);
    window.show();
    auto* content = new QLabel("手动粘贴");
    AlertDialog* d = AlertDialog::open(&window, "导入个人内容", content, {{"取消"}});
    // of() finds the dialog from the widget placed as its content, so content can close it without
    // a pointer to the dialog.
    QCOMPARE(AlertDialog::of(content), d);
    auto result = d->result();
    // The code passed to close need not be an action index: 5 comes back unchanged.
    QVERIFY(AlertDialog::close(content, 5));
    QCOMPARE(test::runTask(std::move(result)), 5);
}

void TstAlertDialog::focusStaysInsideAndComesBack() {
    QWidget window;
    window.resize(480, 800);
    auto* behind = new QPushButton("背后", &window);
    window.show();
    // setFocus only moves application focus inside an active window, so the case waits for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    behind->setFocus();
    QCOMPARE(QApplication::focusWidget(), behind);
    AlertDialog* d =
        AlertDialog::open(&window, "退出登录", AlertDialog::textLabel("是否保留本机上的个人内容？"),
                          {{"清除全部"}, {"保留个人内容", ButtonRole::Raised}});
    // It opens on its default action, the raised one.
    QCOMPARE(QApplication::focusWidget(), d->actionButton(1));
    // Tab and Backtab cycle through the two actions only: Tab from the last wraps to the first and
    // never reaches behind.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d->actionButton(0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), d->actionButton(1));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), d->actionButton(0));
    auto result = d->result();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // presses the focused action
    QCOMPARE(test::runTask(std::move(result)), 0);
    // Once the dialog closes, focus returns to the widget that held it before.
    QCOMPARE(QApplication::focusWidget(), behind);
}

void TstAlertDialog::enterPressesTheDefaultAction_data() {
    QTest::addColumn<int>("tabs");
    QTest::addColumn<bool>("withField");
    QTest::addColumn<int>("result");
    // Three actions, the middle one raised: it is the default.
    QTest::newRow("at once") << 0 << false << 1;
    // One Tab moves focus from the default, index 1, to index 2, and Enter presses the focused
    // action, not the default.
    QTest::newRow("after a Tab: the focused action") << 1 << false << 2;
    // Enter in a line edit of the content still presses the default, 1.
    QTest::newRow("from a field of the content") << 0 << true << 1;
}

void TstAlertDialog::enterPressesTheDefaultAction() {
    QFETCH(int, tabs);
    QFETCH(bool, withField);
    QFETCH(int, result);
    QWidget window;
    window.resize(480, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QWidget* content = nullptr;
    if (withField) {
        content = new QLineEdit;
        content->setObjectName("dialogField");
    } else {
        content = AlertDialog::textLabel("还有未保存的文字");
    }
    AlertDialog* d = AlertDialog::open(&window, "离开", content,
                                       {{"继续编辑"}, {"保存并离开", ButtonRole::Raised}, {"放弃"}});
    // The raised action is the default even in the middle.
    QCOMPARE(d->defaultButton(), d->actionButton(1));
    if (withField) {
        content->setFocus();
        QTest::keyClicks(content, "ok");
    }
    for (int i = 0; i < tabs; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    auto answer = d->result();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(test::runTask(std::move(answer)), result);

    // Without a raised action the last one is the default; Enter on the keypad does the same.
    AlertDialog* plain =
        AlertDialog::open(&window, "提示", AlertDialog::textLabel("好的"), {{"取消"}, {"确定"}});
    auto second = plain->result();
    // Key_Enter is the keypad key and Key_Return the main one; both press the default, here the
    // last plain action, so the result is 1.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
    QCOMPARE(test::runTask(std::move(second)), 1);
}

void TstAlertDialog::aDestructiveActionIsNeverTheDefault_data() {
    QTest::addColumn<QStringList>("actions");
    QTest::addColumn<int>("focused"); // -1: no action
    QTest::addColumn<int>("onEnter"); // -2: Enter leaves the dialog open
    // focused is both the expected default and the action that holds focus; here the raised action
    // is destructive, so both fall to 取消 at 0.
    QTest::newRow("delete, raised") << QStringList{"取消", "!删除^"} << 0 << 0;
    QTest::newRow("erase, flat") << QStringList{"取消", "!擦除"} << 0 << 0;
    QTest::newRow("erase in the destructive look") << QStringList{"取消", "擦除~"} << 0 << 0;
    // The destructive action comes first, and the raised keep at 1 is default and focus.
    QTest::newRow("wipe beside a raised keep") << QStringList{"!清除全部", "保留个人内容^"} << 1 << 1;
    QTest::newRow("discard between two that keep")
        << QStringList{"继续编辑", "放弃~", "保存并离开^"} << 2 << 2;
    // With a destructive action alone, no action is default or focused.
    QTest::newRow("nothing but a delete") << QStringList{"!删除^"} << -1 << -2;
}

// A dialog that deletes, erases or wipes opens on an action that keeps, and Enter presses that one.
void TstAlertDialog::aDestructiveActionIsNeverTheDefault() {
    QFETCH(QStringList, actions);
    QFETCH(int, focused);
    QFETCH(int, onEnter);
    QWidget window;
    window.resize(480, 800);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    AlertDialog* d = AlertDialog::open(&window, "删除祷告", AlertDialog::textLabel("删除后不可恢复。"),
                                       actionsOf(actions));
    QCOMPARE(d->defaultButton(), d->actionButton(focused));
    QWidget* focus = QApplication::focusWidget();
    // Some widget must hold focus even when no action does.
    QVERIFY(focus);
    QCOMPARE(focus == d->actionButton(focused), focused >= 0);
    if (focused < 0)
        QVERIFY(!d->actionButton(0)->hasFocus());
    auto answer = d->result();
    QTest::keyClick(focus, Qt::Key_Return);
    // -2 marks the row where Enter does nothing: the dialog stays open and is closed by hand, so
    // the task resumes with -1.
    if (onEnter == -2) {
        QVERIFY(!d->isClosed());
        d->close(-1);
        QCOMPARE(test::runTask(std::move(answer)), -1);
    } else {
        QCOMPARE(test::runTask(std::move(answer)), onEnter);
    }
}

void TstAlertDialog::windowGoneWhileShown_data() {
    QTest::addColumn<bool>("closedFirst");
    QTest::newRow("still open") << false;
    QTest::newRow("closed, not yet resumed") << true;
}

// The window goes (the app quits, a page is torn down) while a dialog waits: the caller resumes once with
// -1, or with the action already pressed, and nothing is freed twice.
void TstAlertDialog::windowGoneWhileShown() {
    QFETCH(bool, closedFirst);
    // On the heap, so the case can delete it while the dialog waits.
    auto* window = new QWidget;
    window->resize(480, 800);
    window->show();
    Outcome out;
    auto task = ask(window, "退出登录", "确定退出吗？", {{"取消"}, {"退出", ButtonRole::Raised}}, {}, &out);
    AlertDialog* d = openDialog(*window);
    QVERIFY(d);
    // Pressing 退出 closes the dialog with 1 before the window goes, while the task has not resumed
    // yet.
    if (closedFirst)
        QTest::mouseClick(d->actionButton(1), Qt::LeftButton);
    // Deleting the window takes its child dialog with it.
    delete window;
    test::runTask(std::move(task));
    QVERIFY(out.done);
    QCOMPARE(out.result, closedFirst ? 1 : -1);
    // Deferred deletes queued by the closing dialog run inside this case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QTEST_MAIN(TstAlertDialog)
#include "tst_alert_dialog.moc"
