/*
 * Runs one page's stay in a live room. _join asks LiveRoomService for a token while the room
 * backend warms up, creates the room, connects within kConnectLimitMs, then sets microphone and
 * camera (on for the host, off for others). After each await it checks the life token and m_join,
 * so a closed page or a newer join makes an older one stop. Room signals and state changes all end
 * in _rebuild, which picks the waiting or connected face and refreshes the chip, labels, buttons,
 * video view and participant strip. Leaving goes through confirmLeave and _disconnect, bounded by
 * kLeaveLimitMs; _release drops the video view, listener and room.
 */
#include "screens/live_room_screen.h"

#include "platform/clock.h"
#include "platform/live_room.h"
#include "platform/platform.h"
#include "screens/page_parts.h"
#include "services/live_room_service.h"
#include "ui/app_bar.h"
#include "ui/buttons.h"
#include "ui/chip.h"
#include "ui/color_math.h"
#include "ui/completion.h"
#include "ui/icons.h"
#include "ui/line_height_label.h"
#include "ui/snack_bar.h"
#include "ui/text_look.h"
#include "ui/theme_controller.h"
#include "widgets/live_video_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

namespace lumavo {

namespace {

constexpr auto kAppFont = PageParts::LabelFont::App;
const QColor kStripColor = QColor(0, 0, 0, 10); // black at 4 %
const QString kConnectingText = QStringLiteral("正在连接课堂…");
const QString kLeavingText = QStringLiteral("正在离开课堂…");

using Failure = std::optional<QString>; // none: it worked

// An empty what() gives 未知错误, so a failure shown on the page always has text.
Failure failureOf(const std::exception& e) {
    QString text = QString::fromStdString(e.what());
    if (text.isEmpty())
        text = QStringLiteral("未知错误");
    return text;
}

// Runs the task to its end and completes `done` with how it ended.
QCoro::Task<void> settleInto(QCoro::Task<void> task, Completion<Failure> done) {
    // Stays empty when the task finishes, so success reaches `done` as none; only std::exception
    // and its subclasses are caught.
    Failure failure;
    try {
        co_await std::move(task);
    } catch (const std::exception& e) {
        failure = failureOf(e);
    }
    done.complete(failure);
}

// How the task ended, or `limitText` when it has not within `ms` (it then goes on unwatched; the caller
// releases what it runs on). The limit runs while `context` exists.
QCoro::Task<Failure> withinLimit(QObject* context, QCoro::Task<void> task, int ms, QString limitText) {
    // The task is detached rather than awaited, so the timer can complete `done` while the task
    // still runs, and the caller gets limitText without waiting for it.
    Completion<Failure> done;
    Platform::clock().callAfter(context, ms, [done, limitText]() mutable { done.complete(limitText); });
    detach(settleInto(std::move(task), done), "live room");
    co_return co_await done;
}

QToolButton* roundButton(const char* name) {
    auto* b = new QToolButton;
    b->setObjectName(QLatin1String(name));
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

LiveRoomScreen::LiveRoomScreen(QString classId, QString title, bool isHost, QWidget* parent)
    : Page(title, parent), m_classId(std::move(classId)), m_title(std::move(title)), m_isHost(isHost) {
    setObjectName(QStringLiteral("liveRoomScreen"));
    // Shows the online count in the app bar; hidden until _rebuild sees the page connected.
    m_countChip = new Chip;
    m_countChip->setObjectName(QStringLiteral("onlineCount"));
    m_countChip->setCursor(Qt::ArrowCursor);
    m_countChip->setFocusPolicy(Qt::NoFocus);
    m_countChip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_countChip->setFont(PageParts::appFont(12, false));
    m_countChip->setPadding(8, 2);
    m_countChip->setRadius(10);
    const QColor chipFill = QColor::fromRgba(0xFF31695F);
    m_countChip->setColors({chipFill, {}, chipFill, {}, Qt::white, {}});
    m_countChip->hide();
    appBar()->addTrailingWidget(m_countChip);

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    // Face 0 is the waiting face and 1 the connected face; _rebuild switches by these indexes, so
    // the order of the two addWidget calls matters.
    m_faces = new QStackedWidget;
    m_faces->addWidget(_buildWaiting());
    m_faces->addWidget(_buildConnected());
    layout->addWidget(m_faces);

    if (ThemeController* themes = ThemeController::instance())
        connect(themes, &ThemeController::themeChanged, this, &LiveRoomScreen::_restyle);
    // _restyle ends in _rebuild, which needs every label and button above already built; the join
    // starts only after that.
    _restyle();
    detach(_join(), "live room join");
}

LiveRoomScreen::~LiveRoomScreen() {
    // Reset first so coroutines waiting on the room stop at their next life check; _release then
    // ends the room while the page still exists.
    m_life.reset();
    _release();
}

// E.g. query "a=T&b=1" and token "T": query first, the whole "a=T&b=1" becomes "***"; token first
// would leave "a=***&b=1", which no longer matches the query, so "b=1" stays in the text. Both the
// encoded and the decoded query are tried because the message may quote either.
QString LiveRoomScreen::_redacted(QString text, const QString& token, const QString& url) {
    // The query goes first: the token may be part of it, and taking the token out first would leave the rest.
    const QUrl parsed(url);
    for (const QString& query : {parsed.query(QUrl::FullyEncoded), parsed.query(QUrl::PrettyDecoded)})
        if (!query.isEmpty())
            text.replace(query, QStringLiteral("***"));
    if (!token.isEmpty())
        text.replace(token, QStringLiteral("***"));
    return text;
}

void LiveRoomScreen::_release() {
    // The video view was built on *m_room, so it goes before the room; resetting the listener cuts
    // every connection made with it as context, so no room signal reaches the page once release
    // begins.
    delete m_video;
    m_video = nullptr;
    m_listener.reset();
    m_room.reset();
    // Reconnecting belonged to the released room; a new room starts without it.
    m_reconnecting = false;
}

// --- Joining

QCoro::Task<void> LiveRoomScreen::_join() {
    const LifeToken::Watch life = m_life.watch();
    // A page that is leaving starts no join, from the join button either.
    if (m_leaving)
        co_return;
    // Later steps compare against this number to see whether a newer join, from the join button,
    // took over.
    const int join = ++m_join;
    // At most one room: one still connecting, or left from a failed join, goes first.
    _release();
    m_connected = false;
    m_status = kConnectingText;
    _rebuild();
    // The room backend gets ready (off the UI thread where it can) while the token is asked for.
    LiveRooms* rooms = Platform::liveRooms();
    // Detached here so it loads during the token request; it is awaited again after the token,
    // where its result says whether the backend is ready.
    if (rooms)
        detach(rooms->warmUp(), "live rooms");

    const LiveRoomTicket ticket = co_await LiveRoomService::requestToken(m_classId, m_isHost);
    // A closed page or a newer join ends this one without touching any state.
    if (!life.alive() || join != m_join)
        co_return;
    // Every outcome but Granted ends in _fail with its own text: Refused shows the status number,
    // Failed the failure text from the ticket.
    switch (ticket.outcome) {
    case LiveRoomTicket::Outcome::Ended:
        _fail(QStringLiteral("这场直播已结束，回放上传后可在课堂列表观看。"));
        co_return;
    case LiveRoomTicket::Outcome::Refused:
        _fail(QStringLiteral("无法进入课堂（") + QString::number(ticket.status) + QStringLiteral("）"));
        co_return;
    case LiveRoomTicket::Outcome::Failed:
        _fail(QStringLiteral("连接失败：") + ticket.failure);
        co_return;
    case LiveRoomTicket::Outcome::Granted:
        break;
    }
    // No backend at all (rooms null) counts as not ready and leads to the same 本机没有直播组件 failure as
    // a createRoom that returns nothing.
    const bool ready = rooms && co_await rooms->warmUp();
    if (!life.alive() || join != m_join)
        co_return;
    std::unique_ptr<LiveRoom> made = ready ? rooms->createRoom() : nullptr;
    if (!made) {
        _fail(QStringLiteral("连接失败：本机没有直播组件"));
        co_return;
    }
    m_room = std::move(made);
    // The listener is the context of every room connection below and of the connect limit, so
    // resetting it in _release cuts them all at once.
    m_listener = std::make_unique<QObject>();
    LiveRoom* room = m_room.get();
    // Clears reconnecting and shows 已连接 even while _join is still publishing.
    connect(room, &LiveRoom::roomConnected, m_listener.get(), [this] {
        m_reconnecting = false;
        m_connected = true;
        m_status = QStringLiteral("已连接");
        _rebuild();
    });
    // While the client wins a lost connection back the page is not connected, and says it is connecting.
    connect(room, &LiveRoom::roomReconnecting, m_listener.get(), [this] {
        m_reconnecting = true;
        m_connected = false;
        if (m_leaving)
            return;
        m_status = kConnectingText;
        _rebuild();
    });
    connect(room, &LiveRoom::roomDisconnected, m_listener.get(), [this] {
        m_reconnecting = false;
        m_connected = false;
        if (m_leaving) // a page that is closing stays as it is
            return;
        m_status = QStringLiteral("连接已断开");
        _rebuild();
    });
    connect(room, &LiveRoom::participantConnected, m_listener.get(), [this] { _rebuild(); });
    connect(room, &LiveRoom::participantDisconnected, m_listener.get(), [this] { _rebuild(); });
    // The teacher's camera comes, is muted or goes while nobody joins or leaves.
    connect(room, &LiveRoom::videoPublicationsChanged, m_listener.get(), [this] { _rebuild(); });

    // On timeout the failure is 连接超时 and the connect goes on unwatched until the _release below
    // ends it.
    const Failure connectFailure =
        co_await withinLimit(m_listener.get(), room->connectTo(ticket.wsUrl, ticket.token), kConnectLimitMs,
                             QStringLiteral("连接超时"));
    // A page that closed meanwhile has released the room, which ended its connection.
    if (!life.alive() || join != m_join)
        co_return;
    if (connectFailure) {
        // Released, so a connection that comes late cannot stay open behind the page.
        _release();
        m_connected = false;
        // The text passes through _redacted so neither the token nor the URL's query reaches the
        // screen.
        _fail(QStringLiteral("连接失败：") + _redacted(*connectFailure, ticket.token, ticket.wsUrl));
        co_return;
    }
    // In the room from here, whether or not the room's own signal has arrived yet.
    m_connected = !m_reconnecting;
    const Failure publishFailure = co_await _publish(room, life, join);
    if (!life.alive() || join != m_join)
        co_return;
    if (publishFailure) {
        // Still in the room: the page shows the failure beside it.
        _fail(QStringLiteral("连接失败：") + _redacted(*publishFailure, ticket.token, ticket.wsUrl));
        co_return;
    }
    // Only the host's microphone is set on here; for others m_micOn keeps its value.
    if (m_isHost)
        m_micOn = true;
    // A connection lost while publishing is being won back: the page stays connecting until it is.
    m_connected = !m_reconnecting;
    m_status = m_reconnecting ? kConnectingText : QStringLiteral("已连接");
    // A join that worked clears any error from an earlier try, so both the waiting label and the
    // strip hide.
    m_error.reset();
    _rebuild();
    // Emitted here on success and in _fail on each failure, so every join that reached an outcome
    // signals once; an overtaken join, or one whose page closed, does not.
    emit joinFinished();
}

QCoro::Task<std::optional<QString>> LiveRoomScreen::_publish(LiveRoom* room, LifeToken::Watch life,
                                                             int join) {
    // The host publishes the microphone, then the camera; everybody else turns both off.
    const bool on = m_isHost;
    // Step 0 is the microphone and step 1 the camera, so a microphone failure returns before the
    // camera is touched.
    for (int step = 0; step < 2; ++step) {
        if (!life.alive() || join != m_join)
            co_return std::nullopt; // the caller stops too
        // Without a local participant the step is skipped, not failed.
        if (!room->hasLocalParticipant())
            continue;
        Failure failure;
        try {
            if (step == 0)
                co_await room->setMicrophoneEnabled(on);
            else
                co_await room->setCameraEnabled(on);
        } catch (const std::exception& e) {
            failure = failureOf(e);
        }
        if (failure)
            co_return failure;
    }
    co_return std::nullopt;
}

void LiveRoomScreen::_fail(const QString& error) {
    // The status label hides; _rebuild shows the error in the waiting face, or in the strip when
    // the page is still connected, as after a publish failure.
    m_status.clear();
    m_error = error;
    _rebuild();
    emit joinFinished();
}

QCoro::Task<void> LiveRoomScreen::_toggleMic() {
    const LifeToken::Watch life = m_life.watch();
    LiveRoom* room = m_room.get();
    // A tap while a switch runs is dropped; _rebuild also disables the button while m_micSwitching
    // is set.
    if (!room || !room->hasLocalParticipant() || m_micSwitching)
        co_return;
    // One switch at a time; the flag follows only a switch that worked.
    m_micSwitching = true;
    const bool on = !m_micOn;
    // Disables the button before the switch is awaited.
    _rebuild();
    bool ok = true;
    try {
        co_await room->setMicrophoneEnabled(on);
    } catch (const std::exception&) {
        ok = false;
    }
    // A page that closed meanwhile is not touched.
    if (!life.alive())
        co_return;
    m_micSwitching = false;
    // A failed switch leaves m_micOn as it was, so the icon keeps the real state.
    if (ok)
        m_micOn = on;
    else
        SnackBar::show(this, QStringLiteral("麦克风切换失败"));
    _rebuild();
}

// True once the disconnect ended or ran past kLeaveLimitMs, or at once when there is no room or a
// leave already runs; false only when the page died meanwhile.
QCoro::Task<bool> LiveRoomScreen::confirmLeave() {
    const LifeToken::Watch life = m_life.watch();
    co_await _disconnect();
    if (!life.alive())
        co_return false; // the stack checks the page itself
    co_return true;
}

QCoro::Task<void> LiveRoomScreen::_disconnect() {
    // A second call while leaving, or a page that never got a room, returns at once.
    if (m_leaving || !m_room)
        co_return;
    m_leaving = true;
    // The disconnect may take seconds: the page says so at once and takes no further tap.
    m_status = kLeavingText;
    _rebuild();
    // A server that does not answer keeps nobody here: the page's release ends the connection anyway.
    // The page closes next; it stays leaving.
    co_await withinLimit(m_listener.get(), m_room->disconnectFrom(), kLeaveLimitMs, QString());
}

// --- The page

QWidget* LiveRoomScreen::_buildWaiting() {
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("roomWaiting"));
    auto* outer = new QVBoxLayout(face);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->addStretch(1);
    // Built without a colour; _restyle sets it from the theme.
    m_waitIcon = Icons::label(m_isHost ? u"podcasts" : u"school", 56, QColor());
    m_waitIcon->setObjectName(QStringLiteral("roomIcon"));
    outer->addWidget(m_waitIcon, 0, Qt::AlignHCenter);
    outer->addSpacing(12);
    m_statusLabel = PageParts::label(QString(), 15, false, kAppFont, {}, "roomStatus");
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setWordWrap(true);
    outer->addWidget(m_statusLabel);
    m_errorLabel = new LineHeightLabel;
    m_errorLabel->setObjectName(QStringLiteral("roomErrorText"));
    m_errorLabel->setLineHeight(1.6);
    m_errorLabel->setAlignment(Qt::AlignHCenter);
    m_errorLabel->setFont(PageParts::appFont(14, false));
    outer->addWidget(m_errorLabel);
    outer->addSpacing(16);
    m_joinButton =
        makeButton(m_isHost ? QStringLiteral("开始直播") : QStringLiteral("进入课堂"), ButtonRole::Raised);
    m_joinButton->setObjectName(QStringLiteral("joinRoomButton"));
    // A retry: _join releases any room left from the failed try and takes a new join number.
    connect(m_joinButton, &QPushButton::clicked, this, [this] { detach(_join(), "live room join"); });
    outer->addWidget(m_joinButton, 0, Qt::AlignHCenter);
    outer->addStretch(1);
    return face;
}

QWidget* LiveRoomScreen::_buildConnected() {
    auto* face = new QWidget;
    face->setObjectName(QStringLiteral("roomConnected"));
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Holds the "video off" panel; _videoArea adds the video view to the same layout and shows the
    // panel only when there is no view.
    m_videoBox = new QWidget;
    m_videoBox->setObjectName(QStringLiteral("videoArea"));
    auto* videoLayout = new QVBoxLayout(m_videoBox);
    videoLayout->setContentsMargins(0, 0, 0, 0);
    m_videoOff = new QWidget;
    m_videoOff->setObjectName(QStringLiteral("videoOff"));
    auto* offLayout = new QVBoxLayout(m_videoOff);
    offLayout->addStretch(1);
    m_videoOffIcon = Icons::label(u"videocam_off", 44, QColor());
    m_videoOffIcon->setObjectName(QStringLiteral("videoOffIcon"));
    offLayout->addWidget(m_videoOffIcon, 0, Qt::AlignHCenter);
    QLabel* offText = PageParts::label(QStringLiteral("老师视频未开启（当前为音频课堂）"), 14, false,
                                       kAppFont, {}, "videoOffText");
    offText->setAlignment(Qt::AlignCenter);
    offText->setWordWrap(true);
    offLayout->addWidget(offText);
    offLayout->addStretch(1);
    videoLayout->addWidget(m_videoOff);
    column->addWidget(m_videoBox, 1);

    m_roomError = PageParts::label(QString(), 13, false, kAppFont, {}, "roomErrorStrip");
    m_roomError->setWordWrap(true);
    m_roomError->setAlignment(Qt::AlignCenter);
    m_roomError->setContentsMargins(12, 6, 12, 6);
    column->addWidget(m_roomError);

    m_leavingLabel = PageParts::label(kLeavingText, 13, false, kAppFont, {}, "roomLeaving");
    m_leavingLabel->setAlignment(Qt::AlignCenter);
    m_leavingLabel->setContentsMargins(12, 6, 12, 6);
    m_leavingLabel->hide();
    column->addWidget(m_leavingLabel);

    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("participantStrip"));
    scroll->setFixedHeight(90);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(
        QStringLiteral("QScrollArea#participantStrip{background:%1;}").arg(color::css(kStripColor)));
    m_strip = new QWidget;
    m_strip->setObjectName(QStringLiteral("participantRow"));
    m_strip->setStyleSheet(QStringLiteral("QWidget#participantRow{background:transparent;}"));
    auto* stripLayout = new QHBoxLayout(m_strip);
    stripLayout->setContentsMargins(12, 8, 12, 8);
    stripLayout->setSpacing(8);
    // The stretch is the row's last item; _participantStrip removes everything before it and
    // inserts chips ahead of it.
    stripLayout->addStretch(1);
    scroll->setWidget(m_strip);
    scroll->viewport()->setAutoFillBackground(false);
    column->addWidget(scroll);

    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("roomBottomBar"));
    bar->setAutoFillBackground(true);
    QPalette barPalette = bar->palette();
    barPalette.setColor(QPalette::Window, kStripColor);
    bar->setPalette(barPalette);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(16, 8, 16, 8);
    m_micButton = roundButton("micButton");
    m_micButton->setIconSize(QSize(28, 28));
    connect(m_micButton, &QToolButton::clicked, this, [this] { detach(_toggleMic(), "microphone switch"); });
    m_leaveButton = roundButton("leaveButton");
    m_leaveButton->setIconSize(QSize(30, 30));
    m_leaveButton->setToolTip(QStringLiteral("离开课堂"));
    // Leaving is the page's way back, which disconnects first.
    connect(m_leaveButton, &QToolButton::clicked, this, &LiveRoomScreen::back);
    barLayout->addStretch(1);
    // The host's alone.
    barLayout->addWidget(m_micButton);
    // For others the mic button is hidden and the two outer stretches centre the leave button; for
    // the host the middle stretch spaces the two buttons evenly.
    m_micButton->setVisible(m_isHost);
    if (m_isHost)
        barLayout->addStretch(1);
    barLayout->addWidget(m_leaveButton);
    barLayout->addStretch(1);
    column->addWidget(bar);
    return face;
}

void LiveRoomScreen::_videoArea() {
    std::optional<LiveVideoPublication> chosen;
    if (m_room) {
        // The first remote participant, in the list's order, with an allowed, tracked, unmuted
        // video wins; one video at most is shown.
        for (const LiveRemoteParticipant& p : m_room->remoteParticipants()) {
            for (const LiveVideoPublication& v : p.videoPublications)
                if (v.subscriptionAllowed && v.hasTrack && !v.muted) {
                    chosen = v;
                    break;
                }
            if (chosen)
                break;
        }
    }
    // The view stays while it shows the same track, so the picture does not restart at each event.
    if (m_video && (!chosen || m_video->publication().trackSid != chosen->trackSid)) {
        delete m_video;
        m_video = nullptr;
    }
    if (chosen && !m_video) {
        m_video = new LiveVideoView(*m_room, *chosen);
        m_videoBox->layout()->addWidget(m_video);
    }
    m_videoOff->setVisible(!m_video);
}

void LiveRoomScreen::_participantStrip() {
    auto* layout = static_cast<QHBoxLayout*>(m_strip->layout());
    // Everything but the final stretch is taken out and its widget deleted, so each call draws the
    // chips afresh.
    while (layout->count() > 1) {
        QLayoutItem* item = layout->takeAt(0);
        delete item->widget();
        delete item;
    }
    if (!m_room)
        return;
    // Chips take the theme's colours when built, so the rebuild after a theme change recolours
    // them.
    const QColor ink = ThemeController::current().colorScheme.onSurface;
    int at = 0;
    for (const LiveRemoteParticipant& p : m_room->remoteParticipants()) {
        auto* chip = new QWidget;
        chip->setObjectName(QStringLiteral("participantChip"));
        auto* row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 4, 12, 4);
        row->setSpacing(4);
        row->addWidget(Icons::label(u"person", 18, ink));
        row->addWidget(PageParts::label(p.name.isEmpty() ? p.identity : p.name, 13, false, kAppFont, ink,
                                        "participantName"));
        // `at` keeps the chips in participant order, always before the stretch.
        layout->insertWidget(at++, chip, 0, Qt::AlignVCenter);
    }
}

void LiveRoomScreen::_rebuild() {
    const Theme& theme = ThemeController::current();
    // The page's own user plus the remote participants: 3 remote give 在线 4 人; with no room it says
    // 1, though the chip is shown only while connected.
    const int present = m_room ? int(m_room->remoteParticipants().size()) + 1 : 1;
    m_countChip->setText(QStringLiteral("在线 ") + QString::number(present) + QStringLiteral(" 人"));
    m_countChip->setVisible(m_connected);
    m_faces->setCurrentIndex(m_connected ? 1 : 0);

    m_statusLabel->setText(m_status);
    m_statusLabel->setVisible(!m_status.isEmpty());
    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    m_roomError->setText(m_error.value_or(QString()));
    // The same error text goes to the waiting face's label and, only while connected, to the strip
    // above the participants.
    m_roomError->setVisible(m_connected && m_error.has_value());

    m_micButton->setIcon(m_micOn ? Icons::icon(u"mic", theme.primaryColor)
                                 : Icons::icon(u"mic_off", theme.colorScheme.error));
    m_micButton->setToolTip(m_micOn ? QStringLiteral("关闭麦克风") : QStringLiteral("打开麦克风"));
    // While leaving, every control that could start something else is disabled, the app bar's back
    // button included.
    m_micButton->setEnabled(!m_micSwitching && !m_leaving);
    m_leaveButton->setEnabled(!m_leaving);
    m_leavingLabel->setVisible(m_leaving);
    m_joinButton->setEnabled(!m_leaving);
    appBar()->backButton()->setEnabled(!m_leaving);
    // Video and strip are rebuilt on every call, which the participant and video signals rely on.
    _videoArea();
    _participantStrip();
}

void LiveRoomScreen::_restyle() {
    const Theme& theme = ThemeController::current();
    appBar()->setBackground(theme.primaryColor);
    appBar()->setForeground(Qt::white);
    // Icons and labels built without a colour get the theme's here.
    Icons::setColor(m_waitIcon, theme.colorScheme.outline);
    Icons::setColor(m_videoOffIcon, theme.colorScheme.outline);
    m_errorLabel->setTextColor(theme.colorScheme.error);
    TextLook::setColor(m_roomError, theme.colorScheme.error);
    m_leaveButton->setIcon(Icons::icon(u"call_end", theme.colorScheme.error));
    // The mic icon's colours come from the theme, so the rebuild redraws it.
    _rebuild();
}

} // namespace lumavo
