/*
 * Builds the preface guide page and keeps its cards in the reader's skin. buildCards adds a
 * header, an optional intro and one card per section, keeping each section's parts with its id in
 * m_sections. restyle later repaints the intro and every kept section from the current skin,
 * looking each section's colours up again by id. In a dark skin border and text are derived from
 * the skin; in a light one they come from the accent and a fixed grey.
 */
#include "screens/preface_screen.h"

#include "core/guide_looks.h"
#include "ui/color_math.h"
#include "ui/gradient_card.h"

#include <QVBoxLayout>

namespace lumavo {

PrefaceScreen::PrefaceScreen(QWidget* parent)
    : GuidePage({QStringLiteral("assets/data/preface.json"),
                 QStringLiteral("前言"),
                 true,
                 false,
                 "prefaceScreen",
                 {QStringLiteral("preface"), QStringLiteral("前言"), QStringLiteral("朗读前言")}},
                parent) {
    start();
}

void PrefaceScreen::buildCards(QVBoxLayout* column, const GuideFile& file) {
    column->addWidget(_buildHeaderCard(0xFF8B7355, 0xFF6B5344, u"menu_book", QStringLiteral("前言"),
                                       QStringLiteral("Lumavo，慢慢长成")));
    if (const TextCard intro = _buildIntroCard(file, u"format_quote", QStringLiteral("为什么需要这份手册？"));
        intro.card)
        column->addWidget(intro.card);
    for (const GuideFile::Section& s : file.sections) {
        const GuideLooks::PrefaceLook look = GuideLooks::preface(s.id);
        // The id is stored with the parts so restyle can fetch the look again rather than keep a
        // copy of it.
        SectionCard card{_buildTextCard(QString::fromLatin1(look.icon), s.title, s.content, "sectionCard"),
                         s.id};
        column->addWidget(card.parts.card);
        // m_sections is all restyle walks; a card not pushed here keeps its first colours on every
        // skin change.
        m_sections.push_back(std::move(card));
    }
}

void PrefaceScreen::restyle() {
    const ReaderSkin skin = _skin();
    // The intro has no border; its heading colour is a fixed brown passed through skin.onCard.
    paintCard(introCard(), skin.card, {}, skin.onCard(QColor::fromRgba(0xFF8B7355)), skin.text, skin);
    for (const SectionCard& s : m_sections) {
        const GuideLooks::PrefaceLook look = GuideLooks::preface(s.id);
        const QColor accent = QColor::fromRgba(look.accent);
        // Example: in a light skin the border is the section's accent at alpha 0.3 and the text a
        // fixed dark grey; in a dark skin both come from the skin.
        paintCard(s.parts, _cardBg(skin, QColor::fromRgba(look.lightCard)),
                  skin.dark ? skin.onCardBorder(accent) : color::withAlpha(accent, 0.3), skin.onCard(accent),
                  skin.dark ? skin.textSecondary : QColor::fromRgba(0xFF424242), skin);
    }
}

} // namespace lumavo
