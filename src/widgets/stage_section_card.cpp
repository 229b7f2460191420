/*
 * Builds a clickable grid card for one section, with a pill-shaped chip, an elided title, an
 * optional subtitle and location, and a corner badge that shows whether the section is read. The
 * constructor lays out the widgets and ends with applyColors, which is the single place that
 * derives every colour from the read flag, the grid index and the skin. setRead and setSkin store
 * their input and call applyColors again. placeBadge keeps the badge pinned to the box's top-right
 * corner after each recolour and resize.
 */
#include "widgets/stage_section_card.h"

#include "core/stage_palette.h"
#include "ui/color_math.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/text_look.h"
#include "widgets/reader_surface.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace lumavo {

namespace {

constexpr QRgb kReadGreen = 0xFF3C6B45;
constexpr QRgb kReadBorder = 0xFF7BA96B;

} // namespace

// The 26 x 26 circle in the top-right corner.
class StageSectionCard::CornerBadge : public QWidget {
public:
    // The badge is a child of the card but not in its layout, so placeBadge must position it.
    explicit CornerBadge(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sectionBadge"));
        setFixedSize(26, 26);
        // Clicks pass through the badge to the card, so a tap on the corner still counts as a tap
        // on the card.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void set(bool read, const QColor& color) {
        m_read = read;
        m_color = color;
        update();
    }
    bool read() const { return m_read; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(color::withAlpha(m_color, 0.16));
        p.drawEllipse(rect());
        // The check glyph is drawn two points smaller than the key glyph.
        const int size = m_read ? 15 : 17;
        p.setFont(Icons::font(size));
        p.setPen(m_color);
        p.drawText(rect(), Qt::AlignCenter, Icons::glyph(m_read ? u"check" : u"key"));
    }

private:
    bool m_read = false;
    QColor m_color;
};

// applyColors is called last because it uses the chip, the labels and the badge, which must all
// exist by then.
StageSectionCard::StageSectionCard(const QString& cardId, const QString& title, const QString& subtitle,
                                   const QString& location, int gridIndex, QWidget* parent)
    : GradientCard(parent), m_id(cardId), m_title(title), m_index(gridIndex) {
    // The object name carries the grid index, so each card in a grid can be found by its own name.
    setObjectName(QStringLiteral("sectionCard_%1").arg(gridIndex));
    setRadius(14);
    setClickable(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->setSpacing(5);
    // Equal stretches above and below the content centre it vertically in the card.
    layout->addStretch(1);

    m_chip = new GradientCard;
    m_chip->setRadius(999);
    auto* chipLayout = new QHBoxLayout(m_chip);
    chipLayout->setContentsMargins(10, 2, 10, 2);
    m_chipText = new QLabel(cardId + QStringLiteral("里"));
    m_chipText->setObjectName(QStringLiteral("sectionChip"));
    m_chipText->setTextFormat(Qt::PlainText);
    chipLayout->addWidget(m_chipText);
    layout->addWidget(m_chip, 0, Qt::AlignHCenter);

    // The title is elided to one line and the subtitle to two, so long text cannot grow the card.
    m_titleLabel = new ElidedLabel(title, 1);
    m_titleLabel->setObjectName(QStringLiteral("sectionTitle"));
    layout->addWidget(m_titleLabel, 0, Qt::AlignHCenter);
    // An empty subtitle or location creates no label, and the later null checks skip it.
    if (!subtitle.isEmpty()) {
        m_subtitleLabel = new ElidedLabel(subtitle, 2);
        m_subtitleLabel->setObjectName(QStringLiteral("sectionSubtitle"));
        layout->addWidget(m_subtitleLabel, 0, Qt::AlignHCenter);
    }
    if (!location.isEmpty()) {
        m_locationLabel = new ElidedLabel(location, 1);
        m_locationLabel->setObjectName(QStringLiteral("sectionLocation"));
        layout->addWidget(m_locationLabel, 0, Qt::AlignHCenter);
    }
    layout->addStretch(1);

    m_badge = new CornerBadge(this);
    ReaderSurface::setTextStyle(m_chipText, TextLook::sized(12, true));
    ReaderSurface::setTextStyle(m_titleLabel, TextLook::sized(15, true));
    if (m_subtitleLabel)
        ReaderSurface::setTextStyle(m_subtitleLabel, TextLook::sized(12));
    if (m_locationLabel)
        ReaderSurface::setTextStyle(m_locationLabel, TextLook::sized(11));
    applyColors();
}

// The gradient pair for an unread card comes from the palette by grid index.
std::pair<QColor, QColor> StageSectionCard::_getSectionColors(int k) {
    const ArgbPair pair = StagePalette::sectionColors(k);
    return {QColor::fromRgba(pair.first), QColor::fromRgba(pair.second)};
}

std::pair<QColor, QColor> StageSectionCard::readColors() {
    return {QColor::fromRgba(0xFFDCEBD2), QColor::fromRgba(0xFFB5D8A8)};
}

void StageSectionCard::setRead(bool read) {
    // An unchanged flag returns early, so there is no restyle or repaint.
    if (read == m_read)
        return;
    m_read = read;
    applyColors();
}

void StageSectionCard::setSkin(const ReaderSkin& skin) {
    m_skin = skin;
    applyColors();
}

void StageSectionCard::applyColors() {
    // A read card swaps its index colours for the fixed read pair; both branches below pick from
    // this first and second.
    const auto [first, second] = m_read ? readColors() : _getSectionColors(m_index);
    const QColor green = QColor::fromRgba(kReadGreen);
    QColor chipFill, chipText, titleText, subtitleText, locationText;
    // A light skin paints the gradient with a shadow tinted by the second colour and draws a
    // border only when read. A dark skin paints the skin's flat card colour with no shadow and
    // always draws a border.
    if (!m_skin.dark) {
        setGradient(first, second);
        setBorder(m_read ? QColor::fromRgba(kReadBorder) : QColor(), m_read ? 1.6 : 0);
        setShadow({color::withAlpha(second, 0.2), QPointF(0, 2), 6});
        if (m_read) {
            chipFill = color::withAlpha(green, 0.14);
            chipText = green;
            titleText = QColor::fromRgba(0xFF2C5637);
            subtitleText = QColor::fromRgba(0xFF4A7A52);
            locationText = QColor::fromRgba(0xFF5F8A66);
        } else {
            chipFill = color::withAlpha(Qt::white, 0.72);
            chipText = titleText = QColor::fromRgba(0xFF33251A);
            subtitleText = QColor::fromRgba(0xFF5A4A38);
            locationText = QColor::fromRgba(0xFF6E5C46);
        }
    } else {
        setColor(m_skin.card);
        // On a dark skin, the border colour of an unread card follows its section's second colour.
        setBorder(m_skin.onCardBorder(m_read ? QColor::fromRgba(kReadBorder) : second), 1.2);
        setShadow({});
        chipFill =
            m_read ? color::withAlpha(m_skin.onCard(green), 0.16) : color::withAlpha(m_skin.accent, 0.18);
        chipText = titleText = m_skin.text;
        subtitleText = m_skin.textSecondary;
        locationText = m_skin.accent;
    }
    m_chip->setColor(chipFill);
    TextLook::setColor(m_chipText, chipText);
    TextLook::setColor(m_titleLabel, titleText);
    if (m_subtitleLabel)
        TextLook::setColor(m_subtitleLabel, subtitleText);
    if (m_locationLabel)
        TextLook::setColor(m_locationLabel, locationText);
    // The badge colour goes through the skin's onCard in both light and dark, so it is set after
    // either branch.
    m_badge->set(m_read, m_skin.onCard(green));
    // Recolouring can change the box, so the badge is placed again.
    placeBadge();
}

void StageSectionCard::resizeEvent(QResizeEvent* e) {
    GradientCard::resizeEvent(e);
    placeBadge();
}

void StageSectionCard::placeBadge() {
    const QRect box = boxRect();
    // For a box at (0,0) and 200 wide, right() is 199, so the 26-pixel badge goes to x 168, y 6.
    m_badge->move(box.right() - m_badge->width() - 5, box.top() + 6);
    // Raising keeps the badge above the laid-out chip and labels.
    m_badge->raise();
}

} // namespace lumavo
