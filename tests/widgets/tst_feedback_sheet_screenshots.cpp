/*
 * Screenshot tests for the feedback sheet shown over a plain reading page, across light and dark
 * themes, feedback kinds, typed text, submit states, a theme flip while open and a short window.
 * Each row opens the sheet with FeedbackSheet::show against a fake service whose feedback POST
 * stalls, optionally clicks submit, saves a screenshot and checks that the panel sits on the
 * bottom edge in the surface colour with the page dimmed. The row then closes the sheet and waits
 * for the show task to finish. In the busy row it answers the stalled request with a 500 and
 * expects the report to end up queued in prefs.
 */
#include "widgets/feedback_sheet.h"

#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/bottom_sheet.h"
#include "ui/theme_controller.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

using namespace lumavo;
using lumavo::test::FakeReply;
using lumavo::test::TestPlatform;

class TestFeedbackSheetScreenshots : public QObject {
    Q_OBJECT
private slots:
    // Flushes deferred deletes so that widgets released with deleteLater in one row are gone
    // before the next row starts.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void sheet_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("state");   // idle, busy (a report on its way), refused (its snack bar)
        QTest::addColumn<bool>("switchMode"); // the app's mode flips while the sheet is open
        QTest::addColumn<int>("height");
        const QString text = QStringLiteral("第二段第三行「妥帖」写成了「妥贴」，后面的经文出处也少了节号。");
        QTest::newRow("light") << false << int(FeedbackKind::typo) << QString() << "idle" << false << 760;
        QTest::newRow("dark") << true << int(FeedbackKind::pronunciation) << QString() << "idle" << false
                              << 760;
        QTest::newRow("light_busy") << false << int(FeedbackKind::content) << text << "busy" << false << 760;
        QTest::newRow("dark_refused")
            << true << int(FeedbackKind::typo) << QStringLiteral("错字") << "refused" << false << 760;
        QTest::newRow("light_to_dark") << false << int(FeedbackKind::other) << text << "idle" << true << 760;
        // With only 300 px of height, the panel must still fit inside the window; this is checked
        // below with panel.height() <= height.
        QTest::newRow("dark_short") << true << int(FeedbackKind::typo) << text << "idle" << false << 300;
    }
    void sheet() {
        QFETCH(bool, dark);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, state);
        QFETCH(bool, switchMode);
        QFETCH(int, height);

        auto look = test::useAppLook(dark);
        TestPlatform p;
        auto& svc = p.startService();
        // The stall leaves every feedback POST unanswered until releaseStalled, so the busy state
        // stays on screen while the screenshot is taken.
        svc.on("POST", "/api/v1/feedback", FakeReply::stall());

        // A reading page behind the sheet.
        QWidget window;
        window.resize(440, height);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        auto* page = new QLabel("你的话是我脚前的灯，是我路上的光。慢慢读，让这段话在心里停一停。");
        page->setWordWrap(true);
        column->addWidget(page);
        column->addStretch(1);
        window.show();

        // The task is held in an optional so that it stays alive after show returns, and so that
        // isReady can be polled after the sheet is closed.
        std::optional<QCoro::Task<void>> shown;
        shown.emplace(
            FeedbackSheet::show(&window, "3.2", "stage_03", FeedbackKind(FeedbackKind::Value(kind))));
        // The sheet is looked up right after show returns, so the test relies on it already being
        // a child of window at that point.
        auto* sheet = window.findChild<FeedbackSheet*>();
        QVERIFY(sheet);
        auto* field = sheet->findChild<QPlainTextEdit*>("feedbackDetail");
        if (!typed.isEmpty())
            field->insertPlainText(typed);
        if (state == "busy") {
            QTest::mouseClick(sheet->findChild<QPushButton*>("feedbackSubmit"), Qt::LeftButton);
            // Waits until exactly one request is stalled, which means the click reached the
            // service.
            QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));
        } else if (state == "refused") {
            // No wait here: the refusal snack bar covers the bottom of the card, which is why the
            // surface pixel check below skips this state.
            QTest::mouseClick(sheet->findChild<QPushButton*>("feedbackSubmit"), Qt::LeftButton);
        }
        if (switchMode)
            look->setDark(!dark);
        // Works as an XOR; for example, dark=false with switchMode=true gives a dark theme now.
        const bool darkNow = dark != switchMode;

        // The file name carries the row tag, for example feedback_sheet_light_to_dark.
        const QString path = test::saveScreenshot(&window, QStringLiteral("feedback_sheet_") +
                                                               QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!path.isEmpty());
        const QImage img(path);
        QVERIFY(!img.isNull());

        // The card reaches the window's bottom edge in the theme's surface colour; the page above is dimmed.
        const Theme& theme = look->theme();
        QCOMPARE(theme.isDark(), darkNow);
        const QRect panel = BottomSheet::of(sheet)->panel()->geometry();
        QCOMPARE(panel.bottom(), window.rect().bottom());
        // Samples 4 px inside the panel's left edge and 3 px above the image bottom.
        if (state != "refused")
            QCOMPARE(QColor(img.pixel(panel.left() + 4, img.height() - 3)).rgb(),
                     theme.colorScheme.surface.rgb());
        QVERIFY(panel.height() <= height);
        // The dimming is only checked when more than 8 px of page shows above the panel, so that
        // pixel (4,4) lies on the page.
        if (panel.top() > 8)
            QVERIFY(QColor(img.pixel(4, 4)).lightness() < theme.pageBackground.lightness());

        BottomSheet::close(sheet);
        // Closing the sheet must let the show task resolve.
        QVERIFY(TestPlatform::spinUntil([&] { return shown->isReady(); }));
        if (state == "busy") {
            // The report goes on without the sheet and ends in the queue.
            svc.releaseStalled(FakeReply::text(500, "busy"));
            QVERIFY(TestPlatform::spinUntil([&] { return p.prefs().contains("lmv_feedback_pending"); }));
        }
    }
};

QTEST_MAIN(TestFeedbackSheetScreenshots)
#include "tst_feedback_sheet_screenshots.moc"
