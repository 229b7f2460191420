/*
 * Shows a content widget in a panel anchored to the bottom of the window, centred and at most
 * maxWidth wide, with an optional grab handle drawn above the content. The panel height follows
 * the content's height at the panel width, capped at a fraction of the window height.
 * layoutContent() moves the panel down by the part not yet shown, according to shownFraction().
 * With scrollable set, the content sits in a transparent scroll area; otherwise it is placed in
 * the panel directly. The free helpers paint the card with rounded top corners and the handle, and
 * build a matching scroll area and scroll-bar style.
 */
#include "ui/bottom_sheet.h"

#include "ui/theme_controller.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

namespace {
constexpr int kEnterMs = 250;
constexpr int kHandleSpace = 22; // the grab handle and the gap around it
} // namespace

BottomSheet::BottomSheet(QWidget* anyWidgetInWindow, QWidget* content, BottomSheetOptions options)
    : Overlay(anyWidgetInWindow, kEnterMs), m_options(options), m_panel(new QWidget(this)),
      m_content(content) {
    setObjectName(QStringLiteral("bottomSheet"));
    setDismissible(options.dismissible);
    m_panel->setObjectName(QStringLiteral("bottomSheetPanel"));
    auto* layout = new QVBoxLayout(m_panel);
    // The top margin reserves room for the handle, which paintEvent() draws 9 pixels below the
    // panel's top.
    layout->setContentsMargins(0, options.dragHandle ? kHandleSpace : 0, 0, 0);
    layout->setSpacing(0);
    // content must not be null, because both branches use it.
    if (options.scrollable) {
        m_scroll = new QScrollArea(m_panel);
        m_scroll->setFrameShape(QFrame::NoFrame);
        m_scroll->setFocusPolicy(Qt::NoFocus); // focus goes to the content
        m_scroll->setWidgetResizable(true);
        m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_scroll->viewport()->setAutoFillBackground(false);
        m_scroll->setAutoFillBackground(false);
        m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
        // setWidget() turns on the content's background fill; it is turned off again so the card
        // shows through.
        m_scroll->setWidget(content);
        content->setAutoFillBackground(false);
        layout->addWidget(m_scroll);
    } else {
        // Without a scroll area, the content becomes a direct child of the panel.
        content->setParent(m_panel);
        layout->addWidget(content);
    }
    // The sheet follows the content's size as it changes.
    content->installEventFilter(this);
}

QCoro::Task<int> BottomSheet::show(QWidget* anyWidgetInWindow, QWidget* content, BottomSheetOptions options) {
    BottomSheet* sheet = open(anyWidgetInWindow, content, options);
    co_return co_await sheet->result();
}

BottomSheet* BottomSheet::open(QWidget* anyWidgetInWindow, QWidget* content, BottomSheetOptions options) {
    auto* sheet = new BottomSheet(anyWidgetInWindow, content, options);
    sheet->Overlay::open();
    return sheet;
}

bool BottomSheet::close(QWidget* contentOrChild, int result) {
    // The widget sits in no BottomSheet.
    BottomSheet* sheet = of(contentOrChild);
    if (!sheet)
        return false;
    sheet->Overlay::close(result);
    return true;
}

BottomSheet* BottomSheet::of(QWidget* w) {
    // The walk starts at w itself, and the first BottomSheet up the parent chain is returned.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* s = qobject_cast<BottomSheet*>(p))
            return s;
    return nullptr;
}

int BottomSheet::contentHeightFor(int width) const {
    // Uses heightForWidth() for wrapping content, else the size hint, and never goes below the
    // minimum size hint.
    const int h =
        m_content->hasHeightForWidth() ? m_content->heightForWidth(width) : m_content->sizeHint().height();
    // For example, content 300 tall with a drag handle gives 322.
    return std::max(h, m_content->minimumSizeHint().height()) + (m_options.dragHandle ? kHandleSpace : 0);
}

void BottomSheet::layoutContent() {
    const int width = std::min(this->width(), m_options.maxWidth);
    // The fraction is clamped to the range 0.1 to 1.0; a window 800 high at 0.9 allows a panel up
    // to 720 high.
    const int maxHeight = int(height() * std::clamp(m_options.maxHeightFraction, 0.1, 1.0));
    const int h = std::min(contentHeightFor(width), maxHeight);
    const int x = (this->width() - width) / 2;
    // A shownFraction() of 0 puts the panel just below the bottom edge, and 1 sets it flush with
    // that edge. A panel of height 300 at 0.5 gives y = height − 150.
    const int y = height() - int(h * shownFraction());
    m_panel->setGeometry(x, y, width, h);
}

QRect BottomSheet::panelRect() const {
    return m_panel->geometry();
}

void BottomSheet::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    paintScrim(p);
    const QColor bg =
        m_options.background.isValid() ? m_options.background : ThemeController::current().card.color;
    const QRectF r = m_panel->geometry();
    paintSheetCard(p, r, m_options.topRadius, bg);
    if (m_options.dragHandle) {
        QColor handle = ThemeController::current().colorScheme.onSurface;
        handle.setAlphaF(0.3f);
        // The handle is drawn 9 below the panel's top, inside the 22 pixels reserved by the layout
        // margin.
        paintSheetHandle(p, r, 9, handle);
    }
}

bool BottomSheet::eventFilter(QObject* watched, QEvent* event) {
    // Only laid out again while the sheet is shown.
    if (watched == m_content && event->type() == QEvent::LayoutRequest && isVisible())
        layoutContent();
    return Overlay::eventFilter(watched, event);
}

// Set up like the sheet's own scroll area, but without its focus policy and style sheet.
QScrollArea* makeSheetScrollArea(const QString& objectName, QWidget* parent) {
    auto* scroll = new QScrollArea(parent);
    scroll->setObjectName(objectName);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setAutoFillBackground(false);
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

QString sheetScrollBarStyle(const QColor& handle, QStringView margin, int minHandle) {
    // The margin fills %1 and the handle colour (as #AARRGGBB) fills %2 in one call, then the
    // handle's minimum height fills %3. The arrow buttons collapse to height 0.
    return QStringLiteral("QScrollBar:vertical{background:transparent;width:8px;margin:%1;}"
                          "QScrollBar::handle:vertical{background:%2;border-radius:3px;min-height:%3px;}"
                          "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"
                          "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
        .arg(margin, handle.name(QColor::HexArgb))
        .arg(minHandle);
}

void paintSheetCard(QPainter& p, const QRectF& r, qreal radius, const QColor& fill) {
    // A fully transparent fill paints nothing.
    if (fill.alpha() == 0)
        return;
    // The radius is capped at half the height, so both arcs fit a low panel.
    radius = std::min(radius, r.height() / 2);
    QPainterPath path;
    // The bottom corners are square, and the path reaches one unit past the rect's bottom and
    // right edges.
    path.moveTo(r.left(), r.bottom() + 1);
    path.lineTo(r.left(), r.top() + radius);
    // A quarter arc for the top-left corner from 180° to 90°, then one for the top-right corner
    // from 90° to 0°.
    path.arcTo(QRectF(r.left(), r.top(), radius * 2, radius * 2), 180, -90);
    path.lineTo(r.right() + 1 - radius, r.top());
    path.arcTo(QRectF(r.right() + 1 - radius * 2, r.top(), radius * 2, radius * 2), 90, -90);
    path.lineTo(r.right() + 1, r.bottom() + 1);
    path.closeSubpath();
    p.fillPath(path, fill);
}

void paintSheetHandle(QPainter& p, const QRectF& r, qreal top, const QColor& color) {
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // A 40 × 4 pill centred horizontally, top units below r's top edge.
    p.drawRoundedRect(QRectF(r.center().x() - 20, r.top() + top, 40, 4), 2, 2);
}

} // namespace lumavo
