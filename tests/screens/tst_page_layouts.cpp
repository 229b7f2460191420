// Every page laid out at the narrowest and widest windows and the smallest and largest text sizes: no
// part may get less height than its contents need (it would draw over its neighbour).
#include "app/devotional_detail_screen.h"
#include "app/devotional_page.h"
#include "screens/account_delete_screen.h"
#include "screens/conclusion_screen.h"
#include "screens/contact_screen.h"
#include "screens/home_page_new.h"
#include "screens/perspective_screen.h"
#include "screens/preface_screen.h"
#include "screens/privacy_note_screen.h"
#include "screens/privacy_policy_screen.h"
#include "screens/reader/section_block_card.h"
#include "screens/reader/section_detail_screen.h"
#include "screens/reader/section_header_bar.h"
#include "screens/stage_detail_screen.h"
#include "screens/toc_screen.h"
#include "services/content_service.h"
#include "services/devotional_service.h"
#include "services/reader_settings.h"
#include "support/flush_posted_events.h"
#include "support/packaged_section.h"
#include "support/packaged_stage_entry.h"
#include "support/run_task.h"
#include "support/screenshots.h"
#include "support/squeezed_widgets.h"
#include "support/test_platform.h"
#include "ui/bottom_sheet.h"
#include "ui/elided_label.h"
#include "ui/fonts.h"
#include "ui/navigation_stack.h"
#include "ui/page.h"
#include "widgets/feedback_sheet.h"
#include "widgets/reader_settings_sheet.h"

#include <QTest>
#include <optional>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// A fresh platform at the reader's text size `scaleIndex`, and a navigation stack of `size` with a first
// page under the one pushed.
struct Window {
    // Members are built in declaration order, so the TestPlatform exists before the stack and
    // before this body runs. The text size is set through runTask before any page is pushed, so
    // every page built afterwards lays out at that scale. The stack is resized before the first
    // push, so the first layout pass already uses the target window size.
    Window(QSize size, int scaleIndex) {
        runTask(ReaderSettings::instance().setScaleIndex(scaleIndex));
        stack->resize(size);
        stack->push(new Page(u"首页"_s));
        stack->show();
    }
    // The stack is reached through QPointer::data(), which is null if something else already
    // destroyed the stack, and deleting null does nothing. Posted events, deferred deletions among
    // them, are flushed here while the TestPlatform member still exists, since members are
    // destroyed only after this body.
    ~Window() {
        delete stack.data();
        flushPostedEvents();
    }
    TestPlatform p;
    // This is declared after `p` so it is destroyed before the platform it depends on.
    QPointer<NavigationStack> stack = new NavigationStack;
};

// The do/while(false) wrapper makes the macro a single statement, so it is safe after an unbraced
// if. On failure the message lists every squeezed widget that squeezedWidgets reports, joined by
// "; ". QVERIFY2 returns from the calling function, so this only works inside void test functions.
#define VERIFY_NOTHING_SQUEEZED(root)                                                                        \
    do {                                                                                                     \
        const QStringList squeezed = squeezedWidgets(root);                                                  \
        QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(u"; "_s)));                                    \
    } while (false)

// Every (scale index, window width) pair the tests lay out in.
void addSizes(const QString& what) {
    // This gives four rows per label, for scales 0 and 4 at widths 352 and 1200. For example,
    // addSizes("home") adds "home scale 0 width 352" through "home scale 4 width 1200".
    for (int scale : {0, 4})
        for (int width : {352, 1200})
            QTest::newRow(qPrintable(u"%1 scale %2 width %3"_s.arg(what).arg(scale).arg(width)))
                << what << scale << width;
}

// The numbers are zero-padded to two digits, so 7 becomes "stage_07" and the list runs from
// "stage_01" to "stage_24".
QStringList packagedStageIds() {
    QStringList ids;
    for (int n = 1; n <= 24; ++n)
        ids << u"stage_%1"_s.arg(n, 2, 10, QChar(u'0'));
    return ids;
}

} // namespace

class TestPageLayouts : public QObject {
    Q_OBJECT
private slots:
    // Fonts are installed once before any test, so every measured text height comes from the same
    // font set.
    void initTestCase() { Fonts::install(); }

    void homePage_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("scaleIndex");
        QTest::addColumn<int>("width");
        addSizes(u"home"_s);
    }
    // The height is fixed at 800 and only the width varies. QTRY_VERIFY polls until progress() is
    // set, because the page fills in after it is pushed. settleEvents then lets the final layout
    // pass run before the sizes are checked.
    void homePage() {
        QFETCH(int, scaleIndex);
        QFETCH(int, width);
        Window w(QSize(width, 800), scaleIndex);
        auto* page = new HomePageNew;
        w.stack->push(page);
        QTRY_VERIFY(page->progress());
        settleEvents();
        VERIFY_NOTHING_SQUEEZED(page);
    }

    void stagePages_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("scaleIndex");
        QTest::addColumn<int>("width");
        // 24 stages times 4 sizes gives 96 rows, each named after its stage id.
        for (const QString& id : packagedStageIds())
            addSizes(id);
    }
    void stagePages() {
        QFETCH(QString, what);
        QFETCH(int, scaleIndex);
        QFETCH(int, width);
        Window w(QSize(width, 800), scaleIndex);
        auto* page = new StageDetailScreenNew(what, packagedStageEntry(what));
        w.stack->push(page);
        // The check waits for isBuilt() because measuring earlier would test an empty page.
        QTRY_VERIFY(page->isBuilt());
        settleEvents();
        VERIFY_NOTHING_SQUEEZED(page);
    }

    // Every section that ships, every card opened, at the largest text size in the narrowest window and
    // at the smallest in the widest.
    void sectionPages_data() {
        QTest::addColumn<QString>("stageId");
        QTest::addColumn<QString>("sectionId");
        QTest::addColumn<int>("scaleIndex");
        QTest::addColumn<int>("width");
        // This data function runs outside any Window, so it needs its own TestPlatform while the
        // stage assets are loaded. If a stage file fails to load, QVERIFY stops the data setup.
        TestPlatform p;
        for (const QString& stageId : packagedStageIds()) {
            const auto file = ContentService::loadJsonAssetNow(u"assets/data/%1.json"_s.arg(stageId));
            QVERIFY(file);
            for (const Json& s : file->at("sections")) {
                // A section without an "id" gets an empty id through the default, and it still
                // gets its rows.
                const QString id = QString::fromStdString(s.value("id", ""));
                for (auto [scale, width] : {std::pair{4, 352}, std::pair{0, 1200}})
                    QTest::newRow(
                        qPrintable(u"%1 %2 scale %3 width %4"_s.arg(stageId, id).arg(scale).arg(width)))
                        << stageId << id << scale << width;
            }
        }
    }
    void sectionPages() {
        QFETCH(QString, stageId);
        QFETCH(QString, sectionId);
        QFETCH(int, scaleIndex);
        QFETCH(int, width);
        Window w(QSize(width, 800), scaleIndex);
        auto* screen =
            new SectionDetailScreen(stageId, sectionId, sectionId, packagedSection(stageId, sectionId));
        w.stack->push(screen);
        // The first settle lets the screen create its block cards. Every card is then expanded,
        // and the second settle lays out the expanded heights. Without the second settle, the
        // check would measure the cards while they are still collapsed.
        settleEvents();
        for (SectionBlockCard* c : screen->blockCards())
            c->setExpanded(true);
        settleEvents();
        VERIFY_NOTHING_SQUEEZED(screen);
    }

    // At every text size a long title shows whole at the top of the reader, wrapped under the toolbar's
    // row: the tall header grows for it and the page's column keeps room for that height.
    void readerTitleWraps_data() {
        QTest::addColumn<int>("scaleIndex");
        QTest::addColumn<int>("width");
        // 5 scales times 2 widths gives 10 rows, named through addRow's printf-style format.
        for (int scale = 0; scale <= 4; ++scale)
            for (int width : {352, 760})
                QTest::addRow("scale %d width %d", scale, width) << scale << width;
    }
    void readerTitleWraps() {
        QFETCH(int, scaleIndex);
        QFETCH(int, width);
        Window w(QSize(width, 800), scaleIndex);
        const QString title = u"1.1里 在看不见的地方起步：从一条旧路回到起初的呼召与应许"_s;
        auto* screen =
            new SectionDetailScreen(u"stage_01"_s, u"1.1"_s, title, packagedSection(u"stage_01"_s, u"1.1"_s));
        w.stack->push(screen);
        settleEvents();
        SectionHeaderBar* bar = screen->headerBar();
        QVERIFY(bar);
        ElidedLabel* shown = bar->titleLabel();
        QCOMPARE(shown->text(), title);
        // The lines drawn at the label's own width, joined back together, must equal the title.
        // This shows that wrapping dropped no characters, which is separate from the isElided
        // check below.
        const QStringList lines = shown->shownLines(shown->width());
        QCOMPARE(lines.join(QString()), title);
        QVERIFY(!shown->isElided());
        // A 4 px slack is allowed above the toolbar row's height.
        QVERIFY2(shown->geometry().top() >= SectionHeaderBar::kToolbarHeight - 4, "under the toolbar's row");
        // The title must end above the progress line strip at the bottom of the bar.
        QVERIFY(shown->geometry().bottom() < bar->height() - SectionHeaderBar::kProgressLine);
        // Growth past 140 px is only asserted for the largest text in the narrowest window, where
        // the title needs the most lines.
        if (scaleIndex == 4 && width == 352)
            QVERIFY2(bar->expandedHeight() > 140, "the header grew for the wrapped title");
        // The spacer is found by object name. Its height must equal the header's expanded height,
        // or the page's first content would sit under the header.
        QWidget* room = screen->findChild<QWidget*>(u"readerHeaderRoom"_s);
        QVERIFY(room);
        QCOMPARE(room->height(), bar->expandedHeight());
        VERIFY_NOTHING_SQUEEZED(screen);
    }

    // The guide pages, the daily verse (a weekday and a Sunday) and the privacy and account pages.
    void otherPages_data() {
        QTest::addColumn<QString>("what");
        QTest::addColumn<int>("scaleIndex");
        QTest::addColumn<int>("width");
        for (const QString& what :
             {u"toc"_s, u"preface"_s, u"conclusion"_s, u"perspective"_s, u"devotional"_s,
              u"devotional detail"_s, u"sunday detail"_s, u"privacy note"_s, u"privacy policy"_s,
              u"contact"_s, u"account deletion"_s})
            addSizes(what);
    }
    void otherPages() {
        QFETCH(QString, what);
        QFETCH(int, scaleIndex);
        QFETCH(int, width);
        Window w(QSize(width, 800), scaleIndex);
        // The clock is set before the page is built, because DevotionalService::today() and the
        // devotional pages are created after this point. Both times are at the same hour and only
        // the day differs.
        if (what == u"sunday detail")
            w.p.clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        else
            w.p.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
        QWidget* page = nullptr;
        // This is set only for the four guide screens, so the loading wait below applies only to
        // them.
        GuidePage* guide = nullptr;
        if (what == u"toc")
            page = guide = new TocScreen;
        else if (what == u"preface")
            page = guide = new PrefaceScreen;
        else if (what == u"conclusion")
            page = guide = new ConclusionScreen;
        else if (what == u"perspective")
            page = guide = new PerspectiveScreen;
        else if (what == u"devotional")
            page = new DevotionalPage;
        else if (what.endsWith(u"detail"))
            page = new DevotionalDetailScreen(runTask(DevotionalService::today()));
        else if (what == u"privacy note")
            page = new PrivacyNoteScreen;
        else if (what == u"privacy policy")
            page = new PrivacyPolicyScreen;
        else if (what == u"contact")
            page = new ContactScreen;
        else
            page = new AccountDeleteScreen;
        w.stack->push(page);
        if (guide)
            QTRY_VERIFY(!guide->isLoading());
        // qobject_cast returns null for every other page, so only the devotional tab waits for
        // isLoaded().
        if (auto* tab = qobject_cast<DevotionalPage*>(page))
            QTRY_VERIFY(tab->isLoaded());
        settleEvents();
        VERIFY_NOTHING_SQUEEZED(page);
    }

    // The sheets, in the shortest and narrowest window the app allows and in a wide one.
    void sheets_data() {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("scaleIndex");
        QTest::addColumn<QSize>("size");
        // Two sheets times two sizes gives four rows, all at text scale 4.
        for (const QString& sheet : {u"reader settings"_s, u"feedback"_s})
            for (QSize size : {QSize(360, 560), QSize(1200, 800)})
                QTest::newRow(qPrintable(u"%1 %2x%3"_s.arg(sheet).arg(size.width()).arg(size.height())))
                    << sheet << 4 << size;
    }
    void sheets() {
        QFETCH(QString, sheet);
        QFETCH(int, scaleIndex);
        QFETCH(QSize, size);
        Window w(size, scaleIndex);
        // The task that each show() returns is held here. It is declared after `w`, so it is
        // destroyed before the Window and its stack.
        std::optional<QCoro::Task<void>> shown;
        if (sheet == u"feedback")
            shown.emplace(FeedbackSheet::show(w.stack, u"1.1"_s, u"stage_01"_s));
        else
            shown.emplace(ReaderSettingsSheet::show(w.stack));
        settleEvents();
        // findChild returns the first BottomSheet found under the stack.
        BottomSheet* open = w.stack->findChild<BottomSheet*>();
        QVERIFY(open);
        VERIFY_NOTHING_SQUEEZED(open);
        // The sheet is closed through its content and events are settled before the task and the
        // Window are destroyed at the end of scope.
        BottomSheet::close(open->content());
        settleEvents();
    }
};

// QTEST_MAIN creates the application object the widget tests need, unlike the GUI-less main of the
// reading-progress tests.
QTEST_MAIN(TestPageLayouts)
#include "tst_page_layouts.moc"
