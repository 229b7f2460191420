#include "app/app_window.h"
#include "app/lumavo_app.h"
#include "screens/welcome_screen.h"
#include "support/test_platform.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

// The window that shows before start-up has run: the welcome screen's backdrop, then the root filling it.
class TestAppWindow : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::processEvents(); }

    void showsTheBackdropUntilTheRootComes() {
        AppWindow window;
        window.resize(480, 760);
        QSignalSpy painted(&window, &AppWindow::firstPainted);
        QImage shown = window.grab().toImage();
        QCOMPARE(painted.count(), 1);
        QImage backdrop(window.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&backdrop);
            WelcomeScreen::paintBackground(p, window.size());
        }
        for (const QPoint at : {QPoint(240, 10), QPoint(10, 380), QPoint(470, 750)})
            QCOMPARE(shown.convertToFormat(backdrop.format()).pixel(at), backdrop.pixel(at));
        window.grab();
        QCOMPARE(painted.count(), 1); // only the first paint is announced
    }

    // The root fills the window and the keyboard goes where the root put it while it was built, as it did
    // when the root was a window of its own.
    void theRootFillsTheWindowWithItsFocus() {
        TestPlatform p;
        AppWindow window;
        window.resize(480, 760);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        auto root = std::make_unique<LumavoApp>(false);
        window.setRoot(root.get());
        QCOMPARE(window.root(), static_cast<QWidget*>(root.get()));
        QCOMPARE(root->parentWidget(), &window);
        QTRY_COMPARE(root->geometry(), window.rect());
        auto* welcome = root->findChild<WelcomeScreen*>();
        QVERIFY(welcome);
        QCOMPARE(LumavoApp::of(welcome), root.get());
        // The same widget holds the focus as in a root that is a window of its own.
        LumavoApp alone(false);
        alone.show();
        QVERIFY(QTest::qWaitForWindowExposed(&alone));
        QVERIFY(root->focusWidget());
        QCOMPARE(root->focusWidget()->objectName(), alone.focusWidget()->objectName());
        root.reset(); // the root goes before its window, as at the end of a run
        QVERIFY(!window.findChild<LumavoApp*>());
    }
};

QTEST_MAIN(TestAppWindow)
#include "tst_app_window.moc"
