#include "screens/reader/read_mark_button.h"

#include "screens/reader/reader_look.h"
#include "ui/card_painter.h"
#include "ui/color_math.h"
#include "ui/focus_modality.h"
#include "ui/focus_ring.h"
#include "ui/icons.h"
#include "widgets/reader_surface.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>

namespace lumavo {

namespace {

constexpr QRgb kReadGreen = 0xFF4F8A56;
constexpr int kPadX = 20, kPadY = 12, kGap = 8;
constexpr qreal kRadius = 28;

Shadow pillShadow() {
    return {color::withAlpha(QColor(kReadGreen), 0.28), QPointF(0, 3), 10};
}

} // namespace

ReadMarkButton::ReadMarkButton(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Tab reaches it; a click does not move the focus here.
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    ReaderSurface::setTextStyle(this, ReaderLook::style(textPx(ReadMarkRules::Face::Ready), QFont::Bold));
    restyle();
}

void ReadMarkButton::setFace(ReadMarkRules::Face face, bool isLastSection) {
    if (face == m_face && isLastSection == m_last && !m_words.isEmpty())
        return;
    m_face = face;
    m_last = isLastSection;
    // The pill is a state, not an action. A disabled focus widget would hand the focus on to the next
    // field, and the page would scroll there: the page's scroll area takes it instead, which moves nothing.
    if (face == ReadMarkRules::Face::Read && hasFocus()) {
        QWidget* keeper = parentWidget();
        while (keeper && !qobject_cast<QAbstractScrollArea*>(keeper))
            keeper = keeper->parentWidget();
        if (keeper)
            keeper->setFocus(Qt::OtherFocusReason);
        else
            clearFocus();
    }
    setEnabled(face != ReadMarkRules::Face::Read);
    setCursor(face == ReadMarkRules::Face::Read ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // Not setText(): a button's text change lays the page out again.
    m_words = ReadMarkRules::words(face, isLastSection);
    setAccessibleName(m_words);
    setProperty("face", int(face));
    restyle();
}

void ReadMarkButton::setSkin(const ReaderSkin& skin) {
    m_skin = skin;
    update();
}

void ReadMarkButton::restyle() {
    refreshHint();
    update();
}

qreal ReadMarkButton::textPx(ReadMarkRules::Face face) {
    return face == ReadMarkRules::Face::Read ? 15 : 14;
}

int ReadMarkButton::iconSize(ReadMarkRules::Face face) {
    return face == ReadMarkRules::Face::Read ? 20 : 18;
}

int ReadMarkButton::iconSize() const {
    return iconSize(m_face);
}

QFont ReadMarkButton::fontOf(ReadMarkRules::Face face) const {
    // The widget keeps the buttons' font; the pill's is the same a little larger. Painting with it, rather
    // than setting it, keeps a change of face from laying the page out again.
    QFont f = font();
    if (f.pointSizeF() > 0)
        f.setPointSizeF(f.pointSizeF() * textPx(face) / textPx(ReadMarkRules::Face::Ready));
    return f;
}

QSize ReadMarkButton::boxSize(ReadMarkRules::Face face) const {
    const QFontMetrics fm(fontOf(face));
    const int w =
        kPadX + iconSize(face) + kGap + fm.horizontalAdvance(ReadMarkRules::words(face, m_last)) + kPadX;
    const int h = kPadY + std::max(iconSize(face), fm.height()) + kPadY;
    return {w, h};
}

void ReadMarkButton::refreshHint() {
    // As large as the largest face, so that turning from one face to another never lays the page out
    // again (on a long page that costs more than a frame).
    QSize box;
    for (ReadMarkRules::Face f :
         {ReadMarkRules::Face::Read, ReadMarkRules::Face::Ready, ReadMarkRules::Face::NotAtEnd})
        box = box.expandedTo(boxSize(f));
    const QMargins m = shadowRoom();
    const QSize hint(box.width() + m.left() + m.right(), box.height() + m.top() + m.bottom());
    if (hint != m_hint) {
        m_hint = hint;
        updateGeometry();
    }
}

QRectF ReadMarkButton::faceBox() const {
    const QSize s = boxSize(m_face);
    const QRectF room = QRectF(rect()).marginsRemoved(QMarginsF(shadowRoom()));
    return QRectF(room.center().x() - s.width() / 2.0, room.center().y() - s.height() / 2.0, s.width(),
                  s.height());
}

bool ReadMarkButton::hitButton(const QPoint& pos) const {
    return faceBox().contains(pos);
}

QMargins ReadMarkButton::shadowRoom() const {
    // The same room in every face, so the page does not jump when the pill replaces the button.
    return CardPainter::shadowMargins(pillShadow());
}

QSize ReadMarkButton::sizeHint() const {
    return m_hint;
}

void ReadMarkButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = faceBox();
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
        CardPainter::paint(p, box, isDown() ? color::withAlpha(ink, 0.10) : QColor(Qt::transparent), kRadius,
                           {}, QColor(0xFFD4A574), 1.4);
        break;
    case ReadMarkRules::Face::NotAtEnd:
        ink = QColor(0xFF757575);
        icon = QStringLiteral("menu_book");
        CardPainter::paint(p, box, isDown() ? color::withAlpha(ink, 0.10) : QColor(Qt::transparent), kRadius,
                           {}, QColor(0xFFBDBDBD), 1.2);
        break;
    }
    const int is = iconSize();
    const QFont f = fontOf(m_face);
    const QFontMetrics fm(f);
    const qreal contentW = is + kGap + fm.horizontalAdvance(m_words);
    const qreal x = box.center().x() - contentW / 2;
    const QRectF iconRect(x, box.center().y() - is / 2.0, is, is);
    p.drawPixmap(iconRect.topLeft(), Icons::pixmap(icon, is, ink, devicePixelRatioF()));
    p.setPen(ink);
    p.setFont(f);
    p.drawText(QRectF(x + is + kGap, box.top(), contentW - is - kGap + 1, box.height()),
               Qt::AlignVCenter | Qt::AlignLeft, m_words);
    if (FocusModality::shows(this) && m_face != ReadMarkRules::Face::Read)
        FocusRing::paint(p, box, kRadius, 0);
}

void ReadMarkButton::changeEvent(QEvent* e) {
    if (e->type() == QEvent::EnabledChange)
        update();
    if (e->type() == QEvent::FontChange)
        refreshHint();
    QAbstractButton::changeEvent(e);
}

} // namespace lumavo
