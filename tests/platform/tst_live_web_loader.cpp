// The live room's web part loaded as the app loads it: after the application and its window exist, with
// no Qt::AA_ShareOpenGLContexts. This binary does not link the web part, so nothing of the web engine is
// in the process until the loader brings it. The engine's first start takes real time: waits are on the
// page with a generous limit.
#include "platform/live_room.h"
#include "platform/live_web_loader.h"
#include "support/log_capture.h"
#include "support/prepare_widget_tests.h"
#include "support/run_task.h"

#include <QFile>
#include <QOpenGLContext>
#include <QTest>
#include <QWidget>

QT_BEGIN_NAMESPACE
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

using namespace lumavo;
using namespace lumavo::test;

namespace {

constexpr int kEngineLimitMs = 120000; // a cold web engine on a loaded two-core machine

bool webEngineInProcess() {
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt6WebEngineCore");
}

} // namespace

class TestLiveWebLoader : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }

    void loadsTheEngineAfterTheWindowIsShown() {
        QVERIFY(!QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
        QVERIFY(!qt_gl_global_share_context());
        QVERIFY(!webEngineInProcess());
        QWidget window;
        window.setObjectName(QStringLiteral("windowBeforeTheEngine"));
        window.resize(320, 240);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        LogCapture log;
        LiveWebLoader loader(QStringLiteral(LUMAVO_BINARY_DIR "/src/app"));
        LiveRooms* rooms = loader.rooms();
        QVERIFY(rooms);
        QVERIFY(!webEngineInProcess()); // nothing is read until the rooms are wanted
        // Two callers at once share one load; its libraries are read off the UI thread.
        QCoro::Task<bool> first = rooms->warmUp();
        QVERIFY(runTask(rooms->warmUp(), kEngineLimitMs));
        QVERIFY(runTask(std::move(first), kEngineLimitMs));
        QVERIFY(webEngineInProcess());
        QVERIFY(loader.readOffUiThread());
        QOpenGLContext* shared = qt_gl_global_share_context();
        QVERIFY(shared);
        QCOMPARE(loader.rooms(), rooms);
        QVERIFY(runTask(rooms->warmUp(), kEngineLimitMs));
        QCOMPARE(qt_gl_global_share_context(), shared);

        // The engine runs the room's page: the client says it is ready.
        std::unique_ptr<LiveRoom> room = rooms->createRoom();
        QTRY_VERIFY_WITH_TIMEOUT(room->hasLocalParticipant(), kEngineLimitMs);
        room.reset();
        // An engine that finds no shared context says so, and then crashes. Where the platform has no
        // OpenGL (offscreen) the context is there but invalid, and the engine draws in software.
        const QString said = log.lines().join(QLatin1Char('\n'));
        QVERIFY2(!said.contains(QStringLiteral("AA_ShareOpenGLContexts")), qPrintable(said));
        if (shared->isValid())
            QVERIFY2(!said.contains(QStringLiteral("OpenGL context creation failed")), qPrintable(said));
    }

    void aMissingPartMeansNoRooms() {
        LogCapture log;
        LiveWebLoader loader(QStringLiteral(LUMAVO_BINARY_DIR "/no-such-folder"));
        QVERIFY(!runTask(loader.rooms()->warmUp(), kEngineLimitMs));
        QVERIFY(!loader.rooms()->createRoom());
        QVERIFY(!loader.readOffUiThread());
        QVERIFY(log.lines().join(QLatin1Char('\n')).contains(QStringLiteral("[live] no web part")));
    }
};

QTEST_MAIN(TestLiveWebLoader)

#include "tst_live_web_loader.moc"
