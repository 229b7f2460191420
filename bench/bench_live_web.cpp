// The live room's web engine from nothing: the shared OpenGL context, loading its library, the engine's
// start and the room's page until LiveKit's client reports ready. Once per process, as the app meets it when
// a room first opens.
#include "bench_util.h"

#include "platform/live_room.h"
#include "platform/live_web_loader.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <cstdio>

using namespace lumavo;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QElapsedTimer t;
    t.start();
    LiveWebLoader loader(QStringLiteral(LUMAVO_BINARY_DIR "/src/app"));
    LiveRooms* rooms = loader.rooms();
    if (!rooms) {
        std::fprintf(stderr, "the web part did not load\n");
        return 1;
    }
    std::unique_ptr<LiveRoom> room = rooms->createRoom();
    // The room has its local participant once the client is ready.
    QDeadlineTimer limit(120000);
    while (!room->hasLocalParticipant() && !limit.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
    if (!room->hasLocalParticipant()) {
        std::fprintf(stderr, "the room's page did not get ready\n");
        return 1;
    }
    bench::report("live room web engine first load", double(t.nsecsElapsed()) / 1e6, "ms");
    room.reset();
    return 0;
}
