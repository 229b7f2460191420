/*
 * Tests ReaderSettingsSheet, a bottom sheet with five text-size tiles, a row of skin circles, a
 * column of font rows and a restore button. Each choice changes the ReaderSettings singleton and
 * is stored in prefs. When the picked skin's darkness differs from the app's theme, the sheet
 * calls the toggle that FakeRoot publishes through appDarkModeToggle. That toggle records the
 * call, stores the dark_mode flag in secure storage and then switches the ThemeController. Fixture
 * seeds prefs from a Start, loads the settings, opens the sheet with show(), and keeps the
 * returned task so that its end can be awaited.
 */
#include "widgets/reader_settings_sheet.h"

#include "services/reader_settings.h"
#include "support/prepare_widget_tests.h"
#include "support/test_platform.h"
#include "ui/app_dark_mode.h"
#include "ui/bottom_sheet.h"
#include "ui/theme_controller.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <optional>

using namespace lumavo;

namespace {

// Stands in for the app root: owns the theme and stores the flag before switching, as the root does.
class FakeRoot {
public:
    // A switch duration of zero makes setDark take effect with no timed transition to wait out.
    explicit FakeRoot(bool dark) : themes(dark) { themes.setSwitchDuration(0); }
    ThemeController themes;
    QList<bool> calls;

    // The call is recorded before the secure write and the theme switch after it. When the write
    // fails, the call is still recorded but the theme stays as it was, as the failing rows of
    // skinPick and restoreDefaults expect.
    QCoro::Task<void> toggleDarkMode(bool dark) {
        calls << dark;
        co_await Platform::secure().write(QStringLiteral("dark_mode"), dark ? "true" : "false");
        themes.setDark(dark);
    }
    // The lambda captures this, so the FakeRoot must outlive every toggle call. It does, because
    // the Fixture destroys the window before its root.
    void publish() {
        appDarkModeToggle() = [this](bool dark) { return toggleDarkMode(dark); };
    }
};

// The defaults give a light app with the paper skin, the system font, scale index 1 and the toggle
// published.
struct Start {
    bool dark = false;
    QString skin = QStringLiteral("paper");
    QString font = QStringLiteral("system");
    int scaleIndex = 1;
    bool toggle = true;
};

// One open sheet over a window, in an app started as `start` says.
class Fixture {
public:
    // Prefs are seeded before load so that load reads them. The write counter is reset afterwards
    // so setup writes never count. The secure flag is set to match the starting theme.
    explicit Fixture(const Start& start) : root(start.dark) {
        auto& prefs = p.prefs();
        prefs.setString(ReaderSettings::skinKey, start.skin);
        prefs.setString(ReaderSettings::fontKey, start.font);
        // Stores the scale value at the given index rather than the index itself; index 0 is 0.9.
        prefs.setDouble(ReaderSettings::scaleKey, ReaderSettings::scales[size_t(start.scaleIndex)]);
        test::runTask(ReaderSettings::instance().load(start.dark));
        p.memoryPrefs()->writes = 0;
        p.secure.values.insert(QStringLiteral("dark_mode"), start.dark ? "true" : "false");
        if (start.toggle)
            root.publish();
        window.resize(480, 760);
        window.show();
        // show() returns a task that ends only when the sheet closes, so it is kept here and the
        // sheet is found by type.
        task.emplace(ReaderSettingsSheet::show(&window));
        sheet = window.findChild<ReaderSettingsSheet*>();
    }
    // Runs before any member is destroyed, so the sheet goes down while the root and platform it
    // uses still exist.
    ~Fixture() {
        // The window takes the sheet down first; the show() task then completes.
        delete windowPtr;
    }

    // Looks a child up by object name inside the sheet; the default type is QWidget.
    template <typename T = QWidget> T* child(const QString& name) { return sheet->findChild<T*>(name); }
    // Reads the "selected" property each option widget carries.
    bool selected(const QString& name) { return child(name)->property("selected").toBool(); }
    void click(const QString& name) {
        QWidget* w = child(name);
        QVERIFY2(w, qPrintable(name));
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    // An empty string when no skin is stored.
    QString storedSkin() { return p.prefs().getString(ReaderSettings::skinKey).value_or(QString()); }
    QString titleFamily() { return child<QLabel>("readerSettingsTitle")->font().family(); }

    test::TestPlatform p;
    FakeRoot root;
    // A raw pointer, deleted in the destructor body, so the window's lifetime ends before the
    // other members are destroyed.
    QWidget* windowPtr = new QWidget;
    QWidget& window = *windowPtr;
    std::optional<QCoro::Task<void>> task;
    // A QPointer, so it turns null once the sheet is deleted.
    QPointer<ReaderSettingsSheet> sheet;
};

} // namespace

class TestReaderSettingsSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::prepareWidgetTests(); }
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void showsTheCurrentChoices() {
        // Starts with the green skin, the kai font and scale index 3, so the sheet must show
        // choices other than the defaults.
        Fixture f(Start{.skin = "green", .font = "kai", .scaleIndex = 3});
        QVERIFY(f.sheet);
        QVERIFY(f.sheet->isVisible());
        QCOMPARE(f.child<QLabel>("readerSettingsTitle")->text(), QStringLiteral("阅读设置"));
        QCOMPARE(f.child<QToolButton>("readerSettingsClose")->toolTip(), QStringLiteral("关闭"));
        QCOMPARE(f.child<QLabel>("readerSettingsSection0")->text(), QStringLiteral("字号"));
        QCOMPARE(f.child<QLabel>("readerSettingsSection1")->text(), QStringLiteral("背景"));
        QCOMPARE(f.child<QLabel>("readerSettingsSection2")->text(), QStringLiteral("字体"));
        QCOMPARE(f.child<QPushButton>("readerSettingsRestore")->text(), QStringLiteral("恢复默认"));

        const QStringList labels{"小", "标准", "中大", "大", "特大"};
        for (int i = 0; i < 5; ++i) {
            const QString name = QStringLiteral("scaleOption%1").arg(i);
            QCOMPARE(f.child(name)->property("label").toString(), labels[i]);
            // Exactly one tile is selected: the one at the started index, 3.
            QCOMPARE(f.selected(name), i == 3);
        }
        for (const auto& skin : ReaderSkin::all())
            QCOMPARE(f.selected("skinCircle_" + skin.id), skin.id == "green");
        for (const auto& font : ReaderFont::all())
            QCOMPARE(f.selected("fontRow_" + font.id), font.id == "kai");

        QCOMPARE(f.sheet->skin(), ReaderSkin::green());
        // The chosen font reaches every text of the sheet; each row previews its own font.
        QCOMPARE(f.titleFamily(), QStringLiteral("KaiTi"));
        QCOMPARE(f.child<QLabel>("readerSettingsSection1")->font().family(), QStringLiteral("KaiTi"));
        QCOMPARE(f.child<QPushButton>("readerSettingsRestore")->font().family(), QStringLiteral("KaiTi"));
        QCOMPARE(f.child("fontRow_system")->property("previewFamily").toString(), QStringLiteral("SimHei"));
        QCOMPARE(f.child("fontRow_song")->property("previewFamily").toString(), QStringLiteral("SimSun"));
        // A theme switch restyles the whole app; the sheet keeps its font.
        f.root.themes.setDark(true);
        QCOMPARE(f.titleFamily(), QStringLiteral("KaiTi"));
        QCOMPARE(f.sheet->skin(), ReaderSkin::night());

        // Within 90 % of the window, at its bottom edge.
        const BottomSheet* bottom = BottomSheet::of(f.sheet);
        // The panel is at most 90 % of the window height and ends exactly at the window's bottom
        // edge.
        QVERIFY(bottom->panel()->height() <= int(f.window.height() * 0.9));
        QCOMPARE(bottom->panel()->geometry().bottom(), f.window.rect().bottom());
    }

    // At a height of 400 the panel may take at most 360 px, but the content needs more, so it must
    // scroll.
    void shortWindowScrolls() {
        Fixture f(Start{});
        f.window.resize(480, 400);
        QCoreApplication::processEvents();
        const BottomSheet* bottom = BottomSheet::of(f.sheet);
        QVERIFY(bottom->panel()->height() <= 360);
        QVERIFY(f.sheet->sizeHint().height() > 360);
        // The restore button is still reachable by scrolling.
        auto* scroll = f.child<QScrollArea>("readerSettingsScroll");
        QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    }

    // The arrows move the focus between the choices of a row or column, never past its ends; Space picks.
    void arrowsMoveBetweenTheChoices() {
        Fixture f(Start{});
        QVERIFY(QTest::qWaitForWindowActive(&f.window));
        // Left from tile 1 reaches tile 0, and a second Left stays there. Space then picks tile 0,
        // whose scale is 0.9.
        QWidget* first = f.child("scaleOption0");
        first->setFocus(Qt::TabFocusReason);
        QTest::keyClick(first, Qt::Key_Right);
        QVERIFY(f.child("scaleOption1")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(f.child("scaleOption2")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(f.child("scaleOption1")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
        QVERIFY(f.child("scaleOption0")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(ReaderSettings::instance().scale(), 0.9);

        // Skins in their row: the arrows stay among the skins.
        f.child("skinCircle_paper")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(f.child("skinCircle_white")->hasFocus());
        // Down from white lands on green, so the circles wrap onto a second line.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(f.child("skinCircle_green")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        QVERIFY(f.child("skinCircle_night")->hasFocus());

        // Fonts in their column.
        f.child("fontRow_system")->setFocus(Qt::TabFocusReason);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(f.child("fontRow_song")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY(f.child("fontRow_system")->hasFocus());
        // Up on the first font row keeps the focus there. Return also picks: Down then Return
        // selects song.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QVERIFY(f.child("fontRow_system")->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(ReaderSettings::instance().fontId(), QStringLiteral("song"));
    }

    void sizeAndFontTaps() {
        Fixture f(Start{});
        // Counts changed signals so that the no-op taps at the end can be checked.
        QSignalSpy spy(&ReaderSettings::instance(), &ReaderSettings::changed);

        f.click("scaleOption0");
        QCOMPARE(ReaderSettings::instance().scale(), 0.9);
        // The stored value must match the value in memory; -1 would mean nothing was stored.
        QCOMPARE(p_double(f, ReaderSettings::scaleKey), 0.9);
        QVERIFY(f.selected("scaleOption0"));
        QVERIFY(!f.selected("scaleOption1"));

        // The keyboard reaches a tile too.
        QWidget* largest = f.child("scaleOption4");
        largest->setFocus();
        QTest::keyClick(largest, Qt::Key_Space);
        QCOMPARE(ReaderSettings::instance().scaleIndex(), 4);

        f.click("fontRow_song");
        QCOMPARE(ReaderSettings::instance().fontId(), QStringLiteral("song"));
        QCOMPARE(*f.p.prefs().getString(ReaderSettings::fontKey), QStringLiteral("song"));
        QVERIFY(f.selected("fontRow_song"));
        QVERIFY(!f.selected("fontRow_system"));
        // Picking a font restyles the sheet at once, and system brings back the application's
        // default font.
        QCOMPARE(f.titleFamily(), QStringLiteral("SimSun"));

        // Back to the app's own font.
        f.click("fontRow_system");
        QVERIFY(f.titleFamily() != QStringLiteral("SimSun"));
        QCOMPARE(f.titleFamily(), QApplication::font().family());

        // A tap on the current choice costs nothing.
        const int writes = f.p.memoryPrefs()->writes;
        const int notified = spy.count();
        f.click("fontRow_system");
        f.click("scaleOption4");
        f.click("skinCircle_paper");
        QCOMPARE(f.p.memoryPrefs()->writes, writes);
        QCOMPARE(spy.count(), notified);
        QVERIFY(f.sheet->isVisible());
    }

    // Each row gives the start, the pick and whether the toggle exists or fails, followed by the
    // expected toggle calls, theme, stored skin and sheet colours.
    void skinPick_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("picked");
        QTest::addColumn<bool>("toggle");      // the root has published its toggle
        QTest::addColumn<bool>("toggleFails"); // storing the dark-mode flag fails
        QTest::addColumn<QList<bool>>("calls");
        QTest::addColumn<bool>("darkAfter");
        QTest::addColumn<QString>("skinAfter");
        QTest::addColumn<QString>("sheetSkin"); // the colours the sheet paints in afterwards

        QTest::newRow("light: paper to white")
            << false << "paper"
            << "white" << true << false << QList<bool>{} << false << "white"
            << "paper";
        // Night in a light app calls the toggle with true, and a light skin in a dark app calls it
        // with false. Right after the pick, the sheet may still paint in paper.
        QTest::newRow("light: night turns the app dark first")
            << false << "paper"
            << "night" << true << false << QList<bool>{true} << true << "night"
            << "night";
        QTest::newRow("dark: paper turns the app light first")
            << true << "night"
            << "paper" << true << false << QList<bool>{false} << false << "paper"
            << "paper";
        QTest::newRow("dark: green turns the app light first")
            << true << "night"
            << "green" << true << false << QList<bool>{false} << false << "green"
            << "paper";
        QTest::newRow("dark: night again") << true << "night"
                                           << "night" << true << false << QList<bool>{} << true << "night"
                                           << "night";
        // If the toggle's secure write fails, the skin is not changed either.
        QTest::newRow("failed dark-mode write changes nothing")
            << false << "paper"
            << "night" << true << true << QList<bool>{true} << false << "paper"
            << "paper";
        QTest::newRow("failed light-mode write changes nothing")
            << true << "night"
            << "white" << true << true << QList<bool>{false} << true << "night"
            << "night";
        // Without a published toggle, the skin alone changes and the app stays light.
        QTest::newRow("no toggle yet: the skin alone")
            << false << "paper"
            << "night" << false << false << QList<bool>{} << false << "night"
            << "paper";
    }
    void skinPick() {
        QFETCH(bool, dark);
        QFETCH(QString, current);
        QFETCH(QString, picked);
        QFETCH(bool, toggle);
        QFETCH(bool, toggleFails);
        QFETCH(QList<bool>, calls);
        QFETCH(bool, darkAfter);
        QFETCH(QString, skinAfter);
        QFETCH(QString, sheetSkin);

        Fixture f(Start{.dark = dark, .skin = current, .toggle = toggle});
        f.p.secure.failWrites = toggleFails;
        const QString storedBefore = f.storedSkin();
        f.click("skinCircle_" + picked);

        QCOMPARE(f.root.calls, calls);
        QCOMPARE(f.root.themes.isDark(), darkAfter);
        QCOMPARE(f.p.secure.values.value("dark_mode"), QString(darkAfter ? "true" : "false"));
        QCOMPARE(ReaderSettings::instance().skin().id, skinAfter);
        // Picking the current skin writes nothing, so the stored value stays as it was.
        QCOMPARE(f.storedSkin(), skinAfter == current ? storedBefore : skinAfter);
        for (const auto& skin : ReaderSkin::all())
            QCOMPARE(f.selected("skinCircle_" + skin.id), skin.id == skinAfter);
        QCOMPARE(f.sheet->skin().id, sheetSkin);

        // The next build (here: the window resizes) paints in the effective skin.
        f.window.resize(500, 760);
        QCoreApplication::processEvents();
        QCOMPARE(f.sheet->skin(), ReaderSettings::effectiveSkin(darkAfter));
    }

    // The defaults are paper, system and index 1. Restoring in a dark app also calls the toggle
    // with false.
    void restoreDefaults_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("scaleIndex");
        QTest::addColumn<bool>("toggleFails");
        QTest::addColumn<bool>("prefsFail");
        QTest::addColumn<QList<bool>>("calls");
        QTest::addColumn<bool>("darkAfter");
        QTest::addColumn<QString>("skinAfter");
        QTest::addColumn<QString>("fontAfter");
        QTest::addColumn<int>("scaleAfter");

        QTest::newRow("dark app, all changed")
            << true << "night"
            << "kai" << 4 << false << false << QList<bool>{false} << false << "paper"
            << "system" << 1;
        QTest::newRow("light app, all changed")
            << false << "green"
            << "song" << 0 << false << false << QList<bool>{} << false << "paper"
            << "system" << 1;
        // A failed toggle write keeps every setting, not only the skin.
        QTest::newRow("failed light-mode write changes nothing")
            << true << "night"
            << "kai" << 4 << true << false << QList<bool>{false} << true << "night"
            << "kai" << 4;
        // Every reset holds for this run even though none can be stored.
        QTest::newRow("failing preferences")
            << false << "white"
            << "hei" << 2 << false << true << QList<bool>{} << false << "paper"
            << "system" << 1;
    }
    void restoreDefaults() {
        QFETCH(bool, dark);
        QFETCH(QString, skin);
        QFETCH(QString, font);
        QFETCH(int, scaleIndex);
        QFETCH(bool, toggleFails);
        QFETCH(bool, prefsFail);
        QFETCH(QList<bool>, calls);
        QFETCH(bool, darkAfter);
        QFETCH(QString, skinAfter);
        QFETCH(QString, fontAfter);
        QFETCH(int, scaleAfter);

        Fixture f(Start{.dark = dark, .skin = skin, .font = font, .scaleIndex = scaleIndex});
        f.p.secure.failWrites = toggleFails;
        f.p.memoryPrefs()->failWrites = prefsFail;
        const auto storedBefore = f.p.prefs().keys();
        f.click("readerSettingsRestore");

        auto& settings = ReaderSettings::instance();
        QCOMPARE(f.root.calls, calls);
        QCOMPARE(f.root.themes.isDark(), darkAfter);
        QCOMPARE(settings.skin().id, skinAfter);
        QCOMPARE(settings.fontId(), fontAfter);
        QCOMPARE(settings.scaleIndex(), scaleAfter);
        // Stored values are checked only when nothing failed; otherwise not a single write may
        // have been counted.
        if (!prefsFail && !toggleFails) {
            QCOMPARE(f.storedSkin(), skinAfter);
            QCOMPARE(*f.p.prefs().getString(ReaderSettings::fontKey), fontAfter);
            QCOMPARE(*f.p.prefs().getDouble(ReaderSettings::scaleKey),
                     ReaderSettings::scales[size_t(scaleAfter)]);
        } else {
            QCOMPARE(f.p.memoryPrefs()->writes, 0);
        }
        QVERIFY(f.selected(QStringLiteral("scaleOption%1").arg(scaleAfter)));
        QVERIFY(f.selected("fontRow_" + fontAfter));
        QVERIFY(f.selected("skinCircle_" + skinAfter));
        // The sheet stays open.
        QVERIFY(f.sheet && f.sheet->isVisible());
    }

    // When everything is already at its default, restore emits nothing, writes nothing and leaves
    // the theme alone.
    void restoreWhenAlreadyDefault() {
        Fixture f(Start{});
        QSignalSpy spy(&ReaderSettings::instance(), &ReaderSettings::changed);
        f.click("readerSettingsRestore");
        QCOMPARE(spy.count(), 0);
        QCOMPARE(f.p.memoryPrefs()->writes, 0);
        QVERIFY(f.root.calls.isEmpty());
    }

    void darkAppPaintsNight() {
        // A light skin chosen in a dark app: the sheet paints in night, the light skin stays marked.
        Fixture f(Start{.dark = true, .skin = "white", .toggle = true});
        ReaderSettings& settings = ReaderSettings::instance();
        // The white skin is set again and a one-pixel resize forces a rebuild, which must still
        // paint in night.
        test::runTask(settings.setSkin(ReaderSkin::white()));
        f.window.resize(481, 760);
        QCoreApplication::processEvents();
        QCOMPARE(f.sheet->skin(), ReaderSkin::night());
        QVERIFY(f.selected("skinCircle_white"));
        const QLabel* title = f.child<QLabel>("readerSettingsTitle");
        QCOMPARE(title->palette().color(QPalette::WindowText), ReaderSkin::night().text);
        // Section labels use the painting skin's accent colour, and the title uses its text
        // colour.
        QCOMPARE(f.child<QLabel>("readerSettingsSection0")->palette().color(QPalette::WindowText),
                 ReaderSkin::night().accent);
    }

    void closeButtonEndsShow() {
        Fixture f(Start{});
        QPointer<ReaderSettingsSheet> sheet = f.sheet;
        f.child<QToolButton>("readerSettingsClose")->click();
        // Runs the show() task to its end, which happens once the close button has shut the sheet.
        test::runTask(std::move(*f.task));
        QTRY_VERIFY(sheet.isNull());
        // Changes after the sheet has gone reach no dead widget.
        test::runTask(ReaderSettings::instance().setFont(QStringLiteral("kai")));
        f.root.themes.setDark(true);
    }

private:
    // Returns -1 when the key holds no double.
    static double p_double(Fixture& f, const QString& key) { return f.p.prefs().getDouble(key).value_or(-1); }
};

// Creates the application object and runs each private slot; the moc include covers the Q_OBJECT
// class in this .cpp file.
QTEST_MAIN(TestReaderSettingsSheet)
#include "tst_reader_settings_sheet.moc"
