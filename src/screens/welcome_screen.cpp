/*
 * Draws the whole welcome screen by hand. A background with both bars is painted once per size
 * into a pixmap. Inside the middle area, scaled to fit, come the road and particles, the hero
 * column animating in until kBootMs, the event card fading in, and a breathing hint. A frame timer
 * that runs while the screen is shown ticks the particles and repaints. Hero and card are cached
 * as scaled pixmaps, dropped on resize, count change or countdown change. A tap, Return, Enter,
 * Space or the enter timer calls onEnter once.
 */
#include "screens/welcome_screen.h"

#include "platform/clock.h"
#include "platform/platform.h"
#include "screens/welcome/footprint_trail.h"
#include "screens/welcome/road_painter.h"
#include "services/stats_service.h"
#include "ui/icons.h"
#include "ui/installed_family.h"

#include <QImage>
#include <QKeyEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QUrlQuery>
#include <cmath>

namespace lumavo {

namespace {

// Unscaled heights of the app bar, the hint row under the middle area, the tab bar and the event
// card; layoutFor subtracts the first three from the widget's height to get the middle area.
constexpr double kBarH = 54;
constexpr double kHintH = 34;
constexpr double kTabH = 62;
constexpr double kCardH = 372;

// Heights of the hero column's rows, top to bottom, with the gaps after them.
constexpr double kLogoTop = 18, kLogo = 56, kTitleH = 48, kSubtitleH = 18, kSloganH = 58, kLineH = 18,
                 kStatsH = 38;
constexpr double kTitleTop = kLogoTop + kLogo + 8;
constexpr double kSubtitleTop = kTitleTop + kTitleH + 4;
constexpr double kSloganTop = kSubtitleTop + kSubtitleH + 14;
constexpr double kLineTop = kSloganTop + kSloganH + 8;
constexpr double kStatsTop = kLineTop + kLineH + 10;
constexpr double kTrailTop = kStatsTop + kStatsH + 14;
constexpr double kHeroH = kTrailTop + 62 + 4;
constexpr double kHeroW = 300;

QColor rgba(QRgb v) {
    return QColor::fromRgba(v);
}

// Unlike rgba, scales the colour's own alpha by the clamped opacity instead of replacing it.
QColor withOpacity(QRgb v, double opacity) {
    QColor c = QColor::fromRgba(v);
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0) * c.alphaF());
    return c;
}

// The screen's fixed texts all have their glyphs in the family Qt takes for SimHei (the pill's "▸" aside,
// which none of its substitutes has), so naming it alone spares the first frame the sorts for fallbacks.
// The serif list starts with a generic name, which Qt resolves through fontconfig: it stays as it is.
QFont face(qreal px, bool bold = false, qreal spacing = 0, bool serif = false) {
    // Built once and shared by every call.
    static const QStringList sansFamilies = {QStringLiteral("SimHei")};
    QFont f;
    if (serif)
        f.setFamilies(
            {QStringLiteral("serif"), QStringLiteral("Noto Serif CJK SC"), QStringLiteral("SimSun")});
    else
        f.setFamilies(InstalledFamily::firstOf(sansFamilies));
    // Pixel sizes are whole numbers: 9.5 rounds to 10.
    f.setPixelSize(qRound(px));
    f.setBold(bold);
    if (spacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, spacing);
    return f;
}

void text(QPainter& p, const QRectF& box, const QString& s, const QFont& f, const QColor& c,
          int flags = Qt::AlignCenter) {
    p.setFont(f);
    p.setPen(c);
    p.drawText(box, flags, s);
}

// Two slots keyed by size: up to 30 px shares the small one, anything larger the large one. Each
// is loaded on first use at twice the size asked, and keeps that first size afterwards.
const QPixmap& logoMark(int px) {
    static QPixmap small, large;
    QPixmap& slot = px <= 30 ? small : large;
    if (slot.isNull())
        slot = QPixmap(QStringLiteral(":/assets/images/logo_mark.png"))
                   .scaled(px * 2, px * 2, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return slot;
}

// The circular logo, with a soft golden glow behind it when asked.
void paintLogo(QPainter& p, const QPointF& centre, double size, bool glow) {
    if (glow) {
        // The glow's radius equals the logo's size, so it reaches half a logo beyond the round
        // mark.
        QRadialGradient g(centre, size);
        g.setColorAt(0, rgba(0x59E6B87D));
        g.setColorAt(1, rgba(0x00E6B87D));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(centre, size, size);
    }
    // The size is truncated to pick the cache slot and its resolution.
    const QPixmap& mark = logoMark(int(size));
    const QRectF box(centre.x() - size / 2, centre.y() - size / 2, size, size);
    // A round mark: the square artwork cut by a circle.
    QPainterPath round;
    round.addEllipse(box);
    p.save();
    p.setClipPath(round, Qt::IntersectClip);
    p.drawPixmap(box, mark, QRectF(mark.rect()));
    p.restore();
}

// Sized in device pixels with the ratio set, so painting in logical units stays sharp. The fill is
// transparent because the hero and card caches are laid over the road.
QPixmap blank(QSizeF size, qreal dpr) {
    QPixmap pm((size * dpr).toSize());
    pm.setDevicePixelRatio(dpr);
    pm.fill(Qt::transparent);
    return pm;
}

} // namespace

// Everything here follows from the widget's size alone, through layoutFor.
struct WelcomeScreen::Layout {
    QRectF area;    // the middle area, in widget coordinates
    double width;   // the column's width
    double scale;   // the column's scale into the area
    QPointF origin; // the column's top-left in widget coordinates
    QRectF hero;    // in column coordinates
    QRectF card;    // in column coordinates
    QRectF hint;
};

// m_startMs is taken at construction, so every animation time counts from when the screen was
// made, not from when it was first shown.
WelcomeScreen::WelcomeScreen(std::function<void()> onEnter, int enterAfter, QUrl baseUri, QWidget* parent)
    : QWidget(parent), m_onEnter(std::move(onEnter)), m_startMs(Platform::clock().monotonicMs()) {
    setObjectName(QStringLiteral("welcomeScreen"));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Starts with cached or fallback counts so the first frame has numbers; loadCounts may replace
    // them later.
    const auto [peers, li] = StatsService::cachedOrFallback();
    m_peers = peers;
    m_li = li;
    m_countdown = WelcomeTimeline::remaining(Platform::clock().now());
    // A "welcome=stay" query item keeps the screen up with no enter timer; taps and keys still
    // enter.
    const bool stay = QUrlQuery(baseUri).queryItemValue(QStringLiteral("welcome")) == u"stay";
    if (!stay)
        m_enterTimer = Platform::clock().startTimer(this, enterAfter, false, [this] { enter(); });
    // Checked every second, but it repaints only when the countdown changed, and then drops only
    // the card cache, the one picture that shows it.
    m_secondTimer = Platform::clock().startTimer(this, 1000, true, [this] {
        const auto now = WelcomeTimeline::remaining(Platform::clock().now());
        if (now == m_countdown)
            return;
        m_countdown = now;
        m_cardCache = QPixmap();
        update();
    });
    // Runs loadCounts without waiting for it; the coroutine checks m_life after its await before
    // touching the screen.
    detach(loadCounts(), "welcome counts");
}

WelcomeScreen::~WelcomeScreen() {
    // The token is reset before the members go, so a loadCounts still waiting finds life.alive()
    // false.
    m_life.reset();
}

void WelcomeScreen::seedParticles(quint32 seed) {
    // A fresh field has no size, so the next paint's setSize rebuilds the particles from this
    // seed.
    m_particles = ParticleField(seed);
}

qint64 WelcomeScreen::elapsedMs() const {
    return Platform::clock().monotonicMs() - m_startMs;
}

double WelcomeScreen::heroTime() const {
    // Capped at kBootMs: from then on the hero stands still and paintEvent draws it from the
    // cache.
    return double(std::min<qint64>(elapsedMs(), WelcomeTimeline::kBootMs));
}

QCoro::Task<void> WelcomeScreen::loadCounts() {
    const LifeToken::Watch life = m_life.watch();
    const StatsService::Counts counts = co_await StatsService::summary();
    // Nothing happens once the screen is gone or when the numbers are unchanged; otherwise only
    // the hero cache is dropped, since the counts appear only in the hero's stats row.
    if (!life.alive() || (counts.first == m_peers && counts.second == m_li))
        co_return;
    m_peers = counts.first;
    m_li = counts.second;
    m_heroCache = QPixmap();
    update();
}

// The flag makes taps, keys and the timer call onEnter at most once; resetting the timer keeps it
// from firing afterwards.
void WelcomeScreen::enter() {
    if (m_entered)
        return;
    m_entered = true;
    m_enterTimer.reset();
    if (m_onEnter)
        m_onEnter();
}

void WelcomeScreen::mousePressEvent(QMouseEvent*) {
    enter();
}

void WelcomeScreen::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter || e->key() == Qt::Key_Space)
        enter();
    else
        QWidget::keyPressEvent(e);
}

void WelcomeScreen::startFrames() {
    // Only one frame timer at a time; hideEvent drops it and the next show starts a new one.
    if (!m_frames)
        m_frames = Platform::clock().startTimer(this, kFrameMs, true, [this] { onFrame(); });
}

void WelcomeScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    startFrames();
}

void WelcomeScreen::hideEvent(QHideEvent* e) {
    QWidget::hideEvent(e);
    // Nothing moves while nobody sees it; a long pause moves the particles three frames at most.
    m_frames.reset();
}

void WelcomeScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // Every cache depends on the size through the layout's scale, so all three are rebuilt on the
    // next paint.
    m_background = QPixmap();
    m_heroCache = QPixmap();
    m_cardCache = QPixmap();
}

void WelcomeScreen::onFrame() {
    // Skipped while hidden or minimised; the next tick then sees a long gap, which the particle
    // field cuts to three frames.
    if (!isVisible() || (window() && window()->isMinimized()))
        return;
    m_particles.tick(double(elapsedMs()));
    update();
}

WelcomeScreen::Layout WelcomeScreen::layout() const {
    return layoutFor(QSizeF(size()));
}

WelcomeScreen::Layout WelcomeScreen::layoutFor(QSizeF size) {
    Layout l;
    const double W = size.width(), H = size.height();
    // The column is at most kColumnMaxWidth wide and centred, x0 being the margin on each side.
    l.width = std::min<double>(W, kColumnMaxWidth);
    const double x0 = (W - l.width) / 2;
    // The middle area lies between the app bar and the hint and tab rows; its height never goes
    // below zero.
    l.area = QRectF(x0, kBarH, l.width, std::max(0.0, H - kBarH - kHintH - kTabH));
    l.hint = QRectF(x0, l.area.bottom(), l.width, kHintH);
    // The column's natural height is 378 + 10 + 372 + 12 = 772. A 386 px area gives a scale of
    // 0.5, and taller areas keep 1. A zero-height area gives 0, which paintEvent and prepare treat
    // as nothing to draw.
    const double natural = kHeroH + 10 + kCardH + 12;
    l.scale = l.area.height() > 0 ? std::min(1.0, l.area.height() / natural) : 0.0;
    // Shrinking centres the scaled column horizontally inside the column's width; its top stays at
    // the area's top.
    l.origin = QPointF(x0 + (l.width - l.width * l.scale) / 2, l.area.top());
    l.hero = QRectF((l.width - kHeroW) / 2, 0, kHeroW, kHeroH);
    // Hero and card are in unscaled column coordinates: the card hangs 10 px below the hero with
    // 16 px margins left and right.
    l.card = QRectF(16, kHeroH + 10, l.width - 32, kCardH);
    return l;
}

double WelcomeScreen::columnScale() const {
    return layout().scale;
}

QRectF WelcomeScreen::columnRect() const {
    const Layout l = layout();
    return QRectF(l.origin, QSizeF(l.width, kHeroH + 10 + kCardH + 12) * l.scale);
}

void WelcomeScreen::paintBackground(QPainter& p, QSizeF size) {
    const double W = size.width(), H = size.height();
    const QRectF all(QPointF(0, 0), size);
    QLinearGradient v(0, 0, 0, H);
    v.setColorAt(0, rgba(0xFF120D08));
    v.setColorAt(0.4, rgba(0xFF171008));
    v.setColorAt(1, rgba(0xFF1A110A));
    p.fillRect(all, v);
    // The glow's centre lies 2.5 % of the height below the bottom edge, with a radius of 0.9 times
    // the smaller side.
    const QPointF glowCentre(W / 2, H * 1.025);
    const double radius = 0.9 * std::min(W, H);
    QRadialGradient g(glowCentre, radius);
    g.setColorAt(0, rgba(0x1AE6B87D));
    g.setColorAt(1, rgba(0x00E6B87D));
    // Beyond its radius the glow is transparent: only the box around its circle is filled.
    const QRectF glow(glowCentre - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    // Only where the glow's square meets the widget is filled.
    p.fillRect(glow.intersected(all), g);
}

void WelcomeScreen::paintStill(QPainter& p, QSizeF size, bool pictures) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintBackground(p, size);
    // When pictures is false, paintBars leaves out the parts drawn with the logo image or the icon
    // font.
    paintBars(p, layoutFor(size), size.height(), pictures);
    p.restore();
}

void WelcomeScreen::paintBars(QPainter& p, const Layout& l, double height, bool pictures) {
    // Parts are painted one at a time in BarPart order, so the caller can choose which are drawn.
    for (int part = 0; part < kBarParts; ++part) {
        const auto which = BarPart(part);
        if (pictures || (which != BarPart::LogoMark && which != BarPart::TabIcons))
            paintBarPart(p, l, height, which);
    }
}

void WelcomeScreen::paintBarPart(QPainter& p, const Layout& l, double height, BarPart part) {
    // The first switch handles the app bar's parts and returns; the three tab parts fall through
    // to the shared code below it.
    const double x0 = l.area.left(), w = l.width;
    // The app bar.
    switch (part) {
    case BarPart::LogoRing:
        p.fillRect(QRectF(x0, kBarH - 1, w, 1), rgba(0x2EC4A484));
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(0x14C4A484));
        p.drawEllipse(QPointF(x0 + 16 + 17, kBarH / 2), 17, 17);
        return;
    case BarPart::LogoMark:
        paintLogo(p, QPointF(x0 + 16 + 17, kBarH / 2), 30, false);
        return;
    case BarPart::Title:
        text(p, QRectF(x0 + 60, 9, 200, 20), QStringLiteral("Lumavo"), face(16, false, 2.2, true),
             rgba(0xFFFFF8E7), Qt::AlignLeft | Qt::AlignVCenter);
        return;
    case BarPart::Subtitle:
        text(p, QRectF(x0 + 60, 30, 200, 14), QStringLiteral("创业者沙龙"), face(10, false, 3.0),
             rgba(0xFF8A6F52), Qt::AlignLeft | Qt::AlignVCenter);
        return;
    case BarPart::Pill: {
        const QString pill = QStringLiteral("▸ ") + WelcomeTimeline::fmtNum(2148) + QStringLiteral(" 里");
        const QFont pf = face(11, false, 1.1);
        // The pill fits its text plus 10 px on each side, sits 16 px from the column's right edge
        // and is centred in the bar.
        const double pw = QFontMetricsF(pf).horizontalAdvance(pill) + 20;
        const QRectF pr(x0 + w - 16 - pw, kBarH / 2 - 12, pw, 24);
        p.setPen(QPen(rgba(0x59E6B87D), 1));
        p.setBrush(rgba(0x12E6B87D));
        p.drawRoundedRect(pr, 12, 12);
        text(p, pr, pill, pf, rgba(0xFFF5D4A0));
        return;
    }
    case BarPart::TabBar:
    case BarPart::TabIcons:
    case BarPart::TabLabels:
        break;
    }

    // The tab bar; its items do nothing. Its ground, the icons, then the labels and the active item's mark.
    const QRectF tab(x0, height - kTabH, w, kTabH);
    const char16_t* const icons[] = {u"home", u"menu_book", u"person_outline"};
    const char16_t* const labels[] = {u"首页", u"路灯", u"我的"};
    // Three equal cells; the first is the active item, drawn in the brighter colour and marked by
    // a bar.
    const double iw = w / 3;
    if (part == BarPart::TabBar) {
        p.fillRect(tab, rgba(0xEB110C08));
        p.fillRect(QRectF(x0, tab.top(), w, 1), rgba(0x2EC4A484));
        return;
    }
    if (part == BarPart::TabIcons)
        p.setFont(Icons::font(21));
    for (int i = 0; i < 3; ++i) {
        const QColor c = i == 0 ? rgba(0xFFE6B87D) : rgba(0xFF8A6F52);
        const QRectF cell(x0 + i * iw, tab.top(), iw, kTabH);
        if (part == BarPart::TabIcons) {
            p.setPen(c);
            p.drawText(QRectF(cell.left(), cell.top() + 10, iw, 24), Qt::AlignCenter,
                       Icons::glyph(QStringView(icons[i])));
            continue;
        }
        text(p, QRectF(cell.left(), cell.top() + 36, iw, 16), QString::fromUtf16(labels[i]),
             face(9.5, false, 2.2), c);
        if (i == 0) {
            // A 26 × 2.5 px mark centred on the active cell at the tab bar's top edge.
            const QRectF bar(cell.center().x() - 13, cell.top(), 26, 2.5);
            QLinearGradient g(bar.topLeft(), bar.topRight());
            g.setColorAt(0, rgba(0xFFE6B87D));
            g.setColorAt(1, rgba(0xFFF5D4A0));
            // A soft glow, 3 px wider on each side and 3 px deeper, lies under the mark.
            p.fillRect(bar.adjusted(-3, 0, 3, 3), withOpacity(0x8CE6B87D, 0.4));
            QPainterPath path;
            // The rounded rectangle starts 3 px above the mark and is clipped back to it, so only
            // its bottom corners show rounded.
            path.addRoundedRect(bar.adjusted(0, -3, 0, 0), 3, 3);
            p.save();
            p.setClipRect(bar);
            p.fillPath(path, g);
            p.restore();
        }
    }
}

void WelcomeScreen::paintHeroTexts(QPainter& p, const Layout& l, double t) const {
    const QRectF hero = l.hero;
    const double cx = hero.center().x();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The logo.
    // Nothing is painted (nor loaded) for what has not begun to show.
    if (const double q = WelcomeTimeline::eased(t, 150, 800); q > 0) {
        p.save();
        p.setOpacity(q);
        // As q goes from 0 to 1 the logo rises 40 px into place and grows from 85 % to full size.
        const QPointF c(cx, kLogoTop + kLogo / 2 + 40 * (1 - q));
        p.translate(c);
        p.scale(0.85 + 0.15 * q, 0.85 + 0.15 * q);
        paintLogo(p, QPointF(0, 0), kLogo, true);
        p.restore();
    }
    // The title, one character after another.
    if (WelcomeTimeline::eased(t, 550, 550) > 0) {
        const QString title = QStringLiteral("Lumavo");
        const QFont f = face(38, true, 0, true);
        const QFontMetricsF fm(f);
        // The word is centred on its whole advance, then each letter is placed at its own advance,
        // so the letters land where the whole word would.
        double x = cx - fm.horizontalAdvance(title) / 2;
        p.setFont(f);
        for (qsizetype i = 0; i < title.size(); ++i) {
            // Each letter starts 130 ms after the one before and rises 18 px: the first at 550 ms,
            // the sixth at 1200 ms.
            const double q = WelcomeTimeline::eased(t, 550 + 130.0 * double(i), 550);
            const double adv = fm.horizontalAdvance(title[i]);
            if (q > 0) {
                p.setOpacity(q);
                p.setPen(rgba(0xFFFFF8E7));
                p.drawText(QRectF(x, kTitleTop + 18 * (1 - q), adv + 2, kTitleH),
                           Qt::AlignLeft | Qt::AlignVCenter, QString(title[i]));
            }
            x += adv;
        }
        // Opacity is set back because the loop leaves the last letter's value on the painter.
        p.setOpacity(1);
    }
    // Each later row eases in over 800 ms from its start time, rising by `rise` px; it is skipped
    // until it has begun.
    auto fadeIn = [&](double start, double rise, const std::function<void()>& draw) {
        const double q = WelcomeTimeline::eased(t, start, 800);
        if (q <= 0)
            return;
        p.save();
        p.setOpacity(q);
        p.translate(0, rise * (1 - q));
        draw();
        p.restore();
    };
    // Text rows span 60 px beyond the hero on each side; only their left and width are used.
    const QRectF row(hero.left() - 60, 0, hero.width() + 120, 0);
    fadeIn(1150, 0, [&] {
        text(p, QRectF(row.left(), kSubtitleTop, row.width(), kSubtitleH), QStringLiteral("创业者沙龙"),
             face(12, false, 6.6), rgba(0xFFC4A484));
    });
    fadeIn(1350, 10, [&] {
        const QFont f = face(22, false, 4.8, true);
        const QRectF box(row.left(), kSloganTop, row.width(), kSloganH);
        // The gradient runs from top to bottom across a 120 px band around the centre; outside
        // that band the end colours spread.
        QLinearGradient g(box.topLeft() + QPointF(box.width() / 2 - 60, 0),
                          box.bottomRight() - QPointF(box.width() / 2 - 60, 0));
        g.setColorAt(0, rgba(0xFFF5D4A0));
        g.setColorAt(0.55, rgba(0xFFE6B87D));
        g.setColorAt(1, rgba(0xFFC4A484));
        p.setFont(f);
        p.setPen(QPen(QBrush(g), 1));
        // The slogan's two lines each take half of the box's height.
        p.drawText(QRectF(box.left(), box.top(), box.width(), box.height() / 2), Qt::AlignCenter,
                   QStringLiteral("艰难中"));
        p.drawText(QRectF(box.left(), box.top() + box.height() / 2, box.width(), box.height() / 2),
                   Qt::AlignCenter, QStringLiteral("勇敢前行"));
    });
    fadeIn(1550, 0, [&] {
        text(p, QRectF(row.left(), kLineTop, row.width(), kLineH),
             QStringLiteral("这条路不好走，但我们一起走。"), face(12, false, 1.7), rgba(0xFF8A6F52));
    });
    fadeIn(1750, 0, [&] {
        const QString values[] = {StatsService::_fmt(m_peers), StatsService::_fmt(m_li),
                                  QStringLiteral("24")};
        const QString labels[] = {QStringLiteral("位同行者"), QStringLiteral("里"), QStringLiteral("程")};
        const QFont vf = face(14, true);
        const QFont lf = face(11, false, 0.9);
        // Each column is as wide as the wider of its value and label; the 36 is the two 18 px
        // gaps, so the whole row is centred on cx.
        double widths[3], total = 0;
        for (int i = 0; i < 3; ++i) {
            widths[i] = std::max(QFontMetricsF(vf).horizontalAdvance(values[i]),
                                 QFontMetricsF(lf).horizontalAdvance(labels[i]));
            total += widths[i];
        }
        double x = cx - (total + 36) / 2;
        for (int i = 0; i < 3; ++i) {
            text(p, QRectF(x, kStatsTop, widths[i], 20), values[i], vf, rgba(0xFFF5D4A0));
            text(p, QRectF(x, kStatsTop + 20, widths[i], 16), labels[i], lf, rgba(0xE6C4A484));
            x += widths[i] + 18;
        }
    });
    // The trail is centred on the hero and runs on the same t as the texts.
    FootprintTrail::paint(p, QPointF(cx - FootprintTrail::kSize.width() / 2, kTrailTop), t);
}

void WelcomeScreen::paintCard(QPainter& p, const Layout& l) const {
    const QRectF card = l.card;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Shadow, body, glow cut by the rounded edge, border.
    QPainterPath shape;
    shape.addRoundedRect(card, 18, 18);
    // Four copies shifted down 12, 10, 8 and 6 px, each at 0.18 of the colour's alpha, overlap
    // into a shadow darkest next to the card.
    for (int k = 0; k < 4; ++k)
        p.fillPath(shape.translated(0, 12 - k * 2), withOpacity(0x59000000, 0.18));
    QLinearGradient body(card.topLeft(), card.bottomRight());
    body.setColorAt(0, rgba(0xEB2A1F15));
    body.setColorAt(1, rgba(0xF518110B));
    p.fillPath(shape, body);
    p.save();
    p.setClipPath(shape);
    // The glow sits 19 px inside the top-right corner; clipping to the card's shape cuts it along
    // the rounded edge.
    const QPointF glowCentre(card.right() - 65 + 46, card.top() + 65 - 46);
    QRadialGradient glow(glowCentre, 65);
    glow.setColorAt(0, rgba(0x29E6B87D));
    glow.setColorAt(1, rgba(0x00E6B87D));
    p.fillRect(QRectF(glowCentre - QPointF(65, 65), QSizeF(130, 130)), glow);
    p.restore();
    p.setPen(QPen(rgba(0x2EC4A484), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    const double x = card.left() + 20, w = card.width() - 40;
    double y = card.top() + 18;
    p.fillRect(QRectF(x, y + 7, 16, 1), rgba(0xFFE6B87D));
    text(p, QRectF(x + 24, y, w - 24, 14), QStringLiteral("下一场 · 12月05日"), face(10, false, 3.4),
         rgba(0xFFE6B87D), Qt::AlignLeft | Qt::AlignVCenter);
    y += 24;
    {
        const QString chip = QStringLiteral("第 1 程 · 1.1 里");
        const QFont cf = face(11, true);
        // The chip fits its text plus 20 px.
        const QRectF r(x, y, QFontMetricsF(cf).horizontalAdvance(chip) + 20, 22);
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, rgba(0xFFF5D4A0));
        g.setColorAt(1, rgba(0xFFE6B87D));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(r, 11, 11);
        text(p, r, chip, cf, rgba(0xFF1C140D));
    }
    y += 32;
    text(p, QRectF(x, y, w, 30), QStringLiteral("火种 · 主啊，是你吗？"), face(22, false, 0, true),
         rgba(0xFFFFF8E7), Qt::AlignLeft | Qt::AlignVCenter);
    y += 34;
    text(p, QRectF(x, y, w, 18), QStringLiteral("声音不大，方向很清楚"), face(13), rgba(0xFFC4A484),
         Qt::AlignLeft | Qt::AlignVCenter);
    y += 28;
    {
        const QFont plain = face(11);
        QFont strong = face(11);
        strong.setWeight(QFont::DemiBold);
        // Line height 11 × 1.7 = 18.7 px for both rows.
        const double lh = 11 * 1.7;
        const QString when = QStringLiteral("2026-12-05 14:00");
        p.setFont(strong);
        p.setPen(rgba(0xFFC4A484));
        p.drawText(QRectF(x, y, w, lh), Qt::AlignLeft | Qt::AlignVCenter, when);
        // Each plain part starts right after the measured width of the demibold part before it.
        const double ww = QFontMetricsF(strong).horizontalAdvance(when);
        text(p, QRectF(x + ww, y, w - ww, lh), QStringLiteral(" · 直播课堂（线上）"), plain, rgba(0xFF8A6F52),
             Qt::AlignLeft | Qt::AlignVCenter);
        const QString who = QStringLiteral("本期同路人：");
        text(p, QRectF(x, y + lh, w, lh), who, plain, rgba(0xFF8A6F52), Qt::AlignLeft | Qt::AlignVCenter);
        const double hw = QFontMetricsF(plain).horizontalAdvance(who);
        p.setFont(strong);
        p.setPen(rgba(0xFFC4A484));
        p.drawText(QRectF(x + hw, y + lh, w - hw, lh), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("创业者 × 过来人 × 带路人"));
        y += 2 * lh + 12;
    }
    {
        const qint64 values[] = {m_countdown.days, m_countdown.hours, m_countdown.minutes,
                                 m_countdown.seconds};
        const char16_t* const units[] = {u"天", u"时", u"分", u"秒"};
        // Four cells with three 8 px gaps share the width: (w − 24) / 4 each.
        const double cw = (w - 24) / 4;
        for (int i = 0; i < 4; ++i) {
            const QRectF cell(x + i * (cw + 8), y, cw, 56);
            p.setPen(QPen(rgba(0x2EC4A484), 1));
            p.setBrush(rgba(0xB30E0B07));
            p.drawRoundedRect(cell, 10, 10);
            text(p, QRectF(cell.left(), cell.top() + 6, cw, 28), WelcomeTimeline::pad(values[i]),
                 face(22, false, 0, true), rgba(0xFFF5D4A0));
            text(p, QRectF(cell.left(), cell.top() + 34, cw, 16), QString::fromUtf16(units[i]), face(10),
                 rgba(0xFF8A6F52));
        }
        y += 68;
    }
    {
        const QFont f = face(11);
        const QString lead = QStringLiteral("已到 ");
        const double lw = QFontMetricsF(f).horizontalAdvance(lead);
        text(p, QRectF(x, y, w, 16), lead, f, rgba(0xFFC4A484), Qt::AlignLeft | Qt::AlignVCenter);
        QFont strong = f;
        strong.setWeight(QFont::DemiBold);
        p.setFont(strong);
        p.setPen(rgba(0xFFF5D4A0));
        p.drawText(QRectF(x + lw, y, w, 16), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("37"));
        const double nw = QFontMetricsF(strong).horizontalAdvance(QStringLiteral("37"));
        text(p, QRectF(x + lw + nw, y, w, 16), QStringLiteral(" / 40 席"), f, rgba(0xFFC4A484),
             Qt::AlignLeft | Qt::AlignVCenter);
        // Drawn right-aligned in the same row as the count.
        text(p, QRectF(x, y, w, 16), QStringLiteral("余 3 席"), f, rgba(0xFFC4A484),
             Qt::AlignRight | Qt::AlignVCenter);
        y += 24;
    }
    {
        const QRectF track(x, y, w, 5);
        p.setPen(Qt::NoPen);
        p.setBrush(rgba(0x24C4A484));
        p.drawRoundedRect(track, 2.5, 2.5);
        // The fill covers 92.5 % of the track, with a rounded glow 2 px larger on every side
        // beneath it.
        const QRectF fill(x, y, w * 0.925, 5);
        p.setBrush(withOpacity(0x80E6B87D, 0.35));
        p.drawRoundedRect(fill.adjusted(-2, -2, 2, 2), 4.5, 4.5);
        QLinearGradient g(fill.topLeft(), fill.topRight());
        g.setColorAt(0, rgba(0xFFE6B87D));
        g.setColorAt(1, rgba(0xFFF5D4A0));
        p.setBrush(g);
        p.drawRoundedRect(fill, 2.5, 2.5);
        y += 19;
    }
    {
        const QRectF button(x, y, w, 44);
        QLinearGradient g(button.topLeft(), button.topRight());
        g.setColorAt(0, rgba(0xFFF5D4A0));
        g.setColorAt(1, rgba(0xFFE6B87D));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawRoundedRect(button, 12, 12);
        text(p, button, QStringLiteral("我 要 同 行"), face(15, true, 4.5), rgba(0xFF1C140D));
    }
    p.restore();
}

void WelcomeScreen::warmUp() {
    // A size with room only for the bars gives a middle area of height 0, so the hint lands at
    // kBarH. The scratch image is thrown away once the hint is painted.
    const QSizeF size(kColumnMaxWidth, kBarH + kHintH + kTabH);
    QImage scratch(size.toSize(), QImage::Format_ARGB32_Premultiplied);
    scratch.fill(Qt::transparent);
    QPainter p(&scratch);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintHint(p, layoutFor(size), 0);
}

void WelcomeScreen::paintHint(QPainter& p, const Layout& l, qint64 elapsed) {
    // The hint breathes between 0.4 and 0.95.
    p.setOpacity(0.4 + 0.55 * WelcomeTimeline::pulse(elapsed));
    text(p, l.hint, QStringLiteral("轻触任意处进入"), face(12, false, 3.0), rgba(0xFFFFF8E7));
}

// Painted once at the scale they are shown at, then copied without a transform: the card as it stands (it
// only fades and rises in), the title column once it is complete.
void WelcomeScreen::makeHeroCache(const Layout& l) {
    // Each cache spans the whole scaled column, hero and card alike, so both are drawn at l.origin
    // with no transform.
    const QSizeF shown = QSizeF(l.width, kHeroH + 10 + kCardH + 12) * l.scale;
    m_heroCache = blank(shown, devicePixelRatioF());
    QPainter hp(&m_heroCache);
    hp.scale(l.scale, l.scale);
    // Painted at kBootMs, the cache holds the hero as it stands once every part has finished
    // coming in.
    paintHeroTexts(hp, l, WelcomeTimeline::kBootMs);
}

void WelcomeScreen::makeCardCache(const Layout& l) {
    const QSizeF shown = QSizeF(l.width, kHeroH + 10 + kCardH + 12) * l.scale;
    m_cardCache = blank(shown, devicePixelRatioF());
    QPainter cp(&m_cardCache);
    cp.scale(l.scale, l.scale);
    // The card is painted where it finally stands; paintEvent applies its fade and rise when it
    // draws the pixmap.
    paintCard(cp, l);
}

void WelcomeScreen::prepare() {
    // Cleared first, so a later paint can queue another prepare if a cache has been dropped again
    // meanwhile.
    m_preparing = false;
    const Layout l = layout();
    // No cache is made while the column has no height.
    if (l.scale <= 0)
        return;
    if (m_cardCache.isNull())
        makeCardCache(l);
    if (m_heroCache.isNull())
        makeHeroCache(l);
}

void WelcomeScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal dpr = devicePixelRatioF();
    const Layout l = layout();
    if (m_background.isNull()) {
        // The gradients and both bars stand still: painted once per size.
        m_background = blank(size(), dpr);
        QPainter bp(&m_background);
        paintStill(bp, size());
    }
    p.drawPixmap(0, 0, m_background);
    // With a zero-height area only the background and bars are drawn.
    if (l.scale <= 0)
        return;

    const double t = heroTime();
    const qint64 elapsed = elapsedMs();
    p.save();
    // Clipping to the middle area keeps the scaled column and the road off the bars.
    p.setClipRect(l.area);
    p.translate(l.origin);
    p.scale(l.scale, l.scale);
    // The road and the particles fill the hero's box behind its column; the road may reach beyond it.
    p.save();
    p.translate(l.hero.topLeft());
    // The hero's size is fixed in column coordinates, so this builds the particles once; setSize
    // ignores later calls with the same size.
    m_particles.setSize(l.hero.size());
    // The road's time wraps every kRoadCycleMs and is passed in seconds.
    RoadPainter::paint(p, l.hero.size(), double(elapsed % WelcomeTimeline::kRoadCycleMs) / 1000.0);
    m_particles.paint(p);
    p.restore();

    // Once the boot time is over, the hero comes from its cache, drawn after the transform is
    // dropped because the cache is already scaled.
    const bool finished = t >= WelcomeTimeline::kBootMs;
    if (!finished)
        paintHeroTexts(p, l, t);
    p.restore();
    p.save();
    p.setClipRect(l.area);
    if (finished) {
        if (m_heroCache.isNull())
            makeHeroCache(l);
        p.drawPixmap(l.origin, m_heroCache);
    }
    // The card fades in from 2000 ms over 700 ms while rising 26 px, scaled with the column.
    const double card = WelcomeTimeline::eased(t, 2000, 700);
    if (card > 0) {
        if (m_cardCache.isNull())
            makeCardCache(l);
        p.setOpacity(card);
        p.drawPixmap(l.origin + QPointF(0, 26 * (1 - card) * l.scale), m_cardCache);
    }
    p.restore();

    paintHint(p, l, elapsed);

    // The first frames show neither: their pictures (and fonts) are made after this one is on the screen.
    if (!m_preparing && (m_cardCache.isNull() || m_heroCache.isNull())) {
        // m_preparing keeps at most one prepare queued.
        m_preparing = true;
        // Queued, prepare runs after this paint has returned and the frame is on screen.
        QMetaObject::invokeMethod(this, &WelcomeScreen::prepare, Qt::QueuedConnection);
    }
}

} // namespace lumavo
