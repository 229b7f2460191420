/*
 * Shows a timed message bar as a direct child of a window. show hides the bar already visible
 * there and schedules its deletion, then builds, places, shows and raises a new one and starts a
 * single-shot timer that ends in dismiss. current finds the first direct child bar that is not
 * hidden, which is why dismissal and replacement hide the bar at once. While it lives, the bar
 * filters its window's events and re-places itself on every resize.
 */
#include "ui/snack_bar.h"

#include "ui/card_painter.h"
#include "ui/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace lumavo {

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 640;
} // namespace

SnackBar::SnackBar(QWidget* window, const QString& text, int ms, SnackBarOptions options)
    : QWidget(window), m_window(window), m_options(options), m_label(new QLabel(this)),
      m_timer(new QTimer(this)), m_ms(ms) {
    setObjectName(QStringLiteral("snackBar"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    m_label->setObjectName(QStringLiteral("snackBarText"));
    m_label->setTextFormat(Qt::PlainText);
    m_label->setWordWrap(true);
    m_label->setText(text);
    m_label->setFont(ThemeController::current().font(TextRole::BodyMedium));
    m_label->setStyleSheet(
        QStringLiteral("color:%1;background:transparent;").arg(options.textColor.name(QColor::HexArgb)));
    layout->addWidget(m_label);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &SnackBar::dismiss);
    window->installEventFilter(this);
}

SnackBar* SnackBar::show(QWidget* anyWidgetInWindow, const QString& text, int ms, SnackBarOptions options) {
    if (!anyWidgetInWindow)
        return nullptr;
    QWidget* window = anyWidgetInWindow->window();
    if (SnackBar* old = current(window)) {
        old->hide();
        old->deleteLater();
    }
    auto* bar = new SnackBar(window, text, ms, options);
    bar->place();
    // The class's static show hides QWidget::show, so the base call is named in full.
    bar->QWidget::show();
    bar->raise();
    // A negative duration becomes 0, so the timer fires at the next pass of the event loop.
    bar->m_timer->start(std::max(ms, 0));
    return bar;
}

SnackBar* SnackBar::current(QWidget* anyWidgetInWindow) {
    if (!anyWidgetInWindow)
        return nullptr;
    QWidget* window = anyWidgetInWindow->window();
    // A replaced or dismissed bar is hidden at once and deleted later.
    for (SnackBar* bar : window->findChildren<SnackBar*>(Qt::FindDirectChildrenOnly))
        if (!bar->isHidden())
            return bar;
    return nullptr;
}

QString SnackBar::text() const {
    return m_label->text();
}

void SnackBar::dismiss() {
    // Stopping the timer keeps a pending timeout from calling dismiss a second time.
    m_timer->stop();
    hide();
    deleteLater();
}

void SnackBar::place() {
    if (!m_window)
        return;
    const QRect area = m_window->rect();
    const int inset = m_options.floating ? kMargin : 0;
    // For example, in a 1000-pixel window a floating bar gets min(968, 640) = 640 wide at x 180,
    // while a bar that is not floating gets the full 1000 at x 0.
    const int w = std::min(area.width() - 2 * inset, m_options.floating ? kMaxWidth : area.width());
    // The label wraps, so the height follows from the chosen width whenever the layout supports
    // that.
    const int h = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(w) : sizeHint().height();
    const int x = (area.width() - w) / 2;
    setGeometry(x, area.height() - inset - h, w, h);
}

void SnackBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor bg = m_options.background.isValid() ? m_options.background : QColor(0xFF323232);
    const qreal radius = m_options.floating ? m_options.radius : 0;
    CardPainter::paint(p, rect(), bg, radius);
}

bool SnackBar::eventFilter(QObject* watched, QEvent* event) {
    // The event is passed on, so the window still handles its own resize.
    if (watched == m_window && event->type() == QEvent::Resize)
        place();
    return QWidget::eventFilter(watched, event);
}

} // namespace lumavo
