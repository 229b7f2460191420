// A student in a real room (LiveKit's own server, the app's web part): the teacher's picture and sound
// reach the live room page. Each case has a server of its own; the tests run in a network namespace with
// only loopback (tests/live_web/in_own_network.sh).
#include "screens/live_room_screen.h"
#include "support/livekit/livekit_class.h"
#include "support/prepare_widget_tests.h"
#include "ui/chip.h"

#include <QJsonDocument>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

namespace {

constexpr int kLimitMs = LiveKitClass::kLimitMs;
const QColor kRed(255, 0, 0);
const QColor kBlue(0, 0, 255);
const QColor kGreen(0, 200, 0);

} // namespace

class TestLiveKitJoin : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }

    void studentSeesTheTeacher() {
        LiveKitClass lk;
        QString why;
        QVERIFY2(lk.start(&why), qPrintable(why));
        QVERIFY2(lk.teacherJoins(QStringLiteral("#ff0000")), qPrintable(lk.teacher.lastState()));
        LiveRoomScreen* page = lk.open(false);
        QVERIFY(lk.waitJoined());
        QVERIFY2(page->isConnected(), qPrintable(page->errorText().value_or(QString())));
        QCOMPARE(page->statusText(), QStringLiteral("已连接"));
        QVERIFY(!page->errorText());
        QTRY_COMPARE_WITH_TIMEOUT(page->findChild<Chip*>(QStringLiteral("onlineCount"))->text(),
                                  QStringLiteral("在线 2 人"), kLimitMs);
        QVERIFY2(lk.waitVideoNear(kRed), qPrintable(lk.shownVideoColour().name()));
        lk.teacher.setColour(QStringLiteral("#0000ff"));
        QVERIFY2(lk.waitVideoNear(kBlue), qPrintable(lk.shownVideoColour().name()));
        // The teacher sees the student, who publishes nothing.
        QVERIFY(
            lk.teacher.waitFor([](const QJsonObject& s) { return LiveKitTeacher::present(s, "student-1"); }));
        QVERIFY(LiveKitTeacher::tracksOf(lk.teacher.state(), QStringLiteral("student-1")).isEmpty());
    }

    // The teacher comes after the student, then turns the camera off and on by muting it and by taking it
    // out of the room: the placeholder and the picture follow each step.
    void teacherCameraComesAndGoes() {
        LiveKitClass lk;
        QString why;
        QVERIFY2(lk.start(&why), qPrintable(why));
        LiveRoomScreen* page = lk.open(false);
        QVERIFY(lk.waitJoined());
        QVERIFY2(page->isConnected(), qPrintable(page->errorText().value_or(QString())));
        QCOMPARE(page->findChild<Chip*>(QStringLiteral("onlineCount"))->text(), QStringLiteral("在线 1 人"));
        QVERIFY(lk.showsPlaceholder());

        QVERIFY2(lk.teacherJoins(QStringLiteral("#00c800")), qPrintable(lk.teacher.lastState()));
        QVERIFY(lk.waitVideoNear(kGreen));
        QTRY_COMPARE_WITH_TIMEOUT(page->findChild<Chip*>(QStringLiteral("onlineCount"))->text(),
                                  QStringLiteral("在线 2 人"), kLimitMs);

        lk.teacher.muteCamera(true);
        QTRY_VERIFY_WITH_TIMEOUT(lk.showsPlaceholder(), kLimitMs);
        lk.teacher.muteCamera(false);
        QVERIFY(lk.waitVideoNear(kGreen));

        lk.teacher.unpublishCamera();
        QTRY_VERIFY_WITH_TIMEOUT(lk.showsPlaceholder(), kLimitMs);
        lk.teacher.setColour(QStringLiteral("#0000ff"));
        lk.teacher.republishCamera();
        QVERIFY2(lk.waitVideoNear(kBlue), qPrintable(lk.teacher.lastState()));
        QVERIFY(page->isConnected());
    }

    // The teacher's sound is subscribed and plays in the page: its element runs, and an analyser on it
    // hears the tone (no sound card needed).
    void teacherIsHeard() {
        LiveKitClass lk;
        QString why;
        QVERIFY2(lk.start(&why), qPrintable(why));
        QVERIFY2(lk.teacherJoins(), qPrintable(lk.teacher.lastState()));
        LiveRoomScreen* page = lk.open(false);
        QVERIFY(lk.waitJoined());
        QVERIFY(page->isConnected());
        auto playing = [&lk] {
            return lk
                .evalInAppPage(
                    QStringLiteral("(function () { const a = document.querySelector('#audio audio');"
                                   " return !!a && !a.paused && a.currentTime > 0.5 && !!a.srcObject; })()"))
                .toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(playing(), kLimitMs);
        // An analyser on the element's own stream: the 440 Hz tone stands out.
        lk.evalInAppPage(QStringLiteral(
            "(function () { const a = document.querySelector('#audio audio');"
            " const c = new AudioContext(); const n = c.createAnalyser(); n.fftSize = 2048;"
            " c.createMediaStreamSource(a.srcObject).connect(n); window.__probe = { c: c, n: n }; })()"));
        auto toneHeard = [&lk] {
            return lk
                .evalInAppPage(QStringLiteral(
                    "(function () { const p = window.__probe; if (!p) return false;"
                    " const d = new Uint8Array(p.n.frequencyBinCount); p.n.getByteFrequencyData(d);"
                    " const bin = Math.round(440 / (p.c.sampleRate / p.n.fftSize)); let best = 0, at = 0;"
                    " d.forEach(function (v, i) { if (v > best) { best = v; at = i; } });"
                    " return best > 100 && Math.abs(at - bin) <= 2; })()"))
                .toBool();
        };
        QTRY_VERIFY_WITH_TIMEOUT(toneHeard(), kLimitMs);
    }
};

QTEST_MAIN(TestLiveKitJoin)

#include "tst_livekit_join.moc"
