/*
 * Checks NavigationStack. push returns a task that resumes once its page has left the stack, and
 * the page is deleted only afterwards. pop asks a LeaveGuard page through confirmLeave and yields
 * its answer. popNow and popToFirst skip that question. Pages deleted elsewhere, or a stack
 * destroyed while pages are still on it, must still resume every awaiter. test::runTask drives the
 * returned tasks to completion. The cleanup slot flushes posted events so that awaiters of a stack
 * that died in one test resume before the next test starts.
 */
#include "ui/navigation_stack.h"

#include "ui/leave_guard.h"

#include "support/run_task.h"

#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

using namespace lumavo;

namespace {

// The page has no parent until pushed; the object name lets tests identify the top page by name.
QWidget* makePage(const QString& name) {
    auto* page = new QLabel(name);
    page->setObjectName(name);
    return page;
}

// Pushes a page and records when its push resumed and what the stack looked like then.
struct Waiter {
    bool resumed = false;
    bool pageAliveOnResume = false;
    // Minus one means the push never resumed.
    int depthOnResume = -1;
};

QCoro::Task<void> pushAndWait(NavigationStack* stack, QWidget* page, Waiter* w) {
    // The guard is taken before suspending, because the page may be deleted while the push is
    // waiting.
    QPointer<QWidget> guard(page);
    co_await stack->push(page);
    w->resumed = true;
    w->pageAliveOnResume = !guard.isNull();
    w->depthOnResume = stack->depth();
}

// For a stack that may be gone by the time the push resumes.
QCoro::Task<void> pushAndFlag(NavigationStack* stack, QWidget* page, bool* resumed) {
    // Only the flag is touched after resuming, never the stack, since the stack may already be
    // deleted.
    co_await stack->push(page);
    *resumed = true;
}

// A page that answers the stack's question when the test says so.
class GuardedPage : public QLabel, public LeaveGuard {
public:
    GuardedPage() : QLabel(QStringLiteral("guarded")) { setObjectName(QStringLiteral("guarded")); }
    // Each call counts as one question and stays suspended until the test completes answer; that
    // answer becomes pop's result.
    QCoro::Task<bool> confirmLeave() override {
        ++asked;
        const bool agreed = co_await answer;
        co_return agreed;
    }
    int asked = 0;
    // The test expects a copy of this completion, finished after the page is deleted, to end the
    // pending question.
    Completion<bool> answer;
};

} // namespace

class TstNavigationStack : public QObject {
    Q_OBJECT
private slots:
    // Lets the awaiters of stacks that died with a test resume before the next one.
    void cleanup() { QCoreApplication::sendPostedEvents(); }
    void pushShowsTheTopPage();
    void popResumesTheAwaiterThenDeletesThePage();
    void theFirstPageNeverPops();
    void popToFirst();
    void pageDeletedElsewhereLeavesTheStack();
    void destroyingTheStackResumesEveryAwaiter();
    void ofFindsTheEnclosingStack();
    void pushingTwiceOrNullIsIgnored();
    void popAsksAGuardedPageFirst_data();
    void popAsksAGuardedPageFirst();
    void popWhileAskingDoesNothing();
    void aPageDeletedWhileAskedIsNotPoppedTwice();
    void popNowAndPopToFirstNeverAsk();
};

void TstNavigationStack::popAsksAGuardedPageFirst_data() {
    QTest::addColumn<bool>("agreed");
    QTest::newRow("it agrees") << true;
    QTest::newRow("it stays") << false;
}

void TstNavigationStack::popAsksAGuardedPageFirst() {
    QFETCH(bool, agreed);
    NavigationStack stack;
    stack.push(makePage("root"));
    auto* page = new GuardedPage;
    stack.push(page);
    // The returned task cannot finish yet: the guarded page is still waiting for its answer.
    auto popping = stack.pop();
    // Still on top while it is being asked.
    QCOMPARE(page->asked, 1);
    QCOMPARE(stack.top(), page);
    page->answer.complete(agreed);
    // pop yields true only when the page agreed, and the depth follows that answer.
    QCOMPARE(test::runTask(std::move(popping)), agreed);
    QCOMPARE(stack.depth(), agreed ? 1 : 2);
    QCOMPARE(stack.top()->objectName(), agreed ? QStringLiteral("root") : QStringLiteral("guarded"));
}

void TstNavigationStack::popWhileAskingDoesNothing() {
    NavigationStack stack;
    stack.push(makePage("root"));
    auto* page = new GuardedPage;
    stack.push(page);
    auto first = stack.pop();
    // A second back press while the question is open: no second question, nothing popped.
    QVERIFY(!test::runTask(stack.pop()));
    QCOMPARE(page->asked, 1);
    page->answer.complete(true);
    QVERIFY(test::runTask(std::move(first)));
    QCOMPARE(stack.depth(), 1);
}

void TstNavigationStack::aPageDeletedWhileAskedIsNotPoppedTwice() {
    NavigationStack stack;
    QWidget* root = makePage("root");
    stack.push(root);
    auto* page = new GuardedPage;
    stack.push(page);
    QWidget* other = makePage("other");
    auto popping = stack.pop();
    // The completion is copied first because the page, and its member, are deleted next.
    Completion<bool> answer = page->answer;
    // Deleting a page takes it off the stack (see pageDeletedElsewhereLeavesTheStack), so pushing
    // other brings the depth back to two.
    delete page; // it left the stack by itself
    stack.push(other);
    answer.complete(true);
    // The page that agreed is gone: the one on top now stays.
    QVERIFY(!test::runTask(std::move(popping)));
    QCOMPARE(stack.depth(), 2);
    QCOMPARE(stack.top(), other);
}

void TstNavigationStack::popNowAndPopToFirstNeverAsk() {
    NavigationStack stack;
    stack.push(makePage("root"));
    auto* page = new GuardedPage;
    stack.push(page);
    // popNow returns true without calling confirmLeave.
    QVERIFY(stack.popNow());
    QCOMPARE(stack.depth(), 1);
    // The page still exists at this point, yet was never asked.
    QCOMPARE(page->asked, 0); // deleted only later, from the event loop
    auto* second = new GuardedPage;
    QPointer<GuardedPage> guard(second);
    stack.push(second);
    stack.popToFirst();
    QCOMPARE(stack.depth(), 1);
    QCOMPARE(second->asked, 0);
    // Deletion happens later from the event loop, so QTRY keeps processing events until the guard
    // is cleared.
    QTRY_VERIFY(guard.isNull());
}

void TstNavigationStack::pushShowsTheTopPage() {
    NavigationStack stack;
    stack.resize(400, 300);
    stack.show();
    // Each push emits topChanged once, carrying the new top.
    QSignalSpy tops(&stack, &NavigationStack::topChanged);
    QWidget* a = makePage("a");
    QWidget* b = makePage("b");
    stack.push(a);
    stack.push(b);
    QCOMPARE(stack.depth(), 2);
    QCOMPARE(stack.top(), b);
    QCOMPARE(stack.pageAt(0), a);
    QCOMPARE(b->parentWidget(), &stack);
    QVERIFY(b->isVisible());
    // Only the top page is shown; pages below it are hidden.
    QVERIFY(!a->isVisible());
    QCOMPARE(tops.size(), 2);
    QCOMPARE(tops.last().at(0).value<QWidget*>(), b);
}

void TstNavigationStack::popResumesTheAwaiterThenDeletesThePage() {
    NavigationStack stack;
    stack.show();
    stack.push(makePage("root"));
    QWidget* page = makePage("detail");
    QPointer<QWidget> guard(page);
    Waiter w;
    // The coroutine runs up to its co_await and suspends there.
    auto task = pushAndWait(&stack, page, &w);
    QVERIFY(!w.resumed);
    // A page without a LeaveGuard pops at once with true.
    QVERIFY(test::runTask(stack.pop()));
    // Hidden and off the stack at once; the awaiter resumes from the event loop.
    QCOMPARE(stack.depth(), 1);
    QVERIFY(!page->isVisible());
    // The awaiter does not resume inside pop; it waits for the event loop.
    QVERIFY(!w.resumed);
    test::runTask(std::move(task));
    QVERIFY(w.resumed);
    // The page is still alive when its awaiter resumes and is deleted only afterwards.
    QVERIFY(w.pageAliveOnResume);
    QCOMPARE(w.depthOnResume, 1);
    QTRY_VERIFY(guard.isNull());
    QCOMPARE(stack.top()->objectName(), QStringLiteral("root"));
    QVERIFY(stack.top()->isVisible());
}

void TstNavigationStack::theFirstPageNeverPops() {
    NavigationStack stack;
    // Popping an empty stack yields false.
    QVERIFY(!test::runTask(stack.pop()));
    QWidget* root = makePage("root");
    bool resumed = false;
    auto task = pushAndFlag(&stack, root, &resumed);
    // With a single page, pop yields false and popToFirst keeps it, so the first page's push never
    // resumes.
    QVERIFY(!test::runTask(stack.pop()));
    stack.popToFirst();
    QCOMPARE(stack.depth(), 1);
    QCoreApplication::processEvents();
    QVERIFY(!resumed);
    QCOMPARE(stack.top(), root);
}

void TstNavigationStack::popToFirst() {
    NavigationStack stack;
    stack.push(makePage("root"));
    Waiter w1, w2, w3;
    // QPointer lets the test see each page's deferred deletion.
    QPointer<QWidget> p1 = makePage("1"), p2 = makePage("2"), p3 = makePage("3");
    auto t1 = pushAndWait(&stack, p1, &w1);
    auto t2 = pushAndWait(&stack, p2, &w2);
    auto t3 = pushAndWait(&stack, p3, &w3);
    QSignalSpy tops(&stack, &NavigationStack::topChanged);
    stack.popToFirst();
    QCOMPARE(stack.depth(), 1);
    // One emission, not three, even though three pages leave.
    QCOMPARE(tops.size(), 1); // one change of the top, straight to the first page
    QCOMPARE(stack.top()->objectName(), QStringLiteral("root"));
    test::runTask(std::move(t1));
    test::runTask(std::move(t2));
    test::runTask(std::move(t3));
    // Every popped page's awaiter resumes.
    QVERIFY(w1.resumed && w2.resumed && w3.resumed);
    QTRY_VERIFY(p1.isNull() && p2.isNull() && p3.isNull());
}

void TstNavigationStack::pageDeletedElsewhereLeavesTheStack() {
    NavigationStack stack;
    stack.show();
    stack.push(makePage("root"));
    QWidget* middle = makePage("middle");
    QWidget* top = makePage("top");
    Waiter wm, wt;
    auto tm = pushAndWait(&stack, middle, &wm);
    auto tt = pushAndWait(&stack, top, &wt);
    // Removing a middle page drops the depth from three to two and leaves the top unchanged.
    delete middle;
    QCOMPARE(stack.depth(), 2);
    QCOMPARE(stack.top(), top);
    // Removing the top page shows the page below it.
    delete top;
    QCOMPARE(stack.depth(), 1);
    QVERIFY(stack.top()->isVisible());
    test::runTask(std::move(tm));
    test::runTask(std::move(tt));
    // The middle page's awaiter still resumes, with its page already deleted.
    QVERIFY(wm.resumed && !wm.pageAliveOnResume);
    QVERIFY(wt.resumed);
}

void TstNavigationStack::destroyingTheStackResumesEveryAwaiter() {
    auto* stack = new NavigationStack;
    QPointer<QWidget> root = makePage("root"), page = makePage("p");
    bool rootResumed = false, pageResumed = false;
    auto t1 = pushAndFlag(stack, root, &rootResumed);
    auto t2 = pushAndFlag(stack, page, &pageResumed);
    // Deleting the stack also deletes its pages, and both awaiters still resume.
    delete stack;
    QVERIFY(root.isNull() && page.isNull());
    test::runTask(std::move(t2));
    test::runTask(std::move(t1));
    QVERIFY(rootResumed && pageResumed);
}

void TstNavigationStack::ofFindsTheEnclosingStack() {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* stack = new NavigationStack;
    layout->addWidget(stack);
    auto* page = new QWidget;
    auto* inner = new QLabel("x", page);
    stack->push(page);
    // of() finds the stack from the stack itself, a page, a page's child and a sibling widget in
    // the same window.
    auto* overlay = new QWidget(&window); // a sibling of the stack, as the window's overlays are
    QCOMPARE(NavigationStack::of(inner), stack);
    QCOMPARE(NavigationStack::of(page), stack);
    QCOMPARE(NavigationStack::of(stack), stack);
    QCOMPARE(NavigationStack::of(overlay), stack);
    QWidget alone;
    // A window without a stack, and a null widget, both give nullptr.
    QCOMPARE(NavigationStack::of(&alone), nullptr);
    QCOMPARE(NavigationStack::of(nullptr), nullptr);
}

void TstNavigationStack::pushingTwiceOrNullIsIgnored() {
    NavigationStack stack;
    QWidget* a = makePage("a");
    stack.push(a);
    auto again = stack.push(a);
    // A page already on the stack, or a null page, gives a task that is ready at once, and the
    // depth stays at one.
    QVERIFY(again.isReady());
    auto none = stack.push(nullptr);
    QVERIFY(none.isReady());
    QCOMPARE(stack.depth(), 1);
}

QTEST_MAIN(TstNavigationStack)
#include "tst_navigation_stack.moc"
