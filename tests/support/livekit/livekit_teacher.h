#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;

namespace lumavo::test {

// The teacher in a real room: a second participant in a web page of its own, with the same pinned
// LiveKit client as the app. It publishes a camera the test can recognise (a canvas of one colour) and a
// microphone (an oscillator), and says what it sees of the others.
//
//     LiveKitTeacher teacher;
//     QVERIFY(teacher.load());
//     teacher.join(server.wsUrl(), token);
//     QVERIFY(teacher.waitFor([](const QJsonObject& s) { return s["connected"].toBool(); }));
class LiveKitTeacher {
public:
    LiveKitTeacher();
    ~LiveKitTeacher();
    LiveKitTeacher(const LiveKitTeacher&) = delete;
    LiveKitTeacher& operator=(const LiveKitTeacher&) = delete;

    // Loads the page; false when it did not load within the limit.
    bool load(int limitMs = 120000);
    // Joins and publishes the camera, then the microphone.
    void join(const QString& url, const QString& token);
    void setColour(const QString& css);
    void muteCamera(bool muted);
    void unpublishCamera();
    void republishCamera();
    void leave();

    // {connected, error, busy, publishing: {camera, microphone},
    //  remotes: [{identity, name, tracks: [{sid, kind, source, muted}]}]}
    QJsonObject state();
    // Waits until `done` holds for the state; false after the limit.
    bool waitFor(const std::function<bool(const QJsonObject&)>& done, int limitMs = 60000);
    // Connected with camera and microphone published.
    bool waitPublishing(int limitMs = 60000);
    // The tracks of the remote participant `identity`; empty when it is not in the room.
    static QJsonArray tracksOf(const QJsonObject& state, const QString& identity);
    static bool present(const QJsonObject& state, const QString& identity);
    static bool hasTrack(const QJsonObject& state, const QString& identity, const QString& source);

    QString lastState() const { return m_last; }
    void run(const QString& script);

private:
    std::unique_ptr<QWebEngineProfile> m_profile;
    std::unique_ptr<QWebEngineView> m_view;
    QWebEnginePage* m_page = nullptr;
    QString m_last;
};

} // namespace lumavo::test
