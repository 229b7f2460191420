#include "screens/home_page_new.h"
#include "screens/reader/section_detail_screen.h"
#include "screens/stage_detail_screen.h"
#include "services/reader_settings.h"
#include "support/flush_posted_events.h"
#include "support/packaged_section.h"
#include "support/packaged_stage_entry.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/fonts.h"
#include "ui/navigation_stack.h"
#include "ui/page.h"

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
