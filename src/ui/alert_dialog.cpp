/*
 * Shows a modal card over the window with a wrapped title, a text label or any widget inside a
 * scroll area, and a right-aligned row of action buttons. open() builds the dialog, picks the
 * default action through setActions(), opens it and places the focus. show() then awaits the
 * overlay's result, which is the pressed action's index, or -1 when the dialog is dismissed.
 * layoutContent() sizes and centres the panel by hand from its parts' heights, and runs again when
 * the title, the actions or the content's layout change. paintEvent() draws the card behind the
 * panel, so the panel and the scroll area paint no background of their own.
 */
#include "ui/alert_dialog.h"

#include "ui/card_painter.h"
#include "ui/theme_controller.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

namespace {
constexpr int kEnterMs = 150;
// Least space kept between the panel and each side of the window, unless that leaves less than 200
// pixels of width.
constexpr int kWindowMargin = 40;
// Left, top and right padding of the panel; it is also added on both sides of the content's width
// hint when the panel width is chosen.
constexpr int kPadding = 24;
} // namespace

AlertDialog::AlertDialog(QWidget* anyWidgetInWindow, const QString& title, QWidget* content,
                         AlertDialogOptions options)
    : Overlay(anyWidgetInWindow, kEnterMs), m_options(options), m_panel(new QWidget(this)),
      m_title(new QLabel(m_panel)), m_scroll(new QScrollArea(m_panel)), m_content(content),
      m_actionRow(new QWidget(m_panel)), m_actionLayout(new QHBoxLayout(m_actionRow)) {
    setObjectName(QStringLiteral("alertDialog"));
    setDismissible(options.dismissible);
    m_panel->setObjectName(QStringLiteral("alertDialogPanel"));
    const Theme& theme = ThemeController::current();

    auto* layout = new QVBoxLayout(m_panel);
    // The bottom margin (16) is smaller than the others; layoutContent() reads these margins back
    // from the layout instead of using the constants.
    layout->setContentsMargins(kPadding, kPadding, kPadding, 16);
    layout->setSpacing(16);

    m_title->setObjectName(QStringLiteral("alertDialogTitle"));
    // Plain text, so a title is never read as HTML.
    m_title->setTextFormat(Qt::PlainText);
    m_title->setWordWrap(true);
    m_title->setFont(theme.font(TextRole::TitleLarge));
    m_title->setText(title);
    // An empty title takes no space, because layoutContent() counts only the parts that are not
    // hidden.
    m_title->setVisible(!title.isEmpty());
    layout->addWidget(m_title);

    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setFocusPolicy(Qt::NoFocus); // focus goes to the content and the actions
    // Resizable, so the content follows the viewport's width and scrolls only vertically, since
    // the horizontal bar is off.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Transparent, so the card painted by paintEvent() shows through.
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;}"));
    m_scroll->viewport()->setAutoFillBackground(false);
    if (content) {
        m_scroll->setWidget(content);
        content->setAutoFillBackground(false); // setWidget() turned it on
        // Lets eventFilter() lay the dialog out again when the content's size hint changes.
        content->installEventFilter(this);
    } else {
        m_scroll->hide();
    }
    // Stretch 1 makes the scroll area the part that gives up height when the panel is shorter than
    // its parts.
    layout->addWidget(m_scroll, 1);

    // The actions keep their height when the window is too low: the content scrolls instead.
    m_actionRow->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_actionLayout->setContentsMargins(0, 0, 0, 0);
    m_actionLayout->setSpacing(8);
    layout->addWidget(m_actionRow);
}

QCoro::Task<int> AlertDialog::show(QWidget* anyWidgetInWindow, QString title, QString text,
                                   QList<AlertAction> actions, AlertDialogOptions options) {
    // An empty text gives no content, so the dialog holds only the title and the actions.
    AlertDialog* d =
        open(anyWidgetInWindow, title, text.isEmpty() ? nullptr : textLabel(text), actions, options);
    co_return co_await d->result();
}

QCoro::Task<int> AlertDialog::show(QWidget* anyWidgetInWindow, QString title, QWidget* content,
                                   QList<AlertAction> actions, AlertDialogOptions options) {
    AlertDialog* d = open(anyWidgetInWindow, title, content, actions, options);
    co_return co_await d->result();
}

AlertDialog* AlertDialog::open(QWidget* anyWidgetInWindow, const QString& title, QWidget* content,
                               const QList<AlertAction>& actions, AlertDialogOptions options) {
    // The constructor adds no actions, so setActions() must run before the focus is chosen below,
    // because defaultButton() depends on it.
    auto* d = new AlertDialog(anyWidgetInWindow, title, content, options);
    d->setActions(actions);
    d->Overlay::open();
    // Enter answers at once; a field of the content keeps the focus it took.
    QWidget* focus = QApplication::focusWidget();
    // Either there is a default action and the focus is outside the content, or there is none
    // (every action is destructive, or the list is empty) and the focus sits on one of the
    // actions, so it is moved to the dialog itself.
    if (QPushButton* b = d->defaultButton(); b && !(d->m_content && d->m_content->isAncestorOf(focus)))
        b->setFocus(Qt::OtherFocusReason);
    else if (!b && d->m_buttons.contains(qobject_cast<QPushButton*>(focus)))
        d->setFocus(Qt::OtherFocusReason); // every action destroys: Enter presses none of them
    return d;
}

QLabel* AlertDialog::textLabel(const QString& text) {
    // Created without a parent; setWidget() in the constructor reparents it into the scroll area.
    auto* l = new QLabel;
    l->setObjectName(QStringLiteral("alertDialogText"));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setText(text);
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    const Theme& theme = ThemeController::current();
    l->setFont(theme.font(TextRole::BodyMedium));
    QPalette p = l->palette();
    QColor c = theme.colorScheme.onSurface;
    // Body text in the on-surface colour at 80% opacity.
    c.setAlphaF(0.8f);
    p.setColor(QPalette::WindowText, c);
    l->setPalette(p);
    return l;
}

bool AlertDialog::close(QWidget* contentOrChild, int result) {
    // Walks up from the given widget, so the content itself and any of its children both work.
    AlertDialog* d = of(contentOrChild);
    // The widget sits in no AlertDialog.
    if (!d)
        return false;
    d->Overlay::close(result);
    return true;
}

AlertDialog* AlertDialog::of(QWidget* w) {
    // The walk starts at w itself, so of(dialog) returns the dialog, and a null w returns null.
    for (QWidget* p = w; p; p = p->parentWidget())
        if (auto* d = qobject_cast<AlertDialog*>(p))
            return d;
    return nullptr;
}

void AlertDialog::setTitle(const QString& title) {
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    // A new title can wrap to a different number of lines, so the panel height is worked out
    // again.
    layoutContent();
}

QString AlertDialog::title() const {
    return m_title->text();
}

void AlertDialog::setActions(const QList<AlertAction>& actions) {
    // The old buttons are deleted before new ones are made, so any pointer obtained from
    // actionButton() is invalid after this call.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    // The value stays -1 when every action is destructive or the list is empty, and
    // defaultButton() then returns null.
    m_default = -1;
    bool raised = false;
    for (int i = 0; i < actions.size(); ++i) {
        const AlertAction& a = actions[i];
        if (a.destructive || a.role == ButtonRole::Destructive)
            continue;
        // Until a raised action is seen, every kept action becomes the default, so the last one
        // wins; after that, only later raised actions replace it. For example, {Text A, Raised B,
        // Text C} gives 1, and {Text, destructive Raised} gives 0.
        if (a.role == ButtonRole::Raised || !raised)
            m_default = i;
        raised = raised || a.role == ButtonRole::Raised;
    }
    // On the first call the layout is empty and takeAt() returns null, which delete ignores.
    delete m_actionLayout->takeAt(0); // the leading stretch, if any
    // The stretch placed before the buttons pushes them to the right end.
    m_actionLayout->addStretch(1);
    for (int i = 0; i < actions.size(); ++i) {
        const AlertAction& a = actions[i];
        // Destructive actions still get a button; they are only left out when the default is
        // chosen.
        QPushButton* b = makeButton(a.text, a.role, m_actionRow);
        b->setObjectName(QStringLiteral("alertAction%1").arg(i));
        m_actionLayout->addWidget(b);
        m_buttons << b;
        // i and closes are captured by value, so each button reports its own index.
        connect(b, &QPushButton::clicked, this, [this, i, closes = a.closes] {
            emit actionTriggered(i);
            if (closes)
                Overlay::close(i);
        });
    }
    // With no actions the row is hidden, and layoutContent() leaves it out of the height.
    m_actionRow->setVisible(!actions.isEmpty());
    layoutContent();
}

QPushButton* AlertDialog::actionButton(int index) const {
    // Any index out of range, including -1, gives null.
    return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
}

QPushButton* AlertDialog::defaultButton() const {
    return actionButton(m_default);
}

void AlertDialog::keyPressEvent(QKeyEvent* e) {
    // Once the dialog is closed, Enter no longer presses actions and the key goes on to Overlay.
    if ((e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) && !isClosed()) {
        // The focused action, else the default one; a button here is no dialog's own, so Qt presses none.
        auto* focused = qobject_cast<QPushButton*>(QApplication::focusWidget());
        QPushButton* b = focused && m_buttons.contains(focused) ? focused : defaultButton();
        // A disabled or hidden button is not pressed, and the key then goes on to Overlay.
        if (b && b->isEnabled() && b->isVisible()) {
            e->accept();
            b->click();
            return;
        }
    }
    Overlay::keyPressEvent(e);
}

void AlertDialog::layoutContent() {
    // Width is at most maxWidth and at most the window less 40 on each side, but never under 200.
    // A window 400 wide gives maxW = min(560, 320) = 320 and minW = 280; a window 250 wide gives
    // maxW = 200 and minW = 200.
    const int maxW = std::max(200, std::min(m_options.maxWidth, width() - 2 * kWindowMargin));
    const int minW = std::min(280, maxW);
    int w = std::clamp(m_panel->sizeHint().width(), minW, maxW);
    // The content's own width hint plus padding can make the panel wider than its layout's hint,
    // within the same bounds.
    if (m_content)
        w = std::clamp(std::max(w, m_content->sizeHint().width() + 2 * kPadding), minW, maxW);
    // The panel may be as tall as the window less 24 above and below, but this limit never drops
    // under 120, even in a very low window.
    const int maxH = std::max(120, height() - 2 * 24);
    // Summed by hand: the scroll area's own hint knows nothing of its content's height.
    const QMargins m = m_panel->layout()->contentsMargins();
    const int spacing = m_panel->layout()->spacing();
    const int inner = w - m.left() - m.right();
    // The margins are read from the layout: 24 on top and 16 below, as set in the constructor.
    int h = m.top() + m.bottom();
    int parts = 0;
    auto add = [&](int partHeight) {
        h += partHeight;
        ++parts;
    };
    // isHidden() is used rather than isVisible() so that the sum is right before the dialog is
    // shown.
    if (!m_title->isHidden())
        add(m_title->heightForWidth(inner));
    if (m_content)
        add(m_content->hasHeightForWidth() ? m_content->heightForWidth(inner)
                                           : m_content->sizeHint().height());
    if (!m_actionRow->isHidden())
        add(m_actionRow->sizeHint().height());
    // One spacing goes between each pair of parts. A title of 30, content of 100 and actions of 40
    // give 40 + 170 + 2 × 16 = 242.
    h += spacing * std::max(0, parts - 1);
    // When the parts are taller than maxH, the panel stops there and the scroll area scrolls.
    h = std::clamp(h, 0, maxH);
    // Centred within the dialog's own rect.
    m_panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    // The sum above can fall short of what the laid-out content takes (a wrapped line more at the width
    // the scroll area really gives it): the panel grows by what is missing, so the content scrolls only
    // when the window is too low for it.
    // The title and the actions likewise: a row cut short would cut the focused action's lower edge.
    if (h < maxH) {
        // Lays the children out now, so the viewport, title and row sizes read below are the real
        // ones.
        m_panel->layout()->activate();
        int missing = 0;
        if (m_content) {
            // The viewport can be narrower than inner, for example when a vertical scroll bar
            // takes room, and the content can then wrap into more lines.
            const int across = m_scroll->viewport()->width();
            const int needed = m_content->hasHeightForWidth() ? m_content->heightForWidth(across)
                                                              : m_content->sizeHint().height();
            missing += std::max(0, needed - m_scroll->viewport()->height());
        }
        if (!m_title->isHidden())
            missing += std::max(0, m_title->heightForWidth(m_title->width()) - m_title->height());
        if (!m_actionRow->isHidden())
            missing += std::max(0, m_actionRow->sizeHint().height() - m_actionRow->height());
        if (missing > 0) {
            // Still capped at maxH.
            h = std::min(maxH, h + missing);
            m_panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
        }
    }
    // Repaints the card, which paintEvent() draws at the panel's new geometry.
    update();
}

QRect AlertDialog::panelRect() const {
    return m_panel->geometry();
}

void AlertDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The scrim is drawn first, then the card over it, beneath the panel's transparent children.
    paintScrim(p);
    const Theme& theme = ThemeController::current();
    CardPainter::paint(p, m_panel->geometry(), theme.colorScheme.surface, m_options.radius,
                       CardPainter::shadowForElevation(6, theme.isDark()));
}

bool AlertDialog::eventFilter(QObject* watched, QEvent* event) {
    // Only while the dialog is visible; a request that arrives before that is ignored.
    if (watched == m_content && event->type() == QEvent::LayoutRequest && isVisible())
        layoutContent();
    // Passed on, so that Overlay's own filtering still sees the event.
    return Overlay::eventFilter(watched, event);
}

} // namespace lumavo
