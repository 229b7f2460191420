/*
 * Shows the live classes the service announces. _loadClasses puts the cached list on screen at
 * once, then fetches from LiveClassService and shows what came back; a generation counter lets
 * only the latest load write. _render builds a fresh body for the current state: a loading ring, a
 * failure with a retry button, an empty note, or a scrolling list whose cards _addCards adds in
 * batches across event-loop turns. Each card's action is picked by _buildAction from the class's
 * state at one moment: join, watch the recording, an ended note, or a reminder. When a joinable
 * class is listed, the room backend is warmed up once, a short delay later.
 */
#include "screens/live_class_screen.h"

#include "platform/clock.h"
#include "platform/live_room.h"
#include "platform/platform.h"
#include "screens/live_room_screen.h"
#include "screens/page_parts.h"
#include "services/live_class_service.h"
#include "ui/app_bar.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/chip.h"
#include "ui/color_math.h"
#include "ui/icons.h"
#include "ui/navigation_stack.h"
#include "ui/progress_ring.h"
#include "ui/snack_bar.h"
#include "ui/text_look.h"
#include "ui/theme_colors.h"
#include "ui/theme_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace lumavo {

namespace {

constexpr auto kAppFont = PageParts::LabelFont::App;

// Filled with `fill`, and 10 % darker while pressed (darker(110)); autoDefault is off so the
// button never becomes a default button.
QPushButton* filledButton(const QString& text, QRgb fill, const char* name) {
    auto* b = new QPushButton(text);
    b->setObjectName(QLatin1String(name));
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoDefault(false);
    b->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;"
                       "padding:10px 20px;font-size:16px;}"
                       "QPushButton:pressed{background:%2;}")
            .arg(color::css(QColor::fromRgba(fill)), color::css(QColor::fromRgba(fill).darker(110))));
    return b;
}

// An icon and a text on one line, in the secondary text colour.
QHBoxLayout* infoRow(QStringView icon, const QString& text, const char* name) {
    // Icon and text take the theme's onSurface at 60 % and 75 % alpha.
    const QColor muted = ThemeColors::target().colorScheme.onSurface;
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(Icons::label(icon, 16, color::withAlpha(muted, 0.6)), 0, Qt::AlignVCenter);
    QLabel* label = PageParts::label(text, 14, false, kAppFont, color::withAlpha(muted, 0.75), name);
    label->setWordWrap(true);
    row->addWidget(label, 1);
    return row;
}

} // namespace

// _restyle runs while m_loading is still true from its initializer, so it only colours the app bar
// and does not render; reload() then starts the first load, which draws the ring.
LiveClassScreen::LiveClassScreen(QWidget* parent) : Page(QStringLiteral("直播课堂"), parent) {
    setObjectName(QStringLiteral("liveClassScreen"));
    QToolButton* refresh = appBar()->addAction(QStringLiteral("refresh"), QStringLiteral("刷新"));
    refresh->setObjectName(QStringLiteral("refreshAction"));
    connect(refresh, &QToolButton::clicked, this, &LiveClassScreen::reload);
    if (ThemeController* themes = ThemeController::instance())
        connect(themes, &ThemeController::themeChanged, this, &LiveClassScreen::_restyle);
    _restyle();
    reload();
}

// Reset first so a fetch still running finds its watch dead and returns before touching the page.
LiveClassScreen::~LiveClassScreen() {
    m_life.reset();
}

void LiveClassScreen::reload() {
    detach(_loadClasses(), "live classes");
}

QCoro::Task<void> LiveClassScreen::_loadClasses() {
    const LifeToken::Watch life = m_life.watch();
    // Each load takes a new number; a load that finds a higher number after its fetch was
    // overtaken by a later reload() and drops its result.
    const int generation = ++m_generation;
    m_loading = true;
    m_failed = false;
    _render();
    const QList<LiveClassInfo> cached = LiveClassService::getCachedClasses();
    // With nothing cached the ring stays until the fetch ends; a cached list replaces the ring at
    // once and the fetch updates it.
    if (!cached.isEmpty()) {
        m_classes = cached;
        m_loading = false;
        _render();
    }
    const LiveClassService::Fetch fetch = co_await LiveClassService::fetchLiveClasses();
    if (!life.alive() || generation != m_generation)
        co_return;
    if (fetch.dropped) {
        // The local data was wiped meanwhile: what the cleared store holds.
        m_classes = LiveClassService::getCachedClasses();
    } else if (!fetch.classes) {
        // The failure view wins over any list in _render, so the cached list, though still in
        // m_classes, leaves the screen.
        m_failed = true;
    } else if (fetch.fromService) {
        // Only a list that came from the service is written to the cache, before it is shown.
        LiveClassService::cacheClasses(*fetch.classes);
        m_classes = *fetch.classes;
    } else {
        // Without a service origin nothing was asked: the cached list stays as it is.
        m_classes = cached;
    }
    m_loading = false;
    _render();
    // Decided on the list just shown; loadFinished follows every load that was not overtaken,
    // failed ones included.
    _warmUpRooms();
    emit loadFinished();
}

void LiveClassScreen::_warmUpRooms() {
    // The room backend is slow to load the first time (a web engine): with a class to join on screen, it
    // loads once the list is painted and the user reads it, rather than after the tap on "加入直播".
    const QDateTime now = Platform::clock().now();
    // A class counts as joinable only if isLive at this moment; ended or upcoming classes never
    // start the warm-up.
    const bool joinable = std::any_of(m_classes.begin(), m_classes.end(),
                                      [&](const LiveClassInfo& c) { return c.isLive(now); });
    // The flag makes the warm-up a one-time request per page over any number of reloads; a list
    // with no live class leaves it unset, so a later reload can still ask.
    if (m_warmUpAsked || !joinable)
        return;
    m_warmUpAsked = true;
    // With the page as context the call is tied to it; the callback itself captures nothing of the
    // page.
    Platform::clock().callAfter(this, kWarmUpDelayMs, [] {
        if (LiveRooms* rooms = Platform::liveRooms())
            detach(rooms->warmUp(), "live rooms warm-up");
    });
}

void LiveClassScreen::_restyle() {
    appBar()->setBackground(ThemeColors::target().primaryColor);
    appBar()->setForeground(Qt::white);
    // While loading, the ring stays as it is; the render at the end of the load reads the new
    // theme.
    if (!m_loading)
        _render();
}

void LiveClassScreen::_render() {
    // A new render number makes batches still queued for the previous body stop; pending is
    // cleared until _addCards sets it again.
    ++m_renders;
    m_cardsPending = false;
    // From the start of a switch, the new look (its colours still fade in).
    const Theme& theme = ThemeColors::target();
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    if (m_loading) {
        auto* ring = new ProgressRing(36, 3);
        ring->setObjectName(QStringLiteral("liveClassLoading"));
        layout->addWidget(ring, 0, Qt::AlignCenter);
    } else if (m_failed) {
        auto* failure = new QWidget;
        failure->setObjectName(QStringLiteral("liveClassFailure"));
        auto* column = new QVBoxLayout(failure);
        column->setSpacing(12);
        column->addWidget(Icons::label(u"error_outline", 48, theme.colorScheme.error), 0, Qt::AlignHCenter);
        column->addWidget(PageParts::label(QStringLiteral("加载失败"), 16, false, kAppFont, {}), 0,
                          Qt::AlignHCenter);
        QPushButton* retry = makeButton(QStringLiteral("重试"), ButtonRole::Raised);
        retry->setObjectName(QStringLiteral("retryButton"));
        // Queued: the load replaces the body, and with it this button.
        connect(retry, &QPushButton::clicked, this, &LiveClassScreen::reload, Qt::QueuedConnection);
        column->addWidget(retry, 0, Qt::AlignHCenter);
        layout->addWidget(failure, 0, Qt::AlignCenter);
    } else if (m_classes.isEmpty()) {
        layout->addWidget(PageParts::label(QStringLiteral("暂无直播课堂"), 15, false, kAppFont,
                                           color::withAlpha(theme.colorScheme.onSurface, 0.6),
                                           "liveClassEmpty"),
                          0, Qt::AlignCenter);
    } else {
        // Only the list runs edge to edge; the other states keep the default margins and are
        // centred.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(_buildList(Platform::clock().now()));
    }
    // The new body takes the place of the previous one, with its cards and buttons.
    setBody(body);
}

QWidget* LiveClassScreen::_buildList(const QDateTime& now) {
    QScrollArea* scroll = PageParts::bodyScroll(QStringLiteral("liveClassList"));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(12);
    // The stretch stays last: cards are inserted before it, so they pack at the top.
    column->addStretch(1);
    PageParts::setScrollContent(scroll, content);
    // The first batch starts at 0 with this load's and this render's numbers, which every later
    // batch checks.
    _addCards(column, now, 0, m_generation, m_renders);
    return scroll;
}

void LiveClassScreen::_addCards(QVBoxLayout* column, const QDateTime& now, int from, int generation,
                                int render) {
    // The cards a window shows come at once; the rest follow once the first frame is out, as a list that
    // builds its rows lazily would.
    const int to = int(std::min<qsizetype>(m_classes.size(), from + (from == 0 ? kFirstCards : kMoreCards)));
    for (int i = from; i < to; ++i)
        column->insertWidget(column->count() - 1, _buildCard(m_classes[i], now, i));
    if (to >= m_classes.size()) {
        m_cardsPending = false;
        return;
    }
    m_cardsPending = true;
    // The column as context drops the call if that body is destroyed first; the two numbers drop
    // it if a new load or render took over. `now` is captured, so every batch judges the classes
    // at the same moment as the first.
    QTimer::singleShot(0, column, [this, column, now, to, generation, render] {
        if (generation == m_generation && render == m_renders)
            _addCards(column, now, to, generation, render);
    });
}

QWidget* LiveClassScreen::_buildCard(const LiveClassInfo& info, const QDateTime& now, int index) {
    auto* card = new Card;
    card->setObjectName(QStringLiteral("liveClass_%1").arg(index));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);

    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    QLabel* title = PageParts::label(info.title, 17, true, kAppFont, {}, "classTitle");
    title->setWordWrap(true);
    top->addWidget(title, 1);
    // The status colour at 10 % alpha is the badge's first colour and in full the others set; the
    // badge takes no mouse or focus, so it reads as a label.
    const QColor status = QColor::fromRgba(info.statusColor(now));
    auto* badge = new Chip(info.statusText(now));
    badge->setObjectName(QStringLiteral("statusBadge"));
    badge->setCursor(Qt::ArrowCursor);
    badge->setFocusPolicy(Qt::NoFocus);
    badge->setAttribute(Qt::WA_TransparentForMouseEvents);
    badge->setRadius(12);
    badge->setPadding(10, 3);
    badge->setColors({color::withAlpha(status, 0.1), {}, status, {}, status, {}});
    QFont badgeFont = PageParts::appFont(12, false);
    badgeFont.setWeight(QFont::Medium);
    badge->setFont(badgeFont);
    top->addWidget(badge, 0, Qt::AlignTop);
    layout->addLayout(top);

    layout->addLayout(infoRow(u"person", QStringLiteral("讲师：") + info.hostId, "classHost"));
    // The scheduled time, else the start time, else now for a class with neither.
    const QDateTime shown = info.scheduledAt ? *info.scheduledAt : info.startedAt ? *info.startedAt : now;
    layout->addLayout(infoRow(u"schedule", LiveClassInfo::cardTime(shown), "classTime"));
    layout->addWidget(_buildAction(info, now));
    return card;
}

QWidget* LiveClassScreen::_buildAction(const LiveClassInfo& info, const QDateTime& now) {
    // Checked in order: live first, then ended with a recording, ended without one; anything else
    // gets the reminder.
    if (info.isLive(now)) {
        QPushButton* join = filledButton(QStringLiteral("加入直播"), 0xFFF44336, "joinButton");
        connect(join, &QPushButton::clicked, this, [this, info] { _openRoom(info); });
        return join;
    }
    if (info.isEnded(now) && info.hasRecording()) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(PageParts::label(QStringLiteral("有回放"), 14, false, kAppFont,
                                           QColor::fromRgba(0xFF4CAF50), "recordingNote"));
        layout->addStretch(1);
        QPushButton* watch = filledButton(QStringLiteral("看回放"), 0xFF4CAF50, "recordingButton");
        // A missing URL becomes an empty string; whenever openRecording reports failure a snack
        // bar says so.
        const QString url = info.recordingUrl.value_or(QString());
        connect(watch, &QPushButton::clicked, this, [this, url] {
            if (!LiveClassService::openRecording(url))
                SnackBar::show(this, QStringLiteral("无法打开回放链接"));
        });
        layout->addWidget(watch);
        return row;
    }
    if (info.isEnded(now))
        return PageParts::label(QStringLiteral("课堂已结束，回放待上传"), 14, false, kAppFont,
                                QColor::fromRgba(0xFF9E9E9E), "endedNote");
    QPushButton* remind = makeButton(QStringLiteral("开播提醒"), ButtonRole::Outlined);
    remind->setObjectName(QStringLiteral("reminderButton"));
    // The reminder only shows the start time, or 时间待定 when none is set; nothing is scheduled.
    const QString text =
        QStringLiteral("「") + info.title + QStringLiteral("」开播时间：") +
        (info.scheduledAt ? LiveClassInfo::cardTime(*info.scheduledAt) : QStringLiteral("时间待定")) +
        QStringLiteral("，开播后请回到本页加入");
    connect(remind, &QPushButton::clicked, this, [this, text] { SnackBar::show(this, text); });
    return remind;
}

void LiveClassScreen::_openRoom(const LiveClassInfo& info) {
    // Outside a navigation stack the tap does nothing.
    NavigationStack* stack = NavigationStack::of(this);
    if (!stack)
        return;
    detach(stack->push(new LiveRoomScreen(info.classId, info.title, info.isHost)), "open live room");
}

} // namespace lumavo
