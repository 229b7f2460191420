/*
 * Renders the section reader in every reader skin and saves screenshots of its top, its fully
 * opened page and a scrolled view, plus the stopover page, a wide window and the parse-error page.
 * Shown builds a phone-sized navigation stack with a plain first page and pushes a
 * SectionDetailScreen fed from packagedSection. wholePage draws the scroll area's whole content
 * rather than the viewport, then the header bar over its top. Each test sets the app look and the
 * reader's skin and scale through ReaderSettings before Shown makes the screen, and checks page
 * colours against the skin's background.
 */
#include "screens/reader/section_detail_screen.h"

#include "screens/reader/section_block_card.h"
#include "screens/reader/section_header_bar.h"
#include "services/reader_settings.h"
#include "support/flush_posted_events.h"
#include "support/packaged_section.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/navigation_stack.h"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// The reader of a packaged stage_01 section pushed over a first page, in a shown phone-sized window.
struct Shown {
    NavigationStack stack;
    SectionDetailScreen* s;
    // The reader is pushed as the second page over a plain QWidget, and settleEvents(4) lets the
    // push and the layout finish before any shot is taken.
    Shown(const QString& sectionId, const QString& title, SectionDetailScreen::Parser parse = {}) {
        stack.resize(430, 860);
        stack.push(new QWidget);
        s = new SectionDetailScreen(u"stage_01"_s, sectionId, title,
                                    packagedSection(u"stage_01"_s, sectionId), std::move(parse));
        stack.push(s);
        stack.show();
        settleEvents(4);
    }
};

// The whole page, top to bottom, as a reader scrolling through would see it (the header expanded).
QImage wholePage(SectionDetailScreen* s) {
    QWidget* content = s->scrollArea()->widget();
    // Sized to the content widget, not the viewport, so the image holds the page from top to
    // bottom whatever the scroll position.
    QImage page(content->size(), QImage::Format_ARGB32_Premultiplied);
    // Filled with the skin's background first, because render paints only what the widgets
    // themselves paint.
    page.fill(s->skin().background);
    content->render(&page, QPoint(), QRegion(), QWidget::DrawChildren);
    QPainter p(&page);
    // Painted last at the origin, so the expanded header covers the top of the content as it does
    // on screen.
    s->headerBar()->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    return page;
}

} // namespace

class TestReaderScreenshots : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { test::flushPostedEvents(); }

    void everyBlockKindInEverySkin_data() {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("sectionId");
        // One row for each skin and each of sections 1.1 and 1.3, named like "<skin id>_1.1".
        for (const ReaderSkin& skin : ReaderSkin::all())
            for (const QString& id : {u"1.1"_s, u"1.3"_s})
                QTest::newRow(qPrintable(skin.id + u'_' + id)) << skin.id << id;
    }
    void everyBlockKindInEverySkin() {
        QFETCH(QString, skin);
        QFETCH(QString, sectionId);
        TestPlatform p;
        // Only the night skin is paired with the dark app look.
        const bool dark = skin == u"night";
        auto look = useAppLook(dark);
        runTask(ReaderSettings::instance().setSkin(*ReaderSkin::byId(skin)));
        runTask(ReaderSettings::instance().setScaleIndex(4));
        Shown shown(sectionId, sectionId + u"里 "_s);
        SectionDetailScreen* s = shown.s;
        QCOMPARE(s->skin().id, skin);
        const QString top = saveScreenshot(&shown.stack, u"reader_%1_%2_top"_s.arg(sectionId, skin));
        QVERIFY(!top.isEmpty());
        // The page colour is the skin's own, beside the cards.
        const QImage shot(top);
        // x = 2 at half height lies left of the cards, so it shows the page colour.
        QCOMPARE(shot.pixelColor(2, shot.height() / 2).name(), ReaderSkin::byId(skin)->background.name());
        for (SectionBlockCard* c : s->blockCards())
            c->setExpanded(true);
        settleEvents(4);
        const QString dir = QStringLiteral(LUMAVO_BINARY_DIR "/screenshots/");
        QVERIFY(wholePage(s).save(dir + u"reader_%1_%2_open.png"_s.arg(sectionId, skin)));
        // Scrolled: the header down to its toolbar, with the progress line.
        s->scrollArea()->verticalScrollBar()->setValue(s->scrollArea()->verticalScrollBar()->maximum() / 3);
        settleEvents(4);
        QVERIFY(!saveScreenshot(&shown.stack, u"reader_%1_%2_scrolled"_s.arg(sectionId, skin)).isEmpty());
    }

    void theStopoverPage_data() {
        QTest::addColumn<QString>("skin");
        QTest::newRow("paper") << u"paper"_s;
        QTest::newRow("night") << u"night"_s;
    }
    void theStopoverPage() {
        QFETCH(QString, skin);
        TestPlatform p;
        auto look = useAppLook(skin == u"night");
        runTask(ReaderSettings::instance().setSkin(*ReaderSkin::byId(skin)));
        Shown shown(u"zhu"_s, u"驻足·回望启程"_s);
        SectionDetailScreen* s = shown.s;
        // The id "zhu" makes the screen choose its stopover view.
        QCOMPARE(s->view(), SectionDetailScreen::View::Stopover);
        QVERIFY(!saveScreenshot(&shown.stack, u"reader_stopover_%1"_s.arg(skin)).isEmpty());
        QVERIFY(wholePage(s).save(QStringLiteral(LUMAVO_BINARY_DIR "/screenshots/") +
                                  u"reader_stopover_%1_whole.png"_s.arg(skin)));
    }

    // A wide window: the cards keep the home page's 760 px column in the middle.
    void aWideWindow() {
        TestPlatform p;
        auto look = useAppLook(false);
        runTask(ReaderSettings::instance().setSkin(ReaderSkin::green()));
        Shown shown(u"1.1"_s, u"1.1里 "_s);
        // Resized after showing, then settled, so the layout runs again at the wide size.
        shown.stack.resize(1600, 900);
        settleEvents(4);
        const QString path = saveScreenshot(&shown.stack, u"reader_1.1_green_wide"_s);
        QVERIFY(!path.isEmpty());
        const QImage shot(path);
        // With a 760 px column centred in 1600 px, about (1600 − 760) / 2 = 420 px lie on each
        // side, so x = 200 falls on the page background.
        QCOMPARE(shot.pixelColor(200, shot.height() / 2).name(), ReaderSkin::green().background.name());
    }

    void theParseErrorPage() {
        TestPlatform p;
        auto look = useAppLook(false);
        // The parser always throws, which leads the screen to its parse-error view instead of a
        // section.
        const SectionDetailScreen::Parser failing = [](const QString&) -> SectionParseResult {
            throw std::runtime_error("unexpected heading at 120");
        };
        Shown shown(u"1.1"_s, u"1.1里 离开本地"_s, failing);
        SectionDetailScreen* s = shown.s;
        QCOMPARE(s->view(), SectionDetailScreen::View::ParseError);
        QVERIFY(!saveScreenshot(&shown.stack, u"reader_parse_error"_s).isEmpty());
    }
};

QTEST_MAIN(TestReaderScreenshots)
#include "tst_reader_screenshots.moc"
