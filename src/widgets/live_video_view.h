#pragma once

#include "platform/live_room.h"

#include <QPointer>
#include <QWidget>

namespace lumavo {

// A remote participant's video, rendered by the room's client in the area this widget is given;
// "视频渲染不可用" when the track cannot be shown as video.
class LiveVideoView : public QWidget {
    Q_OBJECT
public:
    LiveVideoView(LiveRoom& room, LiveVideoPublication publication, QWidget* parent = nullptr);

    const LiveVideoPublication& publication() const { return m_publication; }
    // The client's own view, or null when it showed the notice instead.
    QWidget* renderer() const { return m_renderer; }

private:
    LiveVideoPublication m_publication;
    QPointer<QWidget> m_renderer; // the room may take its view back when it goes
};

} // namespace lumavo
