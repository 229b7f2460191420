// What the app publishes in a real room (LiveKit's own server): the host's camera and microphone and its
// microphone switch, and nothing for a participant, as the teacher's side sees it.
#include "screens/live_room_screen.h"
#include "support/livekit/livekit_class.h"
#include "support/prepare_widget_tests.h"

#include <QJsonArray>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;

namespace {

constexpr int kLimitMs = LiveKitClass::kLimitMs;

// The host's track of `source` as the teacher sees it: "absent", "muted" or "live".
QString hostTrack(const QJsonObject& state, const QString& source) {
    for (const QJsonValue& t : LiveKitTeacher::tracksOf(state, QStringLiteral("host")))
        if (t.toObject().value(QStringLiteral("source")).toString() == source)
            return t.toObject().value(QStringLiteral("muted")).toBool() ? QStringLiteral("muted")
                                                                        : QStringLiteral("live");
    return QStringLiteral("absent");
}

} // namespace

class TestLiveKitPublish : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }

    // The host joins with camera and microphone on (the fake devices stand in for them); the switch takes
    // the microphone out of what the others hear and brings it back.
    void hostPublishesAndSwitchesTheMicrophone() {
        LiveKitClass lk;
        QString why;
        QVERIFY2(lk.start(&why), qPrintable(why));
        QVERIFY2(lk.teacherJoins(), qPrintable(lk.teacher.lastState()));
        LiveRoomScreen* page = lk.open(true);
        QVERIFY(lk.waitJoined());
        QVERIFY2(page->isConnected() && !page->errorText(),
                 qPrintable(page->errorText().value_or(QString())));
        QVERIFY(page->microphoneOn());
        auto tracks = [&lk](const QString& camera, const QString& microphone) {
            return lk.teacher.waitFor(
                [&](const QJsonObject& s) {
                    return hostTrack(s, QStringLiteral("camera")) == camera &&
                           hostTrack(s, QStringLiteral("microphone")) == microphone;
                },
                kLimitMs);
        };
        QVERIFY2(tracks(QStringLiteral("live"), QStringLiteral("live")), qPrintable(lk.teacher.lastState()));

        auto* mic = page->findChild<QToolButton*>(QStringLiteral("micButton"));
        QVERIFY(mic->isVisible());
        QTest::mouseClick(mic, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!page->microphoneOn() && mic->isEnabled(), kLimitMs);
        QCOMPARE(mic->toolTip(), QStringLiteral("打开麦克风"));
        // Off: the client mutes its track, so the teacher hears nothing from it.
        QVERIFY2(tracks(QStringLiteral("live"), QStringLiteral("muted")), qPrintable(lk.teacher.lastState()));
        QTest::mouseClick(mic, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->microphoneOn() && mic->isEnabled(), kLimitMs);
        QVERIFY2(tracks(QStringLiteral("live"), QStringLiteral("live")), qPrintable(lk.teacher.lastState()));
    }

    // A participant joins with microphone and camera off, even where the class would let it publish, and
    // has no switch.
    void participantPublishesNothing() {
        LiveKitClass lk;
        QString why;
        QVERIFY2(lk.start(&why), qPrintable(why));
        serveLiveKitTokens(lk.platform->service(), lk.server, LiveKitClass::kClassId,
                           [](LiveKitToken& t) { t.canPublish = true; });
        QVERIFY2(lk.teacherJoins(), qPrintable(lk.teacher.lastState()));
        LiveRoomScreen* page = lk.open(false);
        QVERIFY(lk.waitJoined());
        QVERIFY(page->isConnected());
        QVERIFY(!page->findChild<QToolButton*>(QStringLiteral("micButton"))->isVisible());
        QVERIFY(
            lk.teacher.waitFor([](const QJsonObject& s) { return LiveKitTeacher::present(s, "student-1"); }));
        // Time to publish whatever it would: a round trip of the teacher's own change through the server.
        QVERIFY(lk.waitVideoNear(QColor(255, 0, 0)));
        lk.teacher.muteCamera(true);
        QTRY_VERIFY_WITH_TIMEOUT(lk.showsPlaceholder(), kLimitMs);
        QCOMPARE(LiveKitTeacher::tracksOf(lk.teacher.state(), QStringLiteral("student-1")), QJsonArray());
    }
};

QTEST_MAIN(TestLiveKitPublish)

#include "tst_livekit_publish.moc"
