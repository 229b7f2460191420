/*
 * Paints a button, or a pill, for marking a section read, with three faces from
 * ReadMarkRules::Face. setFace sets the words, enabled state, cursor and a "face" property, then
 * restyle sets the font for that face; setSkin only repaints, since the skin gives only the Ready
 * face's ink. sizeHint and paintEvent share the padding, icon size, text width and a shadow room
 * that is the same in every face. Read is a filled green pill that cannot be clicked; Ready and
 * NotAtEnd are outlined and clickable.
 */
#include "screens/read_mark_button.h"

#include "screens/reader_look.h"
#include "ui/card_painter.h"
#include "ui/icons.h"
#include "widgets/reader_surface.h"

#include <QEvent>
#include <QPainter>

namespace lumavo {

namespace {

constexpr QRgb kReadGreen = 0xFF4F8A56;
// Horizontal and vertical padding inside the box and the gap between icon and text, in pixels;
// kRadius rounds the box into a pill.
constexpr int kPadX = 20, kPadY = 12, kGap = 8;
constexpr qreal kRadius = 28;

Shadow pillShadow() {
    // Green at alpha 0.28, 3 px down, blur 10; used both to paint the pill and to size the room
    // kept for it.
    return {ReaderLook::withAlpha(QColor(kReadGreen), 0.28), QPointF(0, 3), 10};
}

} // namespace

ReadMarkButton::ReadMarkButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Fixed size policy, so layouts give the button exactly its sizeHint.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    restyle();
}

void ReadMarkButton::setFace(ReadMarkRules::Face face, bool isLastSection) {
    // Unchanged face and flag return early only when words are already set; an empty text means
    // setFace has not yet run, so the first call always goes through.
    if (face == m_face && isLastSection == m_last && !text().isEmpty())
        return;
    m_face = face;
    m_last = isLastSection;
    // The pill is a state, not an action.
    setEnabled(face != ReadMarkRules::Face::Read);
    setCursor(face == ReadMarkRules::Face::Read ? Qt::ArrowCursor : Qt::PointingHandCursor);
    setText(ReadMarkRules::words(face, isLastSection));
    // The face is also exposed as an int dynamic property on the widget.
    setProperty("face", int(face));
    // The font size depends on the face, so size and look are redone.
    restyle();
}

void ReadMarkButton::setSkin(const ReaderSkin& skin) {
    m_skin = skin;
    // The skin changes only the paint colour, never the size, so a repaint is enough.
    update();
}

void ReadMarkButton::restyle() {
    const bool pill = m_face == ReadMarkRules::Face::Read;
    // Bold, 15 px for the Read pill and 14 px for the others; the size hint follows the font,
    // hence updateGeometry.
    ReaderSurface::setTextStyle(this, ReaderLook::style(pill ? 15 : 14, QFont::Bold));
    updateGeometry();
    update();
}

int ReadMarkButton::iconSize() const {
    return m_face == ReadMarkRules::Face::Read ? 20 : 18;
}

QMargins ReadMarkButton::shadowRoom() const {
    // The same room in every face, so the page does not jump when the pill replaces the button.
    return CardPainter::shadowMargins(pillShadow());
}

QSize ReadMarkButton::sizeHint() const {
    const QFontMetrics fm(font());
    // Example: Read face, icon 20, text 60 px wide: 20 + 20 + 8 + 60 + 20 = 128, plus the shadow
    // room on the left and right.
    const int w = kPadX + iconSize() + kGap + fm.horizontalAdvance(text()) + kPadX;
    const int h = kPadY + std::max(iconSize(), fm.height()) + kPadY;
    const QMargins m = shadowRoom();
    return {w + m.left() + m.right(), h + m.top() + m.bottom()};
}

void ReadMarkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The box is the widget less the same shadow room sizeHint added, so paint and size agree.
    const QRectF box = QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom()));
    QColor ink;
    QString icon;
    switch (m_face) {
    case ReadMarkRules::Face::Read:
        CardPainter::paint(p, box, QColor(kReadGreen), kRadius, pillShadow());
        ink = Qt::white;
        icon = QStringLiteral("check_circle");
        break;
    case ReadMarkRules::Face::Ready:
        ink = m_skin.accent;
        icon = QStringLiteral("radio_button_unchecked");
        // Pressed, the fill is the ink at alpha 0.10; otherwise only the gold 1.4 px border is
        // drawn.
        CardPainter::paint(p, box, isDown() ? ReaderLook::withAlpha(ink, 0.10) : QColor(Qt::transparent),
                           kRadius, {}, QColor(0xFFD4A574), 1.4);
        break;
    case ReadMarkRules::Face::NotAtEnd:
        ink = QColor(0xFF757575);
        icon = QStringLiteral("menu_book");
        CardPainter::paint(p, box, isDown() ? ReaderLook::withAlpha(ink, 0.10) : QColor(Qt::transparent),
                           kRadius, {}, QColor(0xFFBDBDBD), 1.2);
        break;
    }
    const int is = iconSize();
    const QFontMetrics fm(font());
    const qreal contentW = is + kGap + fm.horizontalAdvance(text());
    // Icon, gap and text are measured together and centred as one block in the box.
    const qreal x = box.center().x() - contentW / 2;
    const QRectF iconRect(x, box.center().y() - is / 2.0, is, is);
    p.drawPixmap(iconRect.topLeft(), Icons::pixmap(icon, is, ink, devicePixelRatioF()));
    p.setPen(ink);
    p.setFont(font());
    // The text starts after the icon and gap and is centred vertically in the box's full height.
    p.drawText(QRectF(x + is + kGap, box.top(), contentW - is - kGap + 1, box.height()),
               Qt::AlignVCenter | Qt::AlignLeft, text());
    // The dotted focus ring is drawn only on clickable faces, 3 px inside the box with its radius
    // cut by 3 so it follows the outline.
    if (hasFocus() && m_face != ReadMarkRules::Face::Read) {
        p.setPen(QPen(ReaderLook::withAlpha(ink, 0.5), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box.adjusted(3, 3, -3, -3), kRadius - 3, kRadius - 3);
    }
}

void ReadMarkButton::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange)
        update();
    if (e->type() == QEvent::FontChange)
        updateGeometry();
    QAbstractButton::changeEvent(e);
}

} // namespace lumavo
