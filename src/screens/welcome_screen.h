#pragma once

#include "core/async.h"
#include "core/welcome_timeline.h"
#include "screens/welcome/particle_field.h"

#include <QPixmap>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace lumavo {

class ClockTimer;

// The first thing a user sees: a dark, animated page imitating the main screen's frame around a staged
// title, the community counts and a card for the next live class, over a night road with lanterns, dust
// and embers. Calls `onEnter` once, on a tap anywhere (or Enter/Space) or `enterAfter` ms after it started,
// unless its base URI asks it to stay ("?welcome=stay"). Time, frames and the countdown run on the
// platform clock; frames stop while the screen is hidden.
//
// Everything is painted here, the column as one picture scaled down to fit; the parts that stand still
// (the background, the finished title and the card) are painted once into pixmaps and reused, the title's
// and the card's right after the first frame, which shows neither.
class WelcomeScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultEnterAfterMs = 4200;
    static constexpr int kFrameMs = 16;
    static constexpr int kColumnMaxWidth = 520;

    WelcomeScreen(std::function<void()> onEnter, int enterAfter = kDefaultEnterAfterMs, QUrl baseUri = {},
                  QWidget* parent = nullptr);
    ~WelcomeScreen() override;

    // Milliseconds since the start, held at the end of the title sequence.
    double heroTime() const;
    bool entered() const { return m_entered; }
    qint64 peers() const { return m_peers; }
    qint64 li() const { return m_li; }
    WelcomeTimeline::Countdown countdown() const { return m_countdown; }
    // How the column is scaled into the middle area (never above 1) and where it lands.
    double columnScale() const;
    QRectF columnRect() const;
    const ParticleField& particles() const { return m_particles; }
    bool framesRunning() const { return m_frames != nullptr; }
    // For tests: a fixed random source for the particles.
    void seedParticles(quint32 seed);

    // Loads the hint's glyphs by painting it once out of sight. Start-up runs it while it waits for the
    // keyring, so that the first frame does not.
    static void warmUp();
    // The dark backdrop behind everything else on the screen.
    static void paintBackground(QPainter& p, QSizeF size);
    // What stands still in the first frame at `size`: the backdrop and both bars with their texts, and
    // unless told otherwise their pictures (the logo and the tab icons, which alone need the icon font and
    // the logo's image, and which overlap nothing else). The app's window shows it while start-up runs, so
    // the screen's texts are there before the screen itself.
    static void paintStill(QPainter& p, QSizeF size, bool pictures = true);

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    struct Layout;
    static Layout layoutFor(QSizeF size);
    Layout layout() const;
    void enter();
    void onFrame();
    void startFrames();
    QCoro::Task<void> loadCounts();
    // The bars in their parts: the logo, each text and the tab bar's icons and labels.
    enum class BarPart { LogoRing, LogoMark, Title, Subtitle, Pill, TabBar, TabIcons, TabLabels };
    static constexpr int kBarParts = 8;
    static void paintBars(QPainter& p, const Layout& l, double height, bool pictures = true);
    static void paintBarPart(QPainter& p, const Layout& l, double height, BarPart part);
    static void paintHint(QPainter& p, const Layout& l, qint64 elapsed);
    // The still pictures of the title column and the card, painted when first needed.
    void makeHeroCache(const Layout& l);
    void makeCardCache(const Layout& l);
    // What the next seconds show, painted right after the first frame while nothing moves yet.
    void prepare();
    void paintHeroTexts(QPainter& p, const Layout& l, double t) const;
    void paintCard(QPainter& p, const Layout& l) const;
    qint64 elapsedMs() const;

    std::function<void()> m_onEnter;
    bool m_entered = false;
    qint64 m_startMs;
    qint64 m_peers;
    qint64 m_li;
    WelcomeTimeline::Countdown m_countdown;
    ParticleField m_particles;
    std::unique_ptr<ClockTimer> m_enterTimer;
    std::unique_ptr<ClockTimer> m_frames;
    std::unique_ptr<ClockTimer> m_secondTimer;
    QPixmap m_background;
    QPixmap m_heroCache; // the finished title column, without the road and particles
    QPixmap m_cardCache; // the card as it stands this second
    bool m_preparing = false;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
