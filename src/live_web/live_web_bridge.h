#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

namespace lumavo {

// The one object the room's page sees over the web channel: requests go to the page as signals, and the
// page reports through the invokable methods, which the room hears as the signals below them.
class LiveWebBridge : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // From the page.
    Q_INVOKABLE void ready(const QString& version) { emit clientReady(version); }
    Q_INVOKABLE void finished(int call, const QString& code) { emit callFinished(call, code); }
    Q_INVOKABLE void participants(const QJsonArray& people) { emit participantsChanged(people); }
    Q_INVOKABLE void roomEvent(const QString& name) { emit eventArrived(name); }

signals:
    // To the page.
    // `limits` are the client's own connect options (websocketTimeout, peerConnectionTimeout, maxRetries).
    void connectRequested(int call, const QString& url, const QString& token, const QJsonObject& limits);
    void microphoneRequested(int call, bool on);
    void cameraRequested(int call, bool on);
    void disconnectRequested(int call);
    void renderRequested(const QString& trackSid);
    void renderStopped();

    // To the room.
    void clientReady(const QString& version);
    void callFinished(int call, const QString& code);
    void participantsChanged(const QJsonArray& people);
    void eventArrived(const QString& name);
};

} // namespace lumavo
