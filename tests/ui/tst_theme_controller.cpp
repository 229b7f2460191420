/*
 * Tests ThemeController, whose live instance holds the light or dark mode and applies the bolded
 * theme to the application. Switching with setDark applies the new theme at once and emits
 * themeChanged. It then lays a ThemeFadeOverlay over the shown window and fades its opacity from 1
 * to 0 through a child QVariantAnimation lasting kSwitchMs. At the end it removes the overlay and
 * emits switchFinished. A duration of 0 finishes at once. current() gives the shown theme while an
 * instance lives and the bolded light theme otherwise.
 */
#include "ui/theme_controller.h"
#include "ui/theme_fade_overlay.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>
#include <QWidget>

using namespace lumavo;

class TstThemeController : public QObject {
    Q_OBJECT
private slots:
    void startsInTheGivenModeAndAppliesIt_data();
    void startsInTheGivenModeAndAppliesIt();
    void switchPutsTheNewLookUnderAFadingPicture();
    void sameModeDoesNothing();
    void switchBackMidwayFadesFromWhatIsShown();
    void currentFallsBackToTheBoldedLightTheme();
};

void TstThemeController::startsInTheGivenModeAndAppliesIt_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TstThemeController::startsInTheGivenModeAndAppliesIt() {
    QFETCH(bool, dark);
    ThemeController c(dark);
    QCOMPARE(c.isDark(), dark);
    const Theme expected = bolden(dark ? darkTheme() : lightTheme());
    QVERIFY(c.theme() == expected);
    QVERIFY(c.shownTheme() == expected);
    // Constructing a controller registers it as the instance.
    QCOMPARE(ThemeController::instance(), &c);
    QCOMPARE(QApplication::palette().color(QPalette::Window), expected.pageBackground);
    QCOMPARE(QApplication::font().weight(), QFont::DemiBold);
}

// The new look is in place at once, everywhere; what fades is a picture of each window as it was.
void TstThemeController::switchPutsTheNewLookUnderAFadingPicture() {
    ThemeController c(false);
    QWidget window;
    window.resize(240, 120);
    window.show();
    // The window must be exposed before the switch so its current look can be pictured.
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(c.isSwitching(), false);
    QSignalSpy changed(&c, &ThemeController::themeChanged);
    QSignalSpy finished(&c, &ThemeController::switchFinished);
    bool darkWhenSignalled = false;
    // The slot runs during the emission, so it sees the theme as it stands when themeChanged
    // fires.
    connect(&c, &ThemeController::themeChanged, this, [&] { darkWhenSignalled = c.theme().isDark(); });
    c.setDark(true);
    // Pages restyle on the signal, with the new theme already in place.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QVERIFY(darkWhenSignalled);
    QVERIFY(c.isDark());
    QVERIFY(c.isSwitching());
    const QColor dark = bolden(darkTheme()).pageBackground;
    QCOMPARE(QApplication::palette().color(QPalette::Window), dark);
    QVERIFY(c.shownTheme() == c.theme());
    auto* cover = window.findChild<ThemeFadeOverlay*>();
    QVERIFY(cover);
    QCOMPARE(cover->geometry(), window.rect());
    // The overlay lets mouse events through to the window underneath while it fades.
    QVERIFY(cover->testAttribute(Qt::WA_TransparentForMouseEvents));
    QCOMPARE(cover->opacity(), 1.0);

    auto* fade = c.findChild<QVariantAnimation*>();
    // The animation is paused and stepped by hand: at half of kSwitchMs the opacity is about 0.5,
    // within 0.05.
    fade->pause();
    fade->setCurrentTime(ThemeController::kSwitchMs / 2);
    QVERIFY(std::abs(cover->opacity() - 0.5) < 0.05);
    // The overlay follows the window's size while the fade runs.
    window.resize(300, 150);
    QCOMPARE(cover->geometry(), window.rect());
    fade->setCurrentTime(ThemeController::kSwitchMs);
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!c.isSwitching());
    QVERIFY(!window.findChild<ThemeFadeOverlay*>());
    QCOMPARE(QApplication::palette().color(QPalette::Window), dark);
}

void TstThemeController::sameModeDoesNothing() {
    ThemeController c(true);
    QSignalSpy changed(&c, &ThemeController::themeChanged);
    c.setDark(true);
    QCOMPARE(changed.size(), 0);
    QVERIFY(!c.isSwitching());
}

void TstThemeController::switchBackMidwayFadesFromWhatIsShown() {
    ThemeController c(false);
    // With a duration of 0, switchFinished is emitted before setDark returns.
    c.setSwitchDuration(0);
    QSignalSpy finished(&c, &ThemeController::switchFinished);
    c.setDark(true); // at once
    QCOMPARE(finished.size(), 1);
    QVERIFY(c.shownTheme() == bolden(darkTheme()));
    c.setSwitchDuration(ThemeController::kSwitchMs);
    c.setDark(false);
    QVERIFY(c.isSwitching());
    // Reversing before the fade ends makes the mode dark again at once. The fade still ends,
    // switchFinished reaches two emissions, and the palette is the dark one.
    c.setDark(true); // back before the fade ended
    QVERIFY(c.isDark());
    QTRY_COMPARE(finished.size(), 2);
    QCOMPARE(QApplication::palette().color(QPalette::Window), bolden(darkTheme()).pageBackground);
}

void TstThemeController::currentFallsBackToTheBoldedLightTheme() {
    {
        ThemeController c(true);
        QVERIFY(ThemeController::current() == c.shownTheme());
    }
    QCOMPARE(ThemeController::instance(), nullptr);
    QVERIFY(ThemeController::current() == bolden(lightTheme()));
}

QTEST_MAIN(TstThemeController)
#include "tst_theme_controller.moc"
