/*
 * Tests BottomSheet through openSheet, a coroutine that awaits BottomSheet::show and records the
 * result and whether the content widget still exists when the await resumes. Each test builds a
 * shown window and opens a sheet on content from makeContent. It then ends the sheet with the
 * content's button, a tap outside, Escape, an explicit close or by deleting the window, and checks
 * the awaited result or the geometry. Animations stay off for every test except slidesUpIntoPlace,
 * which switches them on and back off. cleanup delivers queued events between tests.
 */
#include "ui/bottom_sheet.h"

#include "support/run_task.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <qcoro/qcorotask.h>

using namespace lumavo;

namespace {

// result starts at -2, a value no test expects, so a check on it passes only if the awaited show
// wrote it.
struct Outcome {
    bool done = false;
    int result = -2;
    bool contentAliveOnResume = false;
};

// The tests call BottomSheet::of(content) right after openSheet returns, so they rely on the task
// running up to the co_await (the sheet already open) before returning; the lines after it run
// only when show completes.
QCoro::Task<void> openSheet(QWidget* window, QWidget* content, BottomSheetOptions options, Outcome* out) {
    // The QPointer turns null if content is deleted while the task is suspended, so
    // contentAliveOnResume tells whether the sheet kept its content alive until the result
    // arrived.
    QPointer<QWidget> guard(content);
    out->result = co_await BottomSheet::show(window, content, options);
    out->contentAliveOnResume = !guard.isNull();
    out->done = true;
}

QWidget* makeContent(int height = 200) {
    auto* w = new QWidget;
    w->setObjectName("sheetContent");
    auto* l = new QVBoxLayout(w);
    auto* label = new QLabel("阅读设置");
    label->setFixedHeight(height);
    l->addWidget(label);
    auto* ok = new QPushButton("好");
    ok->setObjectName("ok");
    l->addWidget(ok);
    // close is given the button, not the sheet, so it must find the enclosing sheet from any
    // widget inside it; contentClosesWithAResult expects this 7 as the awaited result.
    QObject::connect(ok, &QPushButton::clicked, ok, [ok] { BottomSheet::close(ok, 7); });
    return w;
}

} // namespace

class TstBottomSheet : public QObject {
    Q_OBJECT
private slots:
    // With animations off, geometry and visibility reach their final state as soon as a sheet
    // opens or closes.
    void initTestCase() { Overlay::setAnimationsEnabled(false); }
    // Delivers events still queued by the test before the next test starts.
    void cleanup() { QCoreApplication::sendPostedEvents(); }
    void contentClosesWithAResult();
    void dismissal_data();
    void dismissal();
    void sitsAtTheBottomWithinItsLimit();
    void followsTheWindowsSize();
    void windowGoneCompletesWithMinusOne();
    void closeOutsideASheetDoesNothing();
    void slidesUpIntoPlace();
};

void TstBottomSheet::contentClosesWithAResult() {
    QWidget window;
    window.resize(480, 800);
    window.show();
    QWidget* content = makeContent();
    Outcome out;
    auto task = openSheet(&window, content, {}, &out);
    BottomSheet* sheet = BottomSheet::of(content);
    QVERIFY(sheet);
    QVERIFY(sheet->isVisible());
    // The sheet itself covers the whole window; the panel holding the content is placed inside it.
    QCOMPARE(sheet->geometry(), window.rect());
    QPointer<BottomSheet> sheetGuard(sheet);
    QTest::mouseClick(content->findChild<QPushButton*>("ok"), Qt::LeftButton);
    // The click hides the sheet at once, before the task is driven to its end.
    QVERIFY(!sheet->isVisible());
    // The result is read only after test::runTask has let the task finish.
    test::runTask(std::move(task));
    QCOMPARE(out.result, 7);
    QVERIFY(out.contentAliveOnResume);
    // QTRY because the closed sheet is deleted later through the event loop, not inside close.
    QTRY_VERIFY(sheetGuard.isNull());
}

void TstBottomSheet::dismissal_data() {
    QTest::addColumn<bool>("dismissible");
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("closes");
    // An outside tap and Escape close only a dismissible sheet, and then with -1; a tap on the
    // panel never closes.
    QTest::newRow("tap outside") << true << "outside" << true;
    QTest::newRow("esc") << true << "esc" << true;
    QTest::newRow("tap on the panel") << true << "panel" << false;
    QTest::newRow("not dismissible: tap outside") << false << "outside" << false;
    QTest::newRow("not dismissible: esc") << false << "esc" << false;
}

void TstBottomSheet::dismissal() {
    QFETCH(bool, dismissible);
    QFETCH(QString, how);
    QFETCH(bool, closes);
    QWidget window;
    window.resize(480, 800);
    window.show();
    QWidget* content = makeContent();
    Outcome out;
    BottomSheetOptions options;
    options.dismissible = dismissible;
    auto task = openSheet(&window, content, options, &out);
    BottomSheet* sheet = BottomSheet::of(content);
    // (20, 20) is near the top of an 800-tall window, far above a panel holding a 200-pixel label
    // and a button, so it lands on the sheet outside the panel.
    if (how == "outside")
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(20, 20));
    else if (how == "panel")
        QTest::mouseClick(sheet, Qt::LeftButton, {}, sheet->panel()->geometry().center());
    else
        QTest::keyClick(sheet, Qt::Key_Escape);
    // Lets any close queued by the tap or key finish before done is checked.
    QCoreApplication::processEvents();
    QCOMPARE(out.done, closes);
    if (closes) {
        QCOMPARE(out.result, -1);
    } else {
        QVERIFY(sheet->isVisible());
        // A sheet that ignored the tap or key still closes when its content calls close; the
        // awaited result is then 2.
        BottomSheet::close(content, 2);
        test::runTask(std::move(task));
        QCOMPARE(out.result, 2);
    }
}

void TstBottomSheet::sitsAtTheBottomWithinItsLimit() {
    QWidget window;
    window.resize(1000, 800);
    window.show();
    // open gives the sheet at once, without awaiting a result.
    BottomSheet* small = BottomSheet::open(&window, makeContent(100));
    QRect panel = small->panel()->geometry();
    QCOMPARE(panel.bottom(), window.rect().bottom());
    // In a 1000-wide window a 640-wide panel leaves 180 pixels on each side.
    QCOMPARE(panel.width(), 640); // the width limit, centred
    QCOMPARE(panel.center().x(), window.rect().center().x());
    // A 100-pixel label plus the button keeps the panel well under 300 high.
    QVERIFY(panel.height() < 300);
    small->close(-1);

    BottomSheetOptions options;
    options.maxHeightFraction = 0.9;
    BottomSheet* tall = BottomSheet::open(&window, makeContent(2000), options);
    // 0.9 × 800 = 720: content about 2000 high is cut to that fraction of the window.
    QCOMPARE(tall->panel()->height(), 720);
    QCOMPARE(tall->panel()->geometry().bottom(), window.rect().bottom());
    tall->close(-1);
}

void TstBottomSheet::followsTheWindowsSize() {
    QWidget window;
    window.resize(400, 600);
    window.show();
    BottomSheet* sheet = BottomSheet::open(&window, makeContent(100));
    window.resize(500, 700);
    // QTRY because the sheet follows the window's resize through events.
    QTRY_COMPARE(sheet->geometry(), window.rect());
    // QRect::bottom() is top + height - 1, so a 700-high window ends at 699; at 500 wide, under
    // the 640 limit, the panel takes the full width.
    QCOMPARE(sheet->panel()->geometry().bottom(), 699);
    QCOMPARE(sheet->panel()->width(), 500);
    sheet->close(-1);
}

void TstBottomSheet::windowGoneCompletesWithMinusOne() {
    auto* window = new QWidget;
    window->show();
    Outcome out;
    auto task = openSheet(window, makeContent(), {}, &out);
    // Deleting the window while the task waits makes show complete with -1, and the content is
    // deleted along with it.
    delete window;
    test::runTask(std::move(task));
    QCOMPARE(out.result, -1);
    QVERIFY(!out.contentAliveOnResume);
}

void TstBottomSheet::closeOutsideASheetDoesNothing() {
    QWidget w;
    // close returns false when no sheet encloses the widget, and of finds none.
    QVERIFY(!BottomSheet::close(&w, 1));
    QVERIFY(!BottomSheet::of(&w));
}

void TstBottomSheet::slidesUpIntoPlace() {
    Overlay::setAnimationsEnabled(true);
    QWidget window;
    window.resize(480, 800);
    window.show();
    BottomSheet* sheet = BottomSheet::open(&window, makeContent(100));
    const int height = sheet->panel()->height();
    // Right after open the panel still sits lower than its resting place, whose top would be
    // window.height() - height.
    QVERIFY(sheet->shownFraction() < 1.0);
    QVERIFY(sheet->panel()->geometry().top() > window.height() - height);
    QTRY_COMPARE(sheet->shownFraction(), 1.0);
    QCOMPARE(sheet->panel()->geometry().bottom(), window.rect().bottom());
    // Animations are switched off again before close so the shared setting is off for later tests.
    Overlay::setAnimationsEnabled(false);
    sheet->close(-1);
}

QTEST_MAIN(TstBottomSheet)
#include "tst_bottom_sheet.moc"
