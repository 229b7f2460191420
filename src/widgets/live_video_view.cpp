/*
 * Shows one remote video track in this widget's area. It asks the room to render the publication's
 * track into a child view and fills the widget with that view, edge to edge. When the room gives
 * no view, a centred plain-text notice takes its place.
 */
#include "widgets/live_video_view.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumavo {

LiveVideoView::LiveVideoView(LiveRoom& room, LiveVideoPublication publication, QWidget* parent)
    : QWidget(parent), m_publication(std::move(publication)) {
    setObjectName(QStringLiteral("liveVideoView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The client scales the picture to fit the area, keeping its shape.
    m_renderer = room.renderVideo(m_publication.trackSid, this);
    // A null view from the room means the track cannot be shown as video, so the notice below
    // fills the area instead.
    if (m_renderer) {
        layout->addWidget(m_renderer);
        return;
    }
    auto* notice = new QLabel(QStringLiteral("视频渲染不可用"));
    notice->setObjectName(QStringLiteral("videoUnavailable"));
    notice->setTextFormat(Qt::PlainText);
    notice->setAlignment(Qt::AlignCenter);
    layout->addWidget(notice);
}

} // namespace lumavo
