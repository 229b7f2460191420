// Leaving a real room (LiveKit's own server) by the leave button, the back button and Esc: the teacher
// sees the student go at once, and nothing of the room is left behind the page.
#include "live_web/live_web_page.h"
#include "screens/live_room_screen.h"
#include "support/livekit/livekit_class.h"
#include "support/prepare_widget_tests.h"
#include "ui/app_bar.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;

namespace {

constexpr int kLimitMs = LiveKitClass::kLimitMs;
// Far below the server's own time-out for a participant that vanished without a word (some 20 s).
constexpr int kSeenLeavingMs = 10000;

} // namespace

class TestLiveKitLeave : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }

    void leaving_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("leave button") << QStringLiteral("button");
        QTest::newRow("back button") << QStringLiteral("back");
        QTest::newRow("Esc") << QStringLiteral("escape");
    }
    void leaving() {
        QFETCH(QString, how);
        LiveKitClass lk;
        QString why;
        QVERIFY2(lk.start(&why), qPrintable(why));
        QVERIFY2(lk.teacherJoins(), qPrintable(lk.teacher.lastState()));
        LiveRoomScreen* page = lk.open(false);
        QVERIFY(lk.waitJoined());
        QVERIFY(page->isConnected());
        QVERIFY(
            lk.teacher.waitFor([](const QJsonObject& s) { return LiveKitTeacher::present(s, "student-1"); }));
        QPointer<LiveWebPage> web = lk.appPage();
        QVERIFY(web);

        if (how == u"button") {
            QTest::mouseClick(page->findChild<QToolButton*>(QStringLiteral("leaveButton")), Qt::LeftButton);
        } else if (how == u"back") {
            QTest::mouseClick(page->appBar()->backButton(), Qt::LeftButton);
        } else {
            QVERIFY(QTest::qWaitForWindowActive(&lk.stack));
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus ? focus : page, Qt::Key_Escape);
        }
        QDeadlineTimer seen(kSeenLeavingMs);
        QVERIFY2(lk.teacher.waitFor(
                     [](const QJsonObject& s) { return !LiveKitTeacher::present(s, "student-1"); }, kLimitMs),
                 qPrintable(lk.teacher.lastState()));
        QVERIFY2(!seen.hasExpired(), "the teacher saw the student go only when the server gave up on it");
        QTRY_VERIFY_WITH_TIMEOUT(lk.stack.top() != page, kLimitMs);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!lk.page);
        // The room's page went with the room: no connection stays behind the app.
        QVERIFY(!web);
        QVERIFY(lk.teacher.state().value(QStringLiteral("connected")).toBool());
    }
};

QTEST_MAIN(TestLiveKitLeave)

#include "tst_livekit_leave.moc"
