/*
 * Each data row sets the app look, then builds every page through its factory on a navigation
 * stack of its own. It waits for guide pages to finish loading and saves a screenshot named by
 * page and mode.
 */
#include "app/devotional_detail_screen.h"
#include "screens/account_delete_screen.h"
#include "screens/conclusion_screen.h"
#include "screens/contact_screen.h"
#include "screens/perspective_screen.h"
#include "screens/preface_screen.h"
#include "screens/privacy_note_screen.h"
#include "screens/privacy_policy_screen.h"
#include "screens/toc_screen.h"
#include "services/devotional_service.h"
#include "support/flush_posted_events.h"
#include "support/run_task.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/navigation_stack.h"

#include <QTest>
#include <functional>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

// Renders the guide pages, the daily-verse detail (a weekday and a Sunday) and the privacy, contact and
// account-deletion pages in light and dark to <build>/screenshots.
class TestGuidePrivacyScreenshots : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { flushPostedEvents(); }
    void pages_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void pages() {
        QFETCH(bool, dark);
        TestPlatform p;
        auto look = useAppLook(dark);
        const QString mode = dark ? u"dark"_s : u"light"_s;
        const std::pair<const char*, std::function<QWidget*()>> pages[] = {
            {"toc", [] { return new TocScreen; }},
            {"preface", [] { return new PrefaceScreen; }},
            {"conclusion", [] { return new ConclusionScreen; }},
            {"perspective", [] { return new PerspectiveScreen; }},
            {"devotional_weekday",
             [&p] {
                 // The clock is set before today() is called, so the entry fetched belongs to that
                 // day.
                 p.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(9, 0)));
                 return new DevotionalDetailScreen(runTask(DevotionalService::today()));
             }},
            {"devotional_sunday",
             [&p] {
                 p.clock.setNow(QDateTime(QDate(2026, 3, 8), QTime(9, 0)));
                 return new DevotionalDetailScreen(runTask(DevotionalService::today()));
             }},
            {"privacy_note", [] { return new PrivacyNoteScreen; }},
            {"privacy_policy", [] { return new PrivacyPolicyScreen; }},
            {"contact", [] { return new ContactScreen; }},
            {"account_delete", [] { return new AccountDeleteScreen; }},
        };
        // The stack is local to the loop body, so each page is destroyed before the next one is
        // made.
        for (const auto& [name, make] : pages) {
            NavigationStack stack;
            stack.resize(420, 860);
            // An empty first page, so each screen sits above another page.
            stack.push(new QWidget);
            QWidget* page = make();
            stack.push(page);
            stack.show();
            // Only guide pages load a file; every other page is captured after a single round of
            // events.
            if (auto* guide = qobject_cast<GuidePage*>(page))
                QTRY_VERIFY(!guide->isLoading());
            QCoreApplication::processEvents();
            // A save that returns an empty path fails the row.
            QVERIFY(!saveScreenshot(&stack, u"%1_%2"_s.arg(QLatin1String(name), mode)).isEmpty());
        }
    }
};

QTEST_MAIN(TestGuidePrivacyScreenshots)
#include "tst_guide_privacy_screenshots.moc"
