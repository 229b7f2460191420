/*
 * Tests Page inside a NavigationStack: the back button shows only when a page lies below and not
 * when hidden explicitly, back pops only the top page, long titles are elided, and actions and the
 * body are built and replaced. Popped pages are deleted later, so the tests watch them through
 * QPointer and QTRY. cleanup delivers events still posted, so nothing queued by one test reaches
 * the next.
 */
#include "ui/app_bar.h"
#include "ui/navigation_stack.h"
#include "ui/page.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QToolButton>

using namespace lumavo;

class TstPage : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(); }
    void backButtonPopsPushedPages();
    void backOnAPageBelowTheTopDoesNothing();
    void explicitBackVisibilityWins();
    void longTitleIsCut();
    void actionsAndBody();
};

// The stack is shown so that isVisible() reports the button's own state. Back pops at once, so
// depth is 1 right away, but the popped page is only deleted later.
void TstPage::backButtonPopsPushedPages() {
    NavigationStack stack;
    stack.resize(400, 600);
    stack.show();
    auto* home = new Page("首页");
    stack.push(home);
    QVERIFY(!home->appBar()->backButton()->isVisible());
    QPointer<Page> detail = new Page("隐私政策");
    stack.push(detail);
    QVERIFY(detail->appBar()->backButton()->isVisible());
    QCOMPARE(detail->stack(), &stack);
    QTest::mouseClick(detail->appBar()->backButton(), Qt::LeftButton);
    QCOMPARE(stack.depth(), 1);
    QTRY_VERIFY(detail.isNull());
}

void TstPage::backOnAPageBelowTheTopDoesNothing() {
    NavigationStack stack;
    auto* a = new Page("a");
    auto* b = new Page("b");
    auto* c = new Page("c");
    stack.push(a);
    stack.push(b);
    stack.push(c);
    // b lies under c, so its back() is ignored and only the top page can pop.
    b->back();
    QCOMPARE(stack.depth(), 3);
    c->back();
    QCOMPARE(stack.top(), b);
}

void TstPage::explicitBackVisibilityWins() {
    NavigationStack stack;
    stack.show();
    stack.push(new Page("root"));
    auto* page = new Page("no back");
    page->appBar()->setBackVisible(false);
    stack.push(page);
    QVERIFY(!page->appBar()->backButton()->isVisible());
}

void TstPage::longTitleIsCut() {
    // Sixty wide characters overflow 300 px, so the label is cut with an ellipsis while title()
    // and the tooltip keep all 60.
    Page page(QString(60, QChar(u'里')));
    page.resize(300, 400);
    page.show();
    QLabel* title = page.appBar()->titleLabel();
    QTRY_VERIFY(title->text().endsWith(QChar(0x2026)));
    QCOMPARE(page.appBar()->title(), QString(60, QChar(u'里')));
    QCOMPARE(title->toolTip(), page.appBar()->title());
    QCOMPARE(title->textFormat(), Qt::PlainText);
    page.resize(2000, 400);
    QTRY_COMPARE(title->text(), page.appBar()->title());
}

void TstPage::actionsAndBody() {
    Page page("我的记录");
    QToolButton* share = page.appBar()->addAction("ios_share", "导出");
    QCOMPARE(share->toolTip(), QStringLiteral("导出"));
    QCOMPARE(share->objectName(), QStringLiteral("appBarAction_ios_share"));
    QVERIFY(!share->icon().isNull());
    QPointer<QWidget> oldBody = page.body();
    auto* body = new QLabel("内容");
    // The old body is already deleted when setBody returns, and the new one is reparented to the
    // page itself.
    page.setBody(body);
    QCOMPARE(page.body(), body);
    QVERIFY(oldBody.isNull());
    QCOMPARE(body->parentWidget(), &page);
}

QTEST_MAIN(TstPage)
#include "tst_page.moc"
