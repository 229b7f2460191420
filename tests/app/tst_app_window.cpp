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

    // Before the root comes the window already shows the welcome screen's first frame but for what moves:
    // the backdrop and both bars with their texts at once, and with their logo and icons a turn later,
    // pixel for pixel as the welcome screen paints them.
    void showsTheWelcomeFrameUntilTheRootComes() {
        TestPlatform p;
        AppWindow window;
        window.resize(480, 760);
        QSignalSpy painted(&window, &AppWindow::firstPainted);
        auto grab = [&] {
            return window.grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        };
        const QImage texts = grab();
        QCOMPARE(painted.count(), 1);
        const int appBar = 54, tabBar = 62, hint = 34;
        bool title = false; // the title's colour, whole in the cores of its letters
        for (int y = 0; y < appBar && !title; ++y)
            for (int x = 0; x < texts.width() && !title; ++x)
                title = texts.pixel(x, y) == qRgb(0xFF, 0xF8, 0xE7);
        QVERIFY(title);

        QCoreApplication::processEvents();
        const QImage shown = grab();
        WelcomeScreen welcome([] {});
        welcome.resize(window.size());
        const QImage first = welcome.grab().toImage().convertToFormat(shown.format());
        auto sameRows = [&](int top, int rows) {
            for (int y = top; y < top + rows; ++y)
                for (int x = 0; x < shown.width(); ++x)
                    if (shown.pixel(x, y) != first.pixel(x, y))
                        return false;
            return true;
        };
        QVERIFY(sameRows(0, appBar));
        QVERIFY(sameRows(shown.height() - tabBar, tabBar));
        // Nothing that moves: between the bars the window holds the bare backdrop, without the road or
        // the hint.
        QImage backdrop(window.size(), QImage::Format_ARGB32_Premultiplied);
        {
            QPainter painter(&backdrop);
            WelcomeScreen::paintBackground(painter, window.size());
        }
        for (const QPoint at :
             {QPoint(240, 400), QPoint(10, 380), QPoint(240, shown.height() - tabBar - hint / 2)})
            QCOMPARE(shown.pixel(at), backdrop.pixel(at));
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
