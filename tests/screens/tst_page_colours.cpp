#include "app/devotional_detail_screen.h"
#include "app/devotional_page.h"
#include "app/insight_versions_screen.h"
#include "app/lumavo_app.h"
#include "app/my_notes_screen.h"
#include "app/prayer_screen.h"
#include "app/profile_page.h"
#include "app/record_page_builders.h"
#include "app/settings_screen.h"
#include "screens/account_delete_screen.h"
#include "screens/action_plan_hub_screen.h"
#include "screens/conclusion_screen.h"
#include "screens/contact_screen.h"
#include "screens/home_page_new.h"
#include "screens/insight_hub_screen.h"
#include "screens/live_class_screen.h"
#include "screens/my_records_screen.h"
#include "screens/perspective_screen.h"
#include "screens/preface_screen.h"
#include "screens/privacy_note_screen.h"
#include "screens/privacy_policy_screen.h"
#include "screens/reader/section_detail_screen.h"
#include "screens/reflection_hub_screen.h"
#include "screens/stage_detail_screen.h"
#include "screens/toc_screen.h"
#include "services/devotional_service.h"
#include "services/reader_settings.h"
#include "support/flush_posted_events.h"
#include "support/packaged_section.h"
#include "support/packaged_stage_entry.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "support/text_on_card.h"
#include "ui/alert_dialog.h"
#include "ui/elided_label.h"
#include "ui/fonts.h"
#include "ui/line_height_label.h"
#include "ui/navigation_stack.h"
#include "ui/page.h"
#include "ui/theme_controller.h"
#include "ui/toggle_switch.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionButton>
#include <QTest>
#include <QVariantAnimation>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// The colour on screen at the window's left edge, a third of the way down: page background, never a card.
QColor edgePixel(QWidget* window) {
    const QImage shot = window->grab().toImage();
    return shot.pixelColor(2, shot.height() / 3);
}

QString hex(const QColor& c) {
    return c.name(QColor::HexRgb);
}

struct Window {
    NavigationStack stack;
    explicit Window(QSize size = QSize(420, 800)) {
        stack.resize(size);
        stack.push(new Page(u"首页"_s));
        stack.show();
    }
};

// Below this a text is hard to make out on its card (the app's grey notes on cream are about 2.5).
constexpr double kReadable = 2.4;

// What a page paints behind its cards: the theme's page colour, the reader skin's (which follows the theme
// through the effective skin), or a fixed light page whatever the theme.
enum class Background { Theme, Skin, FixedLight };

QColor expectedBackground(Background b, bool dark, QRgb fixed) {
    switch (b) {
    case Background::Theme:
        return dark ? QColor(0xFF1A1A1A) : QColor(0xFFFDF8F3);
    case Background::Skin:
        return dark ? ReaderSkin::night().background : ReaderSkin::paper().background;
    case Background::FixedLight:
        break;
    }
    return QColor::fromRgba(fixed);
}

// The shown widget whose text is `text` (a label, a button, a painted label), or whose object name is
// what follows a "#".
QWidget* findText(QWidget* page, const QString& text) {
    for (QWidget* w : page->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        if (text.startsWith(u'#')) {
            if (w->objectName() == QStringView(text).mid(1))
                return w;
            continue;
        }
        QString shown;
        if (auto* l = qobject_cast<QLabel*>(w))
            shown = l->text();
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            shown = b->text();
        else if (auto* e = qobject_cast<ElidedLabel*>(w))
            shown = e->text();
        else if (auto* h = qobject_cast<LineHeightLabel*>(w))
            shown = h->text();
        if (shown == text)
            return w;
    }
    return nullptr;
}

struct PageCase {
    const char* name;
    std::function<QWidget*()> make;
    QStringList texts; // each checked against its card
    Background background;
    QRgb fixed = 0xFFFDF8F3; // a fixed light page's colour
    bool whiteCards = false; // cards that stay white on the dark look too
};

const std::vector<PageCase>& pageCases() {
    static const std::vector<PageCase> cases = {
        {"settings",
         [] { return new SettingsScreen; },
         {u"深色模式"_s, u"自动更新"_s, u"检查更新"_s, u"隐私政策"_s, u"我的记录"_s},
         Background::Theme},
        {"profile",
         [] { return new ProfilePage; },
         {u"光照天数"_s, u"发表帖子"_s, u"我的记录"_s, u"#noteCount"_s},
         Background::Theme},
        {"record hub", [] { return makeRecordHub(); }, {u"我的祷告"_s}, Background::Theme, 0xFFFDF8F3, true},
        {"notes", [] { return notesPageBuilder(); }, {u"#notesEmpty"_s}, Background::Theme},
        {"prayers", [] { return prayerPageBuilder(); }, {u"#prayersEmpty"_s}, Background::Theme},
        {"read-only prayers",
         [] { return MyRecordsScreen::makePrayerHub(); },
         {u"#recordListEmpty"_s},
         Background::Theme},
        {"reflection hub", [] { return new ReflectionHubScreen; }, {u"还没有任何反思"_s}, Background::Theme},
        {"action plan hub",
         [] { return new ActionPlanHubScreen; },
         {u"还没有任何行动计划"_s},
         Background::Theme},
        {"insight hub", [] { return new InsightHubScreen; }, {u"#emptyText"_s}, Background::Theme},
        {"insight versions",
         [] { return new InsightVersionsScreen(u"insight_stage_01_1.1_1"_s, u"亮光"_s, u"1.1"_s); },
         // Its list is painted, its one text the gold of a text button: the background tells.
         {},
         Background::Theme},
        {"daily verse",
         [] { return new DevotionalPage; },
         {u"亮光说明"_s, u"#devotionalHeading"_s},
         Background::Theme},
        {"daily verse detail",
         [] { return new DevotionalDetailScreen(runTask(DevotionalService::today())); },
         {u"#devotionalDetailTitle"_s, u"#devotionalVerseText"_s},
         Background::Theme},
        {"toc", [] { return new TocScreen; }, {u"#cardHeading"_s}, Background::FixedLight},
        {"perspective", [] { return new PerspectiveScreen; }, {u"#cardHeading"_s}, Background::FixedLight},
        {"preface", [] { return new PrefaceScreen; }, {u"#cardHeading"_s}, Background::Skin},
        {"conclusion", [] { return new ConclusionScreen; }, {u"#cardHeading"_s}, Background::Skin},
        {"privacy note",
         [] { return new PrivacyNoteScreen; },
         {u"我们看不到"_s},
         Background::FixedLight,
         0xFFFBF8F3},
        {"privacy policy",
         [] { return new PrivacyPolicyScreen; },
         {u"一、我们收集的信息"_s},
         Background::Theme},
        {"contact", [] { return new ContactScreen; }, {u"电子邮件"_s, u"#contactEmail"_s}, Background::Theme},
        {"account deletion",
         [] { return new AccountDeleteScreen; },
         {u"此操作不可逆，请谨慎操作"_s},
         Background::Theme},
        {"live classes", [] { return new LiveClassScreen; }, {u"暂无直播课堂"_s}, Background::Theme},
        {"home", [] { return new HomePageNew; }, {u"#stagesHeading"_s}, Background::Theme},
        {"stage",
         [] { return new StageDetailScreenNew(u"stage_02"_s, packagedStageEntry(u"stage_02"_s)); },
         {u"#noticeText"_s},
         Background::Skin},
        {"reader",
         [] {
             return new SectionDetailScreen(u"stage_01"_s, u"1.1"_s, u"1.1里 "_s,
                                            packagedSection(u"stage_01"_s, u"1.1"_s));
         },
         {u"#headerCard"_s},
         Background::Skin},
    };
    return cases;
}

// How far `frame` is, inside `box`, from one blend of the two looks' pictures (the worst channel of the
// worst pixel, 0..255). A cross-fade of two finished looks stays near 0 at every moment; a text already in
// one look on a card still in the other does not.
int distanceFromABlend(const QImage& frame, const QImage& from, const QImage& to, const QRect& box) {
    double num = 0, den = 0;
    auto channels = [](QRgb c) { return std::array<int, 3>{qRed(c), qGreen(c), qBlue(c)}; };
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const auto f = channels(frame.pixel(x, y)), a = channels(from.pixel(x, y)),
                       b = channels(to.pixel(x, y));
            for (int c = 0; c < 3; ++c) {
                num += double(f[c] - a[c]) * (b[c] - a[c]);
                den += double(b[c] - a[c]) * (b[c] - a[c]);
            }
        }
    const double t = den > 0 ? std::clamp(num / den, 0.0, 1.0) : 0;
    int worst = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const auto f = channels(frame.pixel(x, y)), a = channels(from.pixel(x, y)),
                       b = channels(to.pixel(x, y));
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, qRound(std::abs(f[c] - (a[c] + t * (b[c] - a[c])))));
        }
    return worst;
}

// How a check box's or radio button's indicator reads on what lies around it: the colour most of the
// indicator's neighbourhood shows, and the indicator's pixel farthest from it.
double indicatorContrast(const QImage& shot, QWidget* window, QAbstractButton* b, QString* seen) {
    QStyleOptionButton opt;
    opt.initFrom(b);
    const auto element =
        qobject_cast<QRadioButton*>(b) ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator;
    const QRect r = b->style()->subElementRect(element, &opt, b);
    const QRect box = QRect(b->mapTo(window, r.topLeft()), r.size()).intersected(shot.rect());
    QHash<QRgb, int> counts;
    for (int y = box.top() - 4; y <= box.bottom() + 4; ++y)
        for (int x = box.left() - 4; x <= box.right() + 4; ++x)
            if (shot.rect().contains(x, y))
                ++counts[shot.pixel(x, y) | 0xFF000000u];
    QRgb around = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            around = it.key();
        }
    double best = 1;
    QColor ink = QColor::fromRgb(around);
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor c = QColor::fromRgb(shot.pixel(x, y));
            if (const double k = contrastRatio(c, QColor::fromRgb(around)); k > best) {
                best = k;
                ink = c;
            }
        }
    *seen = hex(ink) + u" on "_s + hex(QColor::fromRgb(around));
    return best;
}

} // namespace

class TestPageColours : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }
    void cleanup() { flushPostedEvents(); }

    void readingPagesPaintTheSkin_data() {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<bool>("stagePage");
        for (const ReaderSkin& skin : ReaderSkin::all()) {
            QTest::addRow("reader %s", qPrintable(skin.id)) << skin.id << false;
            QTest::addRow("stage %s", qPrintable(skin.id)) << skin.id << true;
        }
    }
    // Paper, 素白, 护眼绿 and night each show their own page colour behind the cards.
    void readingPagesPaintTheSkin() {
        QFETCH(QString, skin);
        QFETCH(bool, stagePage);
        TestPlatform p;
        const ReaderSkin s = *ReaderSkin::byId(skin);
        auto look = useAppLook(s.dark);
        runTask(ReaderSettings::instance().setSkin(s));
        Window w;
        if (stagePage) {
            auto* page = new StageDetailScreenNew(u"stage_02"_s, packagedStageEntry(u"stage_02"_s));
            w.stack.push(page);
            QTRY_VERIFY(page->isBuilt());
        } else {
            auto* page = new SectionDetailScreen(u"stage_01"_s, u"1.1"_s, u"1.1里 "_s,
                                                 packagedSection(u"stage_01"_s, u"1.1"_s));
            w.stack.push(page);
            QTRY_COMPARE(page->view(), SectionDetailScreen::View::Section);
        }
        settleEvents(4);
        QCOMPARE(hex(edgePixel(&w.stack)), hex(s.background));
    }

    void everyPageFollowsTheRootsToggle_data() {
        QTest::addColumn<int>("row");
        for (int i = 0; i < int(pageCases().size()); ++i)
            QTest::newRow(pageCases()[size_t(i)].name) << i;
    }
    // Opened over the root's splash gate and switched light -> dark -> light through the root's own toggle:
    // each time the page shows the new look's background, and its texts stay readable on their cards.
    void everyPageFollowsTheRootsToggle() {
        QFETCH(int, row);
        const PageCase& c = pageCases()[size_t(row)];
        TestPlatform p;
        Fonts::install();
        runTask(ReaderSettings::instance().load(false));
        LumavoApp app(false);
        app.themes()->setSwitchDuration(0);
        app.resize(420, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QWidget* page = c.make();
        app.navigation()->push(page);
        for (const QString& probe : c.texts)
            QTRY_VERIFY2_WITH_TIMEOUT(findText(page, probe), qPrintable(probe), 10000);
        settleEvents(4);
        for (const bool dark : {false, true, false}) {
            if (dark != app.isDarkMode())
                runTask(app.toggleDarkMode(dark));
            settleEvents(4);
            const QImage shot = app.grab().toImage();
            const QString look = dark ? u"dark"_s : u"light"_s;
            QCOMPARE(hex(shot.pixelColor(2, shot.height() / 3)),
                     hex(expectedBackground(c.background, dark, c.fixed)));
            for (const QString& probe : c.texts) {
                QWidget* text = findText(page, probe);
                QVERIFY2(text, qPrintable(probe));
                const TextOnCard seen = textOnCard(shot, &app, text);
                const QString what =
                    probe + u" in "_s + look + u": "_s + hex(seen.ink) + u" on "_s + hex(seen.card);
                QVERIFY2(seen.contrast >= kReadable, qPrintable(what));
                // The card behind the text is in the look too (fixed light pages stay light).
                const bool darkCard = dark && c.background != Background::FixedLight && !c.whiteCards;
                QVERIFY2(darkCard ? seen.card.lightness() < 110 : seen.card.lightness() > 150,
                         qPrintable(what));
            }
        }
    }

    // The settings page with the fade on: the switch flipped on while the keyring takes 4 s to store the
    // flag and off again meanwhile, then on and back off inside the 200 ms fade. Every moment shows the
    // page in one look or in a blend of the two finished looks, and the end is the look the switch shows.
    void settingsNeverShowsAHalfAppliedLook() {
        TestPlatform p;
        Fonts::install();
        runTask(ReaderSettings::instance().load(false));
        LumavoApp app(false);
        app.resize(420, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* page = new SettingsScreen;
        app.navigation()->push(page);
        const QStringList probes{u"深色模式"_s, u"自动更新"_s, u"检查更新"_s, u"隐私政策"_s, u"我的记录"_s};
        for (const QString& probe : probes)
            QTRY_VERIFY2_WITH_TIMEOUT(findText(page, probe), qPrintable(probe), 10000);
        settleEvents(4);
        const QImage light = app.grab().toImage();
        app.themes()->setSwitchDuration(0);
        runTask(app.toggleDarkMode(true));
        settleEvents(4);
        const QImage dark = app.grab().toImage();
        runTask(app.toggleDarkMode(false));
        settleEvents(4);
        app.themes()->setSwitchDuration(ThemeController::kSwitchMs);
        auto* fade = app.themes()->findChild<QVariantAnimation*>();
        QVERIFY(fade);
        // Empty when every probe's box is one blend of the two looks; else what is not.
        auto halfApplied = [&](const QString& when) -> QString {
            settleEvents(2);
            const QImage frame = app.grab().toImage();
            for (const QString& probe : probes) {
                QWidget* text = findText(page, probe);
                const QRect box(text->mapTo(&app, QPoint(0, 0)), text->size());
                if (const int off = distanceFromABlend(frame, light, dark, box); off > 24)
                    return probe + u" "_s + when + u": "_s + QString::number(off);
            }
            return {};
        };
        ToggleSwitch* sw = page->darkSwitch();
        QString why;

        p.secure.slowClock = &p.clock;
        p.secure.writeDelaysMs = {4000};
        sw->click(); // on: the flag takes 4 s
        why = halfApplied(u"while the flag is written"_s);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        p.clock.advance(1000);
        sw->click(); // off again
        why = halfApplied(u"after the second flip"_s);
        QVERIFY2(why.isEmpty(), qPrintable(why));
        p.clock.advance(3000); // the first write lands last
        settleEvents(4);
        QVERIFY(!app.isDarkMode());
        QVERIFY(!sw->isChecked());
        QCOMPARE(p.secure.values.value(u"dark_mode"_s), u"false"_s);
        QVERIFY(!ReaderSettings::instance().skin().dark);
        why = halfApplied(u"after the slow write"_s);
        QVERIFY2(why.isEmpty(), qPrintable(why));

        sw->click(); // on, with the fade
        fade->pause();
        for (const int ms : {0, 60}) {
            fade->setCurrentTime(ms);
            why = halfApplied(u"fading to dark at "_s + QString::number(ms));
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        sw->click(); // off inside the fade
        QVERIFY(!app.isDarkMode());
        fade->pause();
        for (const int ms : {0, 50, 100, 150}) {
            fade->setCurrentTime(ms);
            why = halfApplied(u"fading back at "_s + QString::number(ms));
            QVERIFY2(why.isEmpty(), qPrintable(why));
        }
        fade->setCurrentTime(ThemeController::kSwitchMs);
        QTRY_VERIFY(!app.themes()->isSwitching());
        settleEvents(4);
        const QImage end = app.grab().toImage();
        for (const QString& probe : probes) {
            QWidget* text = findText(page, probe);
            const TextOnCard seen = textOnCard(end, &app, text);
            const QString what = probe + u": "_s + hex(seen.ink) + u" on "_s + hex(seen.card);
            QVERIFY2(seen.contrast >= kReadable && seen.card.lightness() > 150, qPrintable(what));
            const QRect box(text->mapTo(&app, QPoint(0, 0)), text->size());
            QVERIFY2(distanceFromABlend(end, light, light, box) <= 8, qPrintable(what));
        }
    }

    void controlsFollowBothLooks_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("account deletion check box") << u"account"_s;
        QTest::newRow("update settings radio buttons") << u"update"_s;
    }
    // Check boxes and radio buttons, on and off, stand out from what lies behind them in the light look,
    // in the dark look, and in the light look again.
    void controlsFollowBothLooks() {
        QFETCH(QString, where);
        TestPlatform p;
        Fonts::install();
        runTask(ReaderSettings::instance().load(false));
        LumavoApp app(false);
        app.themes()->setSwitchDuration(0);
        app.resize(420, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        QList<QAbstractButton*> controls;
        if (where == u"account") {
            auto* page = new AccountDeleteScreen;
            app.navigation()->push(page);
            QTRY_VERIFY(page->findChild<QCheckBox*>(u"accountDeleteConfirm"_s));
            auto* box = page->findChild<QCheckBox*>(u"accountDeleteConfirm"_s);
            // The page is long: the box is scrolled to, as a user would.
            if (auto* scroll = page->findChild<QScrollArea*>())
                scroll->ensureWidgetVisible(box);
            controls << box;
        } else {
            auto* page = new SettingsScreen;
            app.navigation()->push(page);
            auto dialog = page->_showUpdateSettings();
            QTRY_VERIFY(app.findChild<QRadioButton*>(u"frequency_weekly"_s));
            controls << app.findChild<QRadioButton*>(u"frequency_daily"_s)
                     << app.findChild<QRadioButton*>(u"frequency_weekly"_s);
        }
        for (QAbstractButton* c : controls)
            QVERIFY(c);
        for (const bool dark : {false, true, false}) {
            if (dark != app.isDarkMode())
                runTask(app.toggleDarkMode(dark));
            for (const bool on : {false, true}) {
                if (where == u"account")
                    controls[0]->setChecked(on);
                settleEvents(4);
                const QImage shot = app.grab().toImage();
                for (QAbstractButton* c : controls) {
                    QString seen;
                    const double k = indicatorContrast(shot, &app, c, &seen);
                    const QString what = c->text() + (c->isChecked() ? u" on"_s : u" off"_s) +
                                         (dark ? u" dark: "_s : u" light: "_s) + seen;
                    QVERIFY2(k >= kReadable, qPrintable(what));
                }
            }
        }
        if (where != u"account")
            AlertDialog::close(controls[0], -1);
    }

    // The reader's block icons (the notice's ⚠ is a plain glyph, drawn in its label's colour) stay
    // readable on their cards as the reader settings sheet moves the skin from paper to night and back.
    void readerIconsFollowTheSheetsSkins() {
        TestPlatform p;
        Fonts::install();
        runTask(ReaderSettings::instance().load(false));
        LumavoApp app(false);
        app.themes()->setSwitchDuration(0);
        app.resize(420, 800);
        app.show();
        QVERIFY(QTest::qWaitForWindowExposed(&app));
        auto* reader = new SectionDetailScreen(u"stage_01"_s, u"1.1"_s, u"1.1里 "_s,
                                               packagedSection(u"stage_01"_s, u"1.1"_s));
        app.navigation()->push(reader);
        QTRY_COMPARE(reader->view(), SectionDetailScreen::View::Section);
        settleEvents(4);
        bool sawNotice = false;
        for (const ReaderSkin& skin : {ReaderSkin::night(), ReaderSkin::paper(), ReaderSkin::night(),
                                       *ReaderSkin::byId(u"green"_s), ReaderSkin::paper()}) {
            // As the sheet picks a skin: the app's look first when its darkness differs, then the skin.
            if (skin.dark != app.isDarkMode())
                runTask(app.toggleDarkMode(skin.dark));
            runTask(ReaderSettings::instance().setSkin(skin));
            settleEvents(4);
            for (QLabel* icon : reader->findChildren<QLabel*>(u"sectionCardIcon"_s)) {
                sawNotice = sawNotice || icon->text().startsWith(QChar(0x26A0));
                const QColor ink = icon->palette().color(QPalette::WindowText);
                const QString what = icon->text() + u" on "_s + skin.id + u": "_s + hex(ink);
                QVERIFY2(contrastRatio(ink, skin.card) >= kReadable, qPrintable(what));
            }
        }
        QVERIFY(sawNotice);
    }

    void backgroundsFollowAThemeSwitch_data() {
        QTest::addColumn<QString>("page");
        QTest::newRow("home") << u"home"_s;
        QTest::newRow("stage") << u"stage"_s;
        QTest::newRow("reader") << u"reader"_s;
    }
    // Light to dark and back: every page shown or below is in the new look at once, not one switch behind.
    void backgroundsFollowAThemeSwitch() {
        QFETCH(QString, page);
        TestPlatform p;
        auto look = useAppLook(false);
        runTask(ReaderSettings::instance().load(false));
        Window w;
        QWidget* shown = nullptr;
        if (page == u"home") {
            auto* home = new HomePageNew;
            w.stack.push(home);
            QTRY_VERIFY(home->findChild<QLabel*>(u"stagesHeading"_s));
            shown = home;
        } else if (page == u"stage") {
            auto* stage = new StageDetailScreenNew(u"stage_02"_s, packagedStageEntry(u"stage_02"_s));
            w.stack.push(stage);
            QTRY_VERIFY(stage->isBuilt());
            shown = stage;
        } else {
            auto* reader = new SectionDetailScreen(u"stage_01"_s, u"1.1"_s, u"1.1里 "_s,
                                                   packagedSection(u"stage_01"_s, u"1.1"_s));
            w.stack.push(reader);
            QTRY_COMPARE(reader->view(), SectionDetailScreen::View::Section);
            shown = reader;
        }
        settleEvents(4);
        const QColor lightPage = page == u"home" ? QColor(0xFFFDF8F3) : ReaderSkin::paper().background;
        QCOMPARE(hex(edgePixel(&w.stack)), hex(lightPage));
        for (int round = 0; round < 2; ++round) {
            // The settings screen's switch: the theme, then the skin that goes with it.
            look->setDark(true);
            runTask(ReaderSettings::instance().setSkin(ReaderSkin::night()));
            settleEvents(4);
            const QColor darkPage = page == u"home" ? QColor(0xFF1A1A1A) : ReaderSkin::night().background;
            QCOMPARE(hex(edgePixel(&w.stack)), hex(darkPage));
            if (auto* heading = shown->findChild<QLabel*>(u"stagesHeading"_s)) {
                // Light text on the dark page, readable.
                QVERIFY(heading->palette().color(QPalette::WindowText).lightness() > 180);
            }
            look->setDark(false);
            runTask(ReaderSettings::instance().setSkin(ReaderSkin::paper()));
            settleEvents(4);
            QCOMPARE(hex(edgePixel(&w.stack)), hex(lightPage));
            if (auto* heading = shown->findChild<QLabel*>(u"stagesHeading"_s))
                QVERIFY(heading->palette().color(QPalette::WindowText).lightness() < 80);
        }
    }
};

QTEST_MAIN(TestPageColours)
#include "tst_page_colours.moc"
