/*
 * Tests SnackBar::show, which places a bar in the window of the widget it is given and returns it.
 * Text is shown as plain text. The bar spans the bottom edge, or when floating sits inset and
 * centred. A second call in the same window hides the first bar, which is deleted later. A bar
 * removes itself when its duration ends, 4000 ms by default. current() finds the live bar of each
 * window, so separate windows keep separate bars.
 */
#include "ui/snack_bar.h"

#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace lumavo;

class TstSnackBar : public QObject {
    Q_OBJECT
private slots:
    void showsPlainTextAtTheBottom();
    void aSecondOneReplacesTheFirst();
    void durations_data();
    void durations();
    void hidesWhenItsTimeIsUp();
    void floatingIsInset();
    void oneWindowDoesNotTouchAnother();
};

void TstSnackBar::showsPlainTextAtTheBottom() {
    QWidget window;
    window.resize(480, 800);
    window.show();
    // The markup stays literal because the text label uses Qt::PlainText.
    SnackBar* bar = SnackBar::show(&window, "<i>缓存已清除</i>");
    QVERIFY(bar);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->parentWidget(), &window);
    QCOMPARE(bar->text(), QStringLiteral("<i>缓存已清除</i>"));
    QCOMPARE(bar->findChild<QLabel*>("snackBarText")->textFormat(), Qt::PlainText);
    QCOMPARE(bar->geometry().bottom(), window.rect().bottom());
    QCOMPARE(bar->width(), window.width());
    QCOMPARE(SnackBar::current(&window), bar);
}

void TstSnackBar::aSecondOneReplacesTheFirst() {
    QWidget window;
    window.resize(480, 800);
    window.show();
    auto* child = new QWidget(&window);
    // The first bar is shown through a child widget, yet the second call on the window still
    // replaces it: bars are tracked per window, not per widget.
    QPointer<SnackBar> first = SnackBar::show(child, "已保存这一版（仅存本机）");
    SnackBar* second = SnackBar::show(&window, "更新设置已保存");
    QVERIFY(!first->isVisible());
    QCOMPARE(SnackBar::current(child), second);
    QTRY_VERIFY(first.isNull());
    QVERIFY(second->isVisible());
}

void TstSnackBar::durations_data() {
    QTest::addColumn<int>("ms");
    QTest::addColumn<int>("expected");
    QTest::newRow("default") << -1 << 4000;
    QTest::newRow("2 s") << 2000 << 2000;
    QTest::newRow("6 s") << 6000 << 6000;
}

void TstSnackBar::durations() {
    QFETCH(int, ms);
    QFETCH(int, expected);
    QWidget window;
    // A row value of -1 calls the overload without a duration, which must give 4000.
    SnackBar* bar = ms < 0 ? SnackBar::show(&window, "x") : SnackBar::show(&window, "x", ms);
    QCOMPARE(bar->duration(), expected);
}

void TstSnackBar::hidesWhenItsTimeIsUp() {
    QWidget window;
    window.show();
    // With a 1 ms duration the bar deletes itself almost at once, and current() then returns null.
    QPointer<SnackBar> bar = SnackBar::show(&window, "请先把这一里路读到底，再标记走完 ✝", 1);
    QTRY_VERIFY(bar.isNull());
    QCOMPARE(SnackBar::current(&window), nullptr);
}

void TstSnackBar::floatingIsInset() {
    QWidget window;
    window.resize(1000, 700);
    window.show();
    SnackBarOptions options;
    options.floating = true;
    options.background = QColor(0xFF8B7355);
    options.radius = 12;
    SnackBar* bar = SnackBar::show(&window, "慢一点", 3000, options);
    // In a 1000 px window a floating bar is 640 px wide, centred, with its bottom 16 px above the
    // window's bottom edge.
    QCOMPARE(bar->geometry().bottom(), window.rect().bottom() - 16);
    QCOMPARE(bar->width(), 640);
    QCOMPARE(bar->geometry().center().x(), window.rect().center().x());
}

void TstSnackBar::oneWindowDoesNotTouchAnother() {
    // The windows are never shown, yet each still keeps its own bar.
    QWidget a, b;
    SnackBar* inA = SnackBar::show(&a, "a");
    SnackBar* inB = SnackBar::show(&b, "b");
    QCOMPARE(SnackBar::current(&a), inA);
    QCOMPARE(SnackBar::current(&b), inB);
}

QTEST_MAIN(TstSnackBar)
#include "tst_snack_bar.moc"
