#pragma once

#include "support/livekit/livekit_server.h"
#include "support/livekit/livekit_teacher.h"
#include "support/livekit/livekit_token.h"
#include "support/test_platform.h"
#include "ui/navigation_stack.h"

#include <QColor>
#include <QPointer>
#include <memory>

namespace lumavo {
class LiveRoomScreen;
class LiveWebPage;
class LiveRooms;
} // namespace lumavo

namespace lumavo::test {

// One live class against LiveKit's own server: the server, the fake service answering real tokens for
// class "c1", the app's real rooms (the web part, as the app loads it), a teacher and the live room page
// in a shown window. Real time passes here, so every wait is on the thing itself with a generous limit.
class LiveKitClass {
public:
    static constexpr int kLimitMs = 120000; // a cold web engine on a loaded two-core machine
    static const QString kClassId;

    LiveKitClass();
    ~LiveKitClass();

    // The app's rooms for the whole process (the web engine stays once it has started).
    static LiveRooms* rooms();
    // Loads the web part now, so the engine starts with its flags and shared context before any other
    // page (the teacher's) is made.
    static void startEngine();

    // Starts the server and the service; false (with the reason in `why`) when either did not.
    bool start(QString* why);
    // The teacher joins with camera and microphone; false when it did not get that far.
    bool teacherJoins(const QString& colour = QStringLiteral("#ff0000"));
    QString teacherToken() const;

    // Opens the live room as the list page does; joining starts at once.
    LiveRoomScreen* open(bool host);
    bool waitJoined(int joins = 1, int limitMs = kLimitMs);
    // The room page of the app's room (null when there is none).
    LiveWebPage* appPage() const;
    // Runs a script in the app's room page and returns its value (invalid when there is no page).
    QVariant evalInAppPage(const QString& script);
    // The colour at the centre of the teacher's video as the page shows it; invalid when there is none.
    QColor shownVideoColour();
    bool waitVideoNear(const QColor& colour, int limitMs = kLimitMs);
    // The teacher's video area shows the placeholder (and no video view).
    bool showsPlaceholder() const;

    static bool near(const QColor& a, const QColor& b);

    LiveKitServer server;
    std::unique_ptr<TestPlatform> platform;
    std::unique_ptr<LiveKitTeacher> teacherPage;
    LiveKitTeacher& teacher;
    NavigationStack stack;
    QPointer<LiveRoomScreen> page;
    int joins = 0;
};

} // namespace lumavo::test
