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
#include "ui/elided_label.h"
#include "ui/fonts.h"
#include "ui/line_height_label.h"
#include "ui/navigation_stack.h"
#include "ui/page.h"

#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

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
            QTRY_VERIFY(!page->isLoading());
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
            QTRY_VERIFY(!stage->isLoading());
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
