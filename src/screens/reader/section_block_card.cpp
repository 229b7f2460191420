#include "screens/reader/section_block_card.h"

#include "screens/reader/block_slot.h"
#include "screens/reader/reader_look.h"
#include "ui/color_math.h"
#include "ui/focus_modality.h"
#include "ui/focus_ring.h"
#include "ui/header_texts.h"
#include "ui/icons.h"
#include "ui/text_look.h"
#include "ui/wrapping_label.h"
#include "widgets/reader_surface.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

namespace lumavo {

namespace {
constexpr int kLeadingBox = 36;
constexpr int kMinHeaderHeight = 56;
} // namespace

SectionBlockCard::SectionBlockCard(Face face, const ReaderSkin& skin, BodyFactory makeBody, QWidget* parent)
    : ReaderCard(parent), m_face(std::move(face)), m_skin(skin), m_makeBody(std::move(makeBody)),
      m_header(new QWidget(this)), m_icon(new QLabel(m_face.icon)), m_title(new WrappingLabel(m_face.title)),
      m_subtitle(new WrappingLabel(m_face.subtitle)), m_unfold(new QLabel), m_bodyHolder(new QWidget(this)),
      m_bodyLayout(new QVBoxLayout(m_bodyHolder)) {
    setObjectName(QStringLiteral("sectionBlockCard"));
    setRadius(14);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_header->setObjectName(QStringLiteral("sectionCardHeader"));
    m_header->setCursor(Qt::PointingHandCursor);
    // Tab reaches the header and rings the card; a click opens it without taking the focus.
    m_header->setFocusPolicy(Qt::TabFocus);
    m_header->setMinimumHeight(kMinHeaderHeight);
    m_header->installEventFilter(this);
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(16, 4, 16, 4);
    row->setSpacing(16);
    m_icon->setObjectName(QStringLiteral("sectionCardIcon"));
    m_icon->setTextFormat(Qt::PlainText);
    m_icon->setAlignment(Qt::AlignCenter);
    m_icon->setFixedSize(kLeadingBox, kLeadingBox);
    row->addWidget(m_icon, 0, Qt::AlignVCenter);
    QVBoxLayout* texts = makeHeaderTexts(m_title, m_subtitle);
    m_title->setObjectName(QStringLiteral("sectionCardTitle"));
    m_subtitle->setObjectName(QStringLiteral("sectionCardSubtitle"));
    row->addLayout(texts, 1);
    // Hidden when empty; never shown explicitly here: that would polish it before its palette is set, and
    // the style would put the old palette back when the card moves into the page.
    if (m_face.subtitle.isEmpty())
        m_subtitle->hide();
    m_unfold->setObjectName(QStringLiteral("sectionCardUnfold"));
    m_unfold->setFixedSize(20, 20);
    row->addWidget(m_unfold, 0, Qt::AlignVCenter);
    layout->addWidget(m_header);

    m_bodyHolder->setObjectName(QStringLiteral("sectionCardBody"));
    m_bodyLayout->setContentsMargins(16, 0, 16, 16);
    m_bodyLayout->setSpacing(0);
    m_bodyHolder->hide();
    layout->addWidget(m_bodyHolder);

    ReaderSurface::setTextStyle(m_icon, ReaderLook::style(18));
    ReaderSurface::setTextStyle(m_title, ReaderLook::style(14, QFont::Bold));
    ReaderSurface::setTextStyle(m_subtitle, ReaderLook::style(11.5));
    restyle();
}

void SectionBlockCard::setExpanded(bool expanded) {
    if (expanded == m_expanded)
        return;
    if (expanded && !m_body && m_makeBody) {
        m_body = m_makeBody(m_skin);
        if (m_body) {
            m_body->setParent(m_bodyHolder);
            m_bodyLayout->addWidget(m_body);
        }
    }
    m_expanded = expanded;
    m_bodyHolder->setVisible(expanded);
    if (expanded && m_body && !m_bodyMeasured) {
        // The texts inside took the page's text size only as they were first shown, while their layouts
        // still held the heights measured before: measure everything again, once.
        m_bodyMeasured = true;
        for (QWidget* w : m_body->findChildren<QWidget*>())
            w->updateGeometry();
        m_body->updateGeometry();
    }
    emit expandedChanged(expanded);
}

void SectionBlockCard::setSkin(const ReaderSkin& skin) {
    if (skin == m_skin)
        return;
    m_skin = skin;
    restyle();
    if (m_body)
        m_body->setSkin(skin);
}

void SectionBlockCard::restyle() {
    const QColor color = m_face.color.isValid() ? m_face.color : QColor(0xFFD4A574);
    const QColor accent = m_skin.onCard(color);
    setColor(m_skin.card);
    setBorder(m_skin.onCardBorder(color), 1);
    setShadow({color::withAlpha(color, 0.08), QPointF(0, 2), 8});

    m_icon->setStyleSheet(QStringLiteral("QLabel{background:%1;border-radius:10px;}")
                              .arg(color::withAlpha(accent, 0.12).name(QColor::HexArgb)));
    // A glyph that is no colour emoji (the notice's ⚠) is drawn in the label's text colour: the card's
    // accent, readable on the card, never the palette the label happened to be polished with.
    TextLook::setColor(m_icon, color::withContrast(accent, m_skin.card, 3.0));
    QPalette tp = m_title->palette();
    tp.setColor(QPalette::WindowText, accent);
    m_title->setPalette(tp);
    QPalette sp = m_subtitle->palette();
    sp.setColor(QPalette::WindowText, m_skin.muted);
    m_subtitle->setPalette(sp);
    m_unfold->setPixmap(
        Icons::pixmap(u"unfold_more", 20, color::withAlpha(accent, 0.5), devicePixelRatioF()));
}

bool SectionBlockCard::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_header) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* e = static_cast<QMouseEvent*>(event);
            if (e->button() == Qt::LeftButton && m_header->rect().contains(e->position().toPoint())) {
                toggle();
                return true;
            }
        } else if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
            update(); // the ring
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                toggle();
                return true;
            }
        }
    }
    return ReaderCard::eventFilter(watched, event);
}

void SectionBlockCard::paintEvent(QPaintEvent* e) {
    ReaderCard::paintEvent(e);
    // While read-aloud reads this card, its green frame marks it instead.
    const auto* slot = qobject_cast<const BlockSlot*>(parentWidget());
    if (!FocusModality::shows(m_header) || (slot && slot->isHighlighted()))
        return;
    QPainter p(this);
    const QMargins room = contentsMargins();
    FocusRing::paint(p, boxRect(), radius(),
                     std::min({room.left(), room.top(), room.right(), room.bottom()}));
}

} // namespace lumavo
