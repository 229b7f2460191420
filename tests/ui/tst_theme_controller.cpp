#include "ui/theme_controller.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

using namespace lumavo;

class TstThemeController : public QObject {
    Q_OBJECT
private slots:
    void startsInTheGivenModeAndAppliesIt_data();
    void startsInTheGivenModeAndAppliesIt();
    void switchCrossFadesThePalette();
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
    QCOMPARE(ThemeController::instance(), &c);
    QCOMPARE(QApplication::palette().color(QPalette::Window), expected.pageBackground);
    QCOMPARE(QApplication::font().weight(), QFont::DemiBold);
}

void TstThemeController::switchCrossFadesThePalette() {
    ThemeController c(false);
    QCOMPARE(c.isSwitching(), false);
    QSignalSpy changed(&c, &ThemeController::themeChanged);
    QSignalSpy frames(&c, &ThemeController::shownThemeChanged);
    QSignalSpy finished(&c, &ThemeController::switchFinished);
    bool darkWhenSignalled = false;
    connect(&c, &ThemeController::themeChanged, this, [&] { darkWhenSignalled = c.theme().isDark(); });
    c.setDark(true);
    // Pages restyle on the signal, with the new theme already in place.
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed.at(0).at(0).toBool(), true);
    QVERIFY(darkWhenSignalled);
    QVERIFY(c.isDark());
    QVERIFY(c.isSwitching());
    QTRY_VERIFY(frames.size() >= 1 && c.isSwitching());
    // Part-way the colours lie between the two themes.
    const QColor mid = QApplication::palette().color(QPalette::Window);
    const QColor light = bolden(lightTheme()).pageBackground, dark = bolden(darkTheme()).pageBackground;
    QVERIFY(mid.red() <= light.red() && mid.red() >= dark.red());
    QTRY_COMPARE(finished.size(), 1);
    QVERIFY(!c.isSwitching());
    QCOMPARE(QApplication::palette().color(QPalette::Window), dark);
    QVERIFY(c.shownTheme() == c.theme());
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
    c.setSwitchDuration(0);
    QSignalSpy finished(&c, &ThemeController::switchFinished);
    c.setDark(true); // at once
    QCOMPARE(finished.size(), 1);
    QVERIFY(c.shownTheme() == bolden(darkTheme()));
    c.setSwitchDuration(ThemeController::kSwitchMs);
    c.setDark(false);
    QVERIFY(c.isSwitching());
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
