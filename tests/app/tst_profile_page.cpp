/*
 * Tests the profile tab: the avatar presets, the note and prayer counts it reads from preferences,
 * the avatar picker sheet, reloading on profile refresh, navigation to settings and records, and
 * its look after the dark switch. Shown owns a TestPlatform and a NavigationStack and pushes a
 * ProfilePage, waiting until loading() is false before any check. Its sheet() spins until an open
 * BottomSheet holds an AvatarPickerSheet. The dark-mode case builds a whole LumavoApp instead,
 * flips the settings switch twice and grabs the window to check each text's card colour and
 * contrast.
 */
#include "app/lumavo_app.h"
#include "app/profile_page.h"
#include "app/settings_screen.h"
#include "core/avatar_presets.h"
#include "platform/preferences_store.h"
#include "support/flush_posted_events.h"
#include "support/prepare_widget_tests.h"
#include "support/test_platform.h"
#include "support/text_on_card.h"
#include "ui/bottom_sheet.h"
#include "ui/list_tile.h"
#include "ui/navigation_stack.h"
#include "ui/refresh_notifier.h"
#include "ui/theme_controller.h"
#include "ui/toggle_switch.h"
#include "widgets/avatar_circle.h"
#include "widgets/avatar_picker_sheet.h"

#include <QLabel>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// Members are destroyed in reverse order, so the stack and its page go before the platform.
struct Shown {
    TestPlatform p;
    NavigationStack stack;
    QPointer<ProfilePage> page;
    void open() {
        stack.resize(420, 800);
        page = new ProfilePage;
        stack.push(page);
        stack.show();
        QVERIFY(TestPlatform::spinUntil([&] { return !page->loading(); }));
    }
    // The label must exist under that name.
    QString shown(const char* name) { return page->findChild<QLabel*>(QString::fromLatin1(name))->text(); }
    AvatarPickerSheet* sheet() {
        AvatarPickerSheet* found = nullptr;
        // Keeps the content of the last open sheet found; stays null if none appears within the
        // wait.
        TestPlatform::spinUntil([&] {
            for (BottomSheet* s : stack.findChildren<BottomSheet*>())
                if (!s->isClosed())
                    found = qobject_cast<AvatarPickerSheet*>(s->content());
            return found != nullptr;
        });
        return found;
    }
};

} // namespace

class TestProfilePage : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }

    void presets() {
        QCOMPARE(AvatarPresets::colorFor(0), QRgb(0xFFD4A574));
        QCOMPARE(AvatarPresets::colorFor(8), QRgb(0xFF6A5ACD));
        QCOMPARE(AvatarPresets::iconFor(9), QStringView(u"favorite_border"));
        // Indexes past the end or below zero give index 0's colour; iconFor(12) gives the person
        // icon.
        QCOMPARE(AvatarPresets::colorFor(12), QRgb(0xFFD4A574));
        QCOMPARE(AvatarPresets::colorFor(-1), QRgb(0xFFD4A574));
        QCOMPARE(AvatarPresets::iconFor(12), QStringView(u"person"));
    }

    void counts_data() {
        QTest::addColumn<QStringList>("notes"); // values of devotional_note_<i>
        QTest::addColumn<bool>("noteIndex");
        QTest::addColumn<QString>("prayers"); // "<none>": no key
        QTest::addColumn<int>("noteCount");
        QTest::addColumn<int>("prayerCount");
        // The index key itself does not count as a note.
        QTest::newRow("nothing but the index") << QStringList() << true << "<none>" << 0 << 0;
        // Prayers count the elements of a JSON array: [1,2,3] gives 3.
        QTest::newRow("two notes and the index") << QStringList({"a", "b"}) << true << "[1,2,3]" << 2 << 3;
        // Values made only of whitespace, such as spaces, U+3000 and a newline, do not count, so
        // one of three counts.
        QTest::newRow("blank notes") << QStringList({"  ", "\u3000\n", "x"}) << false << "[]" << 1 << 0;
        // Anything other than a JSON array counts zero prayers.
        QTest::newRow("prayers an object") << QStringList() << false << R"({"a":1})" << 0 << 0;
        QTest::newRow("prayers not JSON") << QStringList() << false << "[1," << 0 << 0;
        QTest::newRow("prayers empty text") << QStringList() << false << "" << 0 << 0;
    }
    void counts() {
        QFETCH(QStringList, notes);
        QFETCH(bool, noteIndex);
        QFETCH(QString, prayers);
        QFETCH(int, noteCount);
        QFETCH(int, prayerCount);
        Shown s;
        for (int i = 0; i < notes.size(); ++i)
            s.p.prefs().setString(QStringLiteral("devotional_note_src::t%1").arg(i), notes[i]);
        if (noteIndex)
            s.p.prefs().setString("devotional_note_index",
                                  R"({"devotional_note_src::t0":"2026-03-01T09:00:00"})");
        if (prayers != "<none>")
            s.p.prefs().setString("my_prayers_v1", prayers);
        s.open();
        QCOMPARE(s.page->noteCount(), noteCount);
        QCOMPARE(s.page->prayerCount(), prayerCount);
        QCOMPARE(s.shown("noteCount"), QString::number(noteCount));
        QCOMPARE(s.shown("prayerCount"), QString::number(prayerCount));
    }

    void aNoteThatIsNotTextIsSkippedAlone() {
        Shown s;
        s.p.prefs().setString("devotional_note_a::1", "written");
        // An int under a note key is skipped, while the string notes around it still count.
        s.p.prefs().setInt("devotional_note_b::2", 7);
        s.p.prefs().setString("devotional_note_c::3", "written too");
        s.open();
        QCOMPARE(s.page->noteCount(), 2);
    }

    void pickAnAvatar() {
        Shown s;
        s.p.prefs().setInt("avatar_index", 2);
        s.open();
        QCOMPARE(s.page->avatar()->index(), qint64(2));
        QTest::mouseClick(s.page->avatar(), Qt::LeftButton);
        AvatarPickerSheet* sheet = s.sheet();
        QVERIFY(sheet);
        // Only the preset in use has a ring.
        QVERIFY(sheet->preset(2)->hasRing());
        QVERIFY(!sheet->preset(3)->hasRing());
        QTest::mouseClick(sheet->preset(7), Qt::LeftButton);
        // Waits until the page has taken the chosen preset, then checks that it was stored.
        QVERIFY(TestPlatform::spinUntil([&] { return s.page->avatarIndex() == 7; }));
        QCOMPARE(s.p.prefs().getInt("avatar_index"), std::optional<qint64>(7));
        QCOMPARE(s.page->avatar()->index(), qint64(7));

        // The one in use changes nothing; nor does closing without a choice.
        const int writes = s.p.memoryPrefs()->writes;
        QTest::mouseClick(s.page->avatar(), Qt::LeftButton);
        sheet = s.sheet();
        QVERIFY(sheet);
        QTest::mouseClick(sheet->preset(7), Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return s.stack.findChildren<BottomSheet*>().isEmpty(); }));
        QTest::mouseClick(s.page->avatar(), Qt::LeftButton);
        QVERIFY(s.sheet());
        // Closing with -1 is the no-choice case.
        BottomSheet::close(s.sheet(), -1);
        QVERIFY(TestPlatform::spinUntil([&] { return s.stack.findChildren<BottomSheet*>().isEmpty(); }));
        QCOMPARE(s.p.memoryPrefs()->writes, writes);
    }

    void avatarOutOfRangeRingsNothing() {
        Shown s;
        // 12 is past the last preset: the page keeps the index, but no preset is ringed.
        s.p.prefs().setInt("avatar_index", 12);
        s.open();
        QCOMPARE(s.page->avatarIndex(), qint64(12));
        QTest::mouseClick(s.page->avatar(), Qt::LeftButton);
        AvatarPickerSheet* sheet = s.sheet();
        QVERIFY(sheet);
        for (int i = 0; i < AvatarPresets::kCount; ++i)
            QVERIFY(!sheet->preset(i)->hasRing());
    }

    void reloadsOnProfileRefresh() {
        Shown s;
        s.p.prefs().setInt("avatar_index", 4);
        s.p.prefs().setString("devotional_note_a::1", "x");
        s.open();
        QCOMPARE(s.page->noteCount(), 1);
        // What clearing everything leaves: the preset 0 and two zero counts.
        s.p.prefs().clear();
        // After clear, bump makes the page reload and fall back to defaults.
        profileRefresh().bump();
        QVERIFY(TestPlatform::spinUntil([&] { return s.page->noteCount() == 0; }));
        QCOMPARE(s.page->avatarIndex(), qint64(0));
        QCOMPARE(s.shown("noteCount"), QString("0"));
        QCOMPARE(s.shown("prayerCount"), QString("0"));
    }

    void opensSettingsAndRecords() {
        Shown s;
        s.open();
        QTest::mouseClick(s.page->findChild<QToolButton*>("settingsButton"), Qt::LeftButton);
        QVERIFY(qobject_cast<SettingsScreen*>(s.stack.top()));
        // runTask waits for the pop's task, whose result must be true.
        QVERIFY(runTask(s.stack.pop()));
        auto* tile = s.page->findChild<ListTile*>("myRecordsTile");
        QCOMPARE(tile->subtitle(), QString("祷告·行动计划·心得·批注·脚印·反思，都在这一处"));
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, tile->height() / 2));
        QCOMPARE(s.stack.top()->objectName(), QString("myRecordsScreen"));
    }

    void followsTheSettingsDarkSwitch_data() {
        QTest::addColumn<bool>("startDark");
        QTest::newRow("light to dark and back") << false;
        QTest::newRow("dark to light and back") << true;
    }
    // The settings' switch, opened from this tab's gear: back on the tab, the page is in the new look at
    // once, and every one of its texts reads on its card (never near-black on a dark card, never white on a
    // white one).
    void followsTheSettingsDarkSwitch() {
        QFETCH(bool, startDark);
        TestPlatform p;
        // The stored dark_mode value and the constructor argument agree on the starting look.
        p.secure.values.insert("dark_mode", startDark ? "true" : "false");
        LumavoApp app(startDark);
        // A zero duration makes the theme switch at once, so the grab sees the final colours.
        app.themes()->setSwitchDuration(0);
        app.resize(420, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* page = new ProfilePage;
        app.navigation()->push(page);
        QVERIFY(TestPlatform::spinUntil([&] { return !page->loading(); }));
        auto* tile = page->findChild<ListTile*>("myRecordsTile");
        const QList<QWidget*> texts{page->findChild<QLabel*>("noteCount"),
                                    page->findChild<QLabel*>("prayerCount"),
                                    labelWithText(page, "光照天数"),
                                    labelWithText(page, "发表帖子"),
                                    tile->titleLabel(),
                                    tile->subtitleLabel()};
        for (QWidget* w : texts)
            QVERIFY(w);
        // Two rounds: switch to the other look, then back to the starting one.
        for (const bool dark : {!startDark, startDark}) {
            QTest::mouseClick(page->findChild<QToolButton*>("settingsButton"), Qt::LeftButton);
            auto* settings = qobject_cast<SettingsScreen*>(app.navigation()->top());
            QVERIFY(settings);
            // Before its click, the switch reflects the current look.
            QTRY_COMPARE(settings->darkSwitch()->isChecked(), !dark);
            settings->darkSwitch()->click();
            QTRY_COMPARE(app.isDarkMode(), dark);
            QVERIFY(runTask(app.navigation()->pop()));
            // Lets the page repaint after the pop, before the grab.
            settleEvents(4);
            const QImage shot = app.grab().toImage();
            // A pixel near the left edge, a third of the way down, samples the page background.
            QCOMPARE(shot.pixelColor(2, shot.height() / 3).name(),
                     dark ? QString("#1a1a1a") : QString("#fdf8f3"));
            for (QWidget* w : texts) {
                const TextOnCard seen = textOnCard(shot, &app, w);
                const QString what = (dark ? QString("dark: ") : QString("light: ")) + seen.ink.name() +
                                     " on " + seen.card.name();
                // Each text must sit on its look's card colour with a contrast of at least 2.4.
                QVERIFY2(seen.card == QColor(dark ? 0xFF2D2D2D : 0xFFFFFFFF), qPrintable(what));
                QVERIFY2(seen.contrast >= 2.4, qPrintable(what));
            }
        }
    }

private:
    // Finds a label by exact text; null if none matches, which the caller's QVERIFY catches.
    static QLabel* labelWithText(QWidget* page, const QString& text) {
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->text() == text)
                return l;
        return nullptr;
    }
};

QTEST_MAIN(TestProfilePage)
#include "tst_profile_page.moc"
