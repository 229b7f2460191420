/*
 * Lays out and paints the collapsing header of a reading page. setScrollOffset shrinks the widget
 * from its expanded height toward the toolbar height. updateHeights works out that expanded height
 * from the title and subtitle heights at the current width. placeTexts then places the back arrow,
 * the action buttons and the labels for the current collapse fraction. Resizes, showing, font
 * changes and reader-setting changes on the header or on its labels all rerun these two steps.
 * paintEvent fades the gradient out with collapse() and, for a section, draws the progress line
 * along the bottom edge.
 */
#include "screens/reader/section_header_bar.h"

#include "screens/reader/reader_look.h"
#include "ui/color_math.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "widgets/reader_surface.h"

#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QToolButton>
#include <algorithm>

namespace lumavo {

namespace {

// Each icon button is a 48 px square; the back arrow sits at x 4, so the title starts at 56, just
// clear of it (4 + 48 = 52).
constexpr int kButton = 48;
constexpr int kTitleLeft = 56;
constexpr int kPad = 16;

struct Colors {
    QColor background, top, bottom;
};

// The background equals the gradient's top colour, so the plain colour left once the gradient has
// faded matches where it began.
Colors colorsOf(SectionHeaderBar::Style style) {
    if (style == SectionHeaderBar::Style::Stopover)
        return {QColor(0xFF8B7355), QColor(0xFF8B7355), QColor(0xFF6B5344)};
    return {QColor(0xFFD4A574), QColor(0xFFD4A574), QColor(0xFFB8956A)};
}

// Title labels get full white, subtitles 0.7 alpha.
void whiteText(QWidget* w, qreal alpha) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color::withAlpha(Qt::white, alpha));
    w->setPalette(p);
}

} // namespace

SectionHeaderBar::SectionHeaderBar(Style style, const QString& title, const QString& subtitle,
                                   QWidget* parent)
    : QWidget(parent), m_style(style), m_title(new ElidedLabel(title, 2, this)),
      m_subtitle(new ElidedLabel(subtitle, 1, this)) {
    setObjectName(QStringLiteral("sectionHeaderBar"));
    m_back = makeButton(QStringLiteral("arrow_back"), QStringLiteral("返回"));
    m_back->setObjectName(QStringLiteral("readerBack"));
    connect(m_back, &QToolButton::clicked, this, &SectionHeaderBar::backClicked);
    m_title->setObjectName(QStringLiteral("readerTitle"));
    m_subtitle->setObjectName(QStringLiteral("readerSubtitle"));
    // Styled through ReaderSurface so the labels follow the reader's text size and font.
    ReaderSurface::setTextStyle(m_title, ReaderLook::style(18, QFont::Bold));
    ReaderSurface::setTextStyle(m_subtitle, ReaderLook::style(12));
    whiteText(m_title, 1);
    whiteText(m_subtitle, 0.7);
    // The reader's text size reaches the labels themselves: the tall area follows their height.
    m_title->installEventFilter(this);
    m_subtitle->installEventFilter(this);
    // A stopover's header shows its title alone. (Hidden, never shown here: showing polishes it early.)
    if (style != Style::Section || subtitle.isEmpty())
        m_subtitle->hide();
    // A starting size before any layout; updateHeights may then raise the height to fit the title.
    resize(400, m_style == Style::Section ? 140 : 120);
    updateHeights();
}

void SectionHeaderBar::updateHeights() {
    const int base = m_style == Style::Section ? 140 : 120;
    // The title's width, never negative on a narrow header: at 400 px wide it is 400 - 56 - 16 =
    // 328.
    const int w = std::max(0, width() - kTitleLeft - kPad);
    // Measured with no line limit, the same limit placeTexts uses while expanded, so the tall area
    // fits the whole wrapped title.
    int block = m_title->heightForLines(w, 0);
    if (m_style == Style::Section && !m_subtitle->text().isEmpty())
        block += 4 + m_subtitle->heightForWidth(w);
    // The whole title under the toolbar's row, above the bottom padding (and the progress line).
    const int needed = kToolbarHeight + block + kPad + (m_style == Style::Section ? kProgressLine : 0);
    // Example for a section: a 50 px title gives 56 + 50 + 16 + 3 = 125, so the height stays at
    // the base of 140; a 100 px title gives 175.
    const int expanded = std::max(base, needed);
    // Only a changed height resizes the room and calls updateGeometry, so the page's layout
    // rereads sizeHint.
    if (expanded != m_expanded) {
        m_expanded = expanded;
        if (m_room)
            m_room->setFixedHeight(expanded);
        updateGeometry();
    }
    // Expanded height minus the scroll offset, never below the toolbar. For a section expanded to
    // 140, offset 30 gives 110 and offset 200 gives 59.
    const int h = std::max(collapsedHeight(), m_expanded - m_offset);
    if (h != height())
        resize(width(), h);
}

// Made once, on first request, without a parent; the page puts it in its column. updateHeights
// keeps its height equal to the expanded height from then on.
QWidget* SectionHeaderBar::headerRoom() {
    if (!m_room) {
        m_room = new QWidget;
        m_room->setObjectName(QStringLiteral("readerHeaderRoom"));
        m_room->setFixedHeight(m_expanded);
    }
    return m_room;
}

int SectionHeaderBar::collapsedHeight() const {
    return kToolbarHeight + (m_style == Style::Section ? kProgressLine : 0);
}

qreal SectionHeaderBar::collapse() const {
    // Example: range 140 - 59 = 81, so offset 40 gives about 0.49. A range of zero or less counts
    // as fully collapsed.
    const int range = expandedHeight() - collapsedHeight();
    return range > 0 ? std::clamp(qreal(m_offset) / range, 0.0, 1.0) : 1.0;
}

QSize SectionHeaderBar::sizeHint() const {
    return {400, std::max(collapsedHeight(), m_expanded - m_offset)};
}

void SectionHeaderBar::setScrollOffset(int px) {
    // Overscroll below zero counts as 0, and an unchanged offset does nothing. A height change
    // relays the texts through resizeEvent; otherwise they are placed here.
    px = std::max(0, px);
    if (px == m_offset)
        return;
    m_offset = px;
    const int h = std::max(collapsedHeight(), m_expanded - px);
    if (h != height())
        resize(width(), h);
    else
        placeTexts();
}

void SectionHeaderBar::setProgress(double progress) {
    // Only the progress strip is repainted, and only for a section, the one style that draws it.
    progress = std::clamp(progress, 0.0, 1.0);
    if (progress == m_progress)
        return;
    m_progress = progress;
    if (m_style == Style::Section)
        update(0, height() - kProgressLine, width(), kProgressLine);
}

QToolButton* SectionHeaderBar::makeButton(const QString& iconName, const QString& toolTip) {
    auto* b = new QToolButton(this);
    b->setAutoRaise(true);
    b->setIconSize(QSize(24, 24));
    b->setFixedSize(kButton, kButton);
    b->setToolTip(toolTip);
    b->setCursor(Qt::PointingHandCursor);
    b->setIcon(Icons::icon(iconName, Qt::white));
    b->setStyleSheet(QStringLiteral("QToolButton{border:none;border-radius:24px;background:transparent;}"
                                    "QToolButton:hover{background:rgba(255,255,255,40);}"
                                    "QToolButton:pressed{background:rgba(255,255,255,70);}"
                                    "QToolButton:focus{border:2px solid white;}"));
    return b;
}

QToolButton* SectionHeaderBar::addAction(const QString& iconName, const QString& toolTip,
                                         const QString& objectName) {
    QToolButton* b = makeButton(iconName, toolTip);
    b->setObjectName(objectName);
    m_actions.append(b);
    placeTexts();
    // A button added after the header is shown would stay hidden, so it is shown here once placed.
    if (isVisible())
        b->show();
    return b;
}

void SectionHeaderBar::placeTexts() {
    // Laid out once shown (showing the subtitle before that would polish it early).
    if (!isVisible())
        return;
    // Centres the 48 px buttons in the 56 px toolbar row: top = 4.
    const int top = (kToolbarHeight - kButton) / 2;
    m_back->move(4, top);
    // Buttons are placed from the right edge leftward in reverse, so the first one added sits
    // leftmost. x ends at the left edge of the leftmost action.
    int x = width() - 4;
    for (auto it = m_actions.crbegin(); it != m_actions.crend(); ++it) {
        x -= kButton;
        (*it)->move(x, top);
    }
    const qreal t = collapse();
    const int bottomEdge = height() - (m_style == Style::Section ? kProgressLine : 0);
    // Expanded: the whole width, at the bottom of the tall area. Collapsed: one line between the back
    // arrow and the actions, in the middle of the toolbar.
    const bool collapsed = t >= 0.5;
    // Collapsed, one line between the arrow and the actions; expanded, the whole title.
    m_title->setMaxLines(collapsed ? 1 : 0);
    m_subtitle->setVisible(!collapsed && m_style == Style::Section && !m_subtitle->text().isEmpty());
    // Collapsed, the title stops 8 px short of the actions. Example: 400 wide with two actions
    // gives x = 300, right = 108 and width 236.
    const int right = collapsed ? width() - x + 8 : kPad;
    const int w = std::max(0, width() - kTitleLeft - right);
    const int titleH = m_title->heightForWidth(w);
    int blockH = titleH;
    if (m_subtitle->isVisibleTo(this))
        blockH += 4 + m_subtitle->heightForWidth(w);
    // expandedTop keeps the text block kPad above the bottom edge, or above the progress line.
    // collapsedTop centres the title in the toolbar row. Taking the larger of the two stops the
    // title jumping upward while the header is still shrinking. Example: at height 80 with a 25 px
    // title, 36 beats 15.5.
    const qreal expandedTop = bottomEdge - kPad - blockH;
    const qreal collapsedTop = (kToolbarHeight - titleH) / 2.0;
    const int y = qRound(collapsed ? std::max(collapsedTop, expandedTop) : expandedTop);
    m_title->setGeometry(kTitleLeft, y, w, titleH);
    if (m_subtitle->isVisibleTo(this))
        m_subtitle->setGeometry(kTitleLeft, y + titleH + 4, w, m_subtitle->heightForWidth(w));
}

void SectionHeaderBar::resizeEvent(QResizeEvent* e) {
    // The heights go first because the width changes the wrapping; the placement then uses them.
    updateHeights();
    placeTexts();
    QWidget::resizeEvent(e);
}

bool SectionHeaderBar::event(QEvent* e) {
    // The reader's text size changes the title's height.
    const bool handled = QWidget::event(e);
    if (e->type() == ReaderSurface::settingsChangedEvent() || e->type() == QEvent::FontChange ||
        e->type() == QEvent::Show) {
        updateHeights();
        placeTexts();
    }
    return handled;
}

bool SectionHeaderBar::eventFilter(QObject* watched, QEvent* e) {
    // A change of the reader's text size reaches the labels directly, not the header. The filter
    // reacts to it without consuming the event.
    if ((watched == m_title || watched == m_subtitle) && e->type() == QEvent::FontChange) {
        updateHeights();
        placeTexts();
    }
    return QWidget::eventFilter(watched, e);
}

void SectionHeaderBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const Colors c = colorsOf(m_style);
    const QRect r = rect();
    p.fillRect(r, c.background);
    // The tall area's gradient fades out as the header collapses to its plain toolbar colour.
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, c.top);
    g.setColorAt(1, c.bottom);
    // Fully collapsed (collapse 1), the gradient is invisible and only the flat background shows.
    p.setOpacity(1.0 - collapse());
    p.fillRect(r, g);
    p.setOpacity(1.0);
    if (m_style == Style::Section) {
        const QRectF line(0, height() - kProgressLine, width(), kProgressLine);
        // The track is white at 24%, and the filled part is in proportion to progress: 0.5 across
        // 400 px fills 200.
        p.fillRect(line, color::withAlpha(Qt::white, 0.24));
        p.fillRect(QRectF(line.left(), line.top(), line.width() * m_progress, line.height()), Qt::white);
    }
}

} // namespace lumavo
