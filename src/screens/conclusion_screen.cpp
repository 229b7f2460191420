/*
 * Builds the conclusion on GuidePage: the Setup gives the asset path, default title, two flags,
 * object name and audio ids, and start() loads the file. When loading ends, buildCards stacks a
 * header card, an optional intro, a fixed invitation, one card per file section and a fixed map.
 * It keeps their parts in members. restyle repaints those parts from the current ReaderSkin,
 * picking each section's colours by its GuideLooks kind. GuidePage calls restyle only once a file
 * has been read.
 */
#include "screens/conclusion_screen.h"

#include "core/guide_looks.h"
#include "ui/color_math.h"
#include "ui/gradient_card.h"
#include "ui/icons.h"
#include "ui/line_height_label.h"
#include "ui/text_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace lumavo {

namespace {

constexpr QRgb kGreen = 0xFF6B8E6B;
constexpr QRgb kMapBorder = 0xFFD4A574;

} // namespace

ConclusionScreen::ConclusionScreen(QWidget* parent)
    : GuidePage({QStringLiteral("assets/data/conclusion.json"),
                 QStringLiteral("全书结语"),
                 true,
                 true,
                 "conclusionScreen",
                 {QStringLiteral("conclusion"), QStringLiteral("结语"), QStringLiteral("朗读结语")}},
                parent) {
    // start() detaches the load; the cards are built only when it finishes, so the member parts
    // stay empty until then.
    start();
}

void ConclusionScreen::buildCards(QVBoxLayout* column, const GuideFile& file) {
    column->addWidget(_buildHeaderCard(kGreen, 0xFF4A6B4A, u"flag", QStringLiteral("全书结语"),
                                       QStringLiteral("Lumavo，慢慢长成")));
    // When GuideFile::showsCard rejects the content, the returned TextCard has no card widget and
    // no intro is added.
    if (const TextCard intro = _buildIntroCard(file, u"menu_book", QStringLiteral("二十四程回顾"));
        intro.card)
        column->addWidget(intro.card);
    column->addWidget(_buildInvitationCard());
    for (const GuideFile::Section& s : file.sections) {
        const auto kind = GuideLooks::conclusion(s.id);
        // The final section gets no icon, so _buildTextCard builds its heading row without an icon
        // label; blessings get favorite and every other section gets menu_book.
        const QStringView icon = kind == GuideLooks::ConclusionKind::Final      ? QStringView()
                                 : kind == GuideLooks::ConclusionKind::Blessing ? QStringView(u"favorite")
                                                                                : QStringView(u"menu_book");
        // The id is kept so that restyle can choose the colours again by the same kind.
        SectionCard card{_buildTextCard(icon, s.title, s.content, "sectionCard"), s.id};
        column->addWidget(card.parts.card);
        m_sections.push_back(std::move(card));
    }
    column->addWidget(_buildMapCard());
}

QWidget* ConclusionScreen::_buildInvitationCard() {
    m_invitation = _buildTextCard(u"emoji_objects", QStringLiteral("一个邀请"), QString(), "invitationCard");
    // Centred: the icon and heading row, the verse and its reference.
    auto* layout = static_cast<QVBoxLayout*>(m_invitation.card->layout());
    auto* row = static_cast<QHBoxLayout*>(layout->itemAt(0)->layout());
    // With the heading unstretched and equal stretches at both ends, the icon and heading sit
    // centred in the row.
    row->setStretch(row->indexOf(m_invitation.heading), 0);
    row->insertStretch(0, 1);
    row->addStretch(1);
    m_invitation.heading->setWordWrap(false);
    // The card's empty body text is hidden, and the verse and reference labels below take its
    // place.
    m_invitation.text->hide();
    m_verse =
        label(QStringLiteral("\"父怎样差遣了我，我也照样差遣你们。\""), 16, false, {}, "invitationVerse");
    m_verse->setWordWrap(true);
    m_verse->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_verse);
    m_reference = label(QStringLiteral("（约翰福音 17:18）"), 12, false, {}, "invitationReference");
    m_reference->setAlignment(Qt::AlignHCenter);
    layout->addWidget(m_reference);
    return m_invitation.card;
}

QWidget* ConclusionScreen::_buildMapCard() {
    m_map = _buildTextCard(u"map", QStringLiteral("手册地图"), QString(), "mapCard");
    m_map.text->hide();
    auto* layout = static_cast<QVBoxLayout*>(m_map.card->layout());
    layout->setSpacing(10);
    // The rows are sized before building because _buildPartRow fills each MapRowParts by reference
    // and restyle later reads those same entries.
    m_rows.resize(GuideLooks::mapRows().size());
    for (size_t k = 0; k < m_rows.size(); ++k) {
        const GuideLooks::MapRow& row = GuideLooks::mapRows()[k];
        // The raw colour is kept for restyle, which passes it through the skin each time.
        m_rows[k].color = row.color;
        layout->addWidget(_buildPartRow(m_rows[k], QString::fromUtf16(row.label),
                                        QString::fromUtf16(row.name), QString::fromUtf16(row.stages)));
    }
    return m_map.card;
}

QWidget* ConclusionScreen::_buildPartRow(MapRowParts& parts, const QString& label, const QString& name,
                                         const QString& stages) {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("mapRow"));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // The square and the chip get no colour here; restyle gives them both.
    parts.square = new GradientCard;
    parts.square->setObjectName(QStringLiteral("mapSquare"));
    parts.square->setRadius(2);
    parts.square->setFixedSize(10, 10);
    layout->addWidget(parts.square, 0, Qt::AlignVCenter);
    parts.chip = new GradientCard;
    parts.chip->setRadius(6);
    auto* chipLayout = new QHBoxLayout(parts.chip);
    chipLayout->setContentsMargins(6, 2, 6, 2);
    parts.label = this->label(label, 12, true, {}, "mapLabel");
    chipLayout->addWidget(parts.label);
    layout->addWidget(parts.chip, 0, Qt::AlignVCenter);
    parts.name = this->label(name, 14, false, {}, "mapName");
    parts.name->setWordWrap(true);
    layout->addWidget(parts.name, 1);
    parts.stages = this->label(stages, 12, false, {}, "mapStages");
    layout->addWidget(parts.stages, 0, Qt::AlignVCenter);
    return row;
}

void ConclusionScreen::restyle() {
    const ReaderSkin skin = _skin();
    // paintCard does nothing for a TextCard without a card widget, which covers a file that had no
    // intro.
    paintCard(introCard(), skin.card, {}, skin.onCard(QColor::fromRgba(kGreen)), skin.text, skin);

    paintCard(m_invitation, skin.card, {}, skin.onCard(QColor::fromRgba(0xFFD4A574)), skin.text, skin);
    TextLook::setColor(m_verse, skin.text);
    TextLook::setColor(m_reference, skin.textSecondary);

    for (const SectionCard& s : m_sections) {
        switch (GuideLooks::conclusion(s.id)) {
        case GuideLooks::ConclusionKind::Final:
            // paintCard sets a plain fill first, so the gradient is applied after it to stay on
            // top.
            paintCard(s.parts, {}, {}, Qt::white, Qt::white, skin);
            s.parts.card->setGradient(QColor::fromRgba(kGreen), QColor::fromRgba(0xFF4A6B4A));
            break;
        case GuideLooks::ConclusionKind::Blessing: {
            const QColor gold = QColor::fromRgba(0xFFFFD54F);
            // On a dark skin the gold border is toned through onCardBorder; on a light one it is
            // used as is.
            paintCard(s.parts, skin.card, skin.dark ? skin.onCardBorder(gold) : gold,
                      skin.onCard(QColor::fromRgba(0xFFE65100)), skin.text, skin);
            break;
        }
        case GuideLooks::ConclusionKind::Other:
            paintCard(s.parts, skin.card, {}, skin.onCard(QColor::fromRgba(kGreen)), skin.text, skin);
            break;
        }
    }

    const QColor border = QColor::fromRgba(kMapBorder);
    // On a dark skin _cardBg blends this fill with skin.card at 0.16; on a light one the fill is
    // used unchanged.
    paintCard(m_map, _cardBg(skin, QColor::fromRgba(0xFFFFF8E1)),
              skin.dark ? skin.onCardBorder(border) : color::withAlpha(border, 0.5),
              skin.onCard(QColor::fromRgba(0xFF8B7355)), skin.text, skin);
    for (const MapRowParts& row : m_rows) {
        // Each row's colour goes through skin.onCard, and the chip behind the label is that result
        // at 20% alpha.
        const QColor c = skin.onCard(QColor::fromRgba(row.color));
        row.square->setColor(c);
        row.chip->setColor(color::withAlpha(c, 0.2));
        TextLook::setColor(row.label, c);
        TextLook::setColor(row.name, skin.dark ? skin.text : QColor::fromRgba(0xFF424242));
        TextLook::setColor(row.stages, skin.dark ? skin.accent : QColor::fromRgba(0xFF757575));
    }
}

} // namespace lumavo
