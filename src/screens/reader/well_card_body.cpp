/*
 * Builds a well card's body from its markup. MarkupLineReader::readWellBlock splits the text into
 * items, and each paragraph, sub-heading and question becomes a widget, in order, in a column with
 * no spacing. Gaps are added per kind instead; any other kind is skipped. Every widget is
 * registered with follow(), so a skin change restyles it, and the question tiles are also kept in
 * m_tiles.
 */
#include "screens/reader/well_card_body.h"

#include "core/markup_line_reader.h"
#include "screens/reader/reader_look.h"
#include "ui/color_math.h"
#include "ui/wrapping_label.h"
#include "widgets/reader_surface.h"
#include "widgets/styled_text.h"
#include "widgets/well_question_tile.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumavo {

namespace {

TextStyle wellParagraphStyle(const ReaderSkin& skin) {
    return ReaderLook::style(13.5, QFont::Normal, skin.text, 1.8);
}

void styleSubHeading(QLabel* label, const QColor& color, const ReaderSkin& skin) {
    // The pill's text takes the card colour as the skin shows it on a card, over the same colour
    // at 12% alpha.
    const QColor accent = skin.onCard(color);
    label->setStyleSheet(
        QStringLiteral("QLabel{color:%1;background:%2;border-radius:8px;padding:4px 10px;}")
            .arg(accent.name(QColor::HexArgb), color::withAlpha(accent, 0.12).name(QColor::HexArgb)));
}

} // namespace

WellCardBody::WellCardBody(const QString& text, const QColor& color, const QString& stageId,
                           const QString& sectionId, const ReaderSkin& skin, QWidget* parent)
    : SectionCardBody(skin, parent) {
    setObjectName(QStringLiteral("wellCardBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const MarkupItem& item : MarkupLineReader::readWellBlock(text)) {
        switch (item.kind) {
        case MarkupItem::Kind::Paragraph: {
            // 12 px above each paragraph; questions add no gap of their own.
            layout->addSpacing(12);
            auto* paragraph = buildStyledText(item.text, wellParagraphStyle(skin));
            layout->addWidget(follow(paragraph, [](StyledText* t, const ReaderSkin& s) {
                t->setTextStyle(wellParagraphStyle(s));
            }));
            break;
        }
        case MarkupItem::Kind::SubHeading: {
            // 14 px above a sub-heading and 2 px below it.
            layout->addSpacing(14);
            auto* heading = new WrappingLabel(item.text);
            heading->setObjectName(QStringLiteral("wellSubHeading"));
            heading->setTextFormat(Qt::PlainText);
            heading->setWordWrap(true);
            ReaderSurface::setTextStyle(heading, ReaderLook::style(12.5, QFont::Bold));
            styleSubHeading(heading, color, skin);
            // The card colour is captured by value, so a later restyle still uses this card's
            // colour.
            follow(heading, [color](QLabel* l, const ReaderSkin& s) { styleSubHeading(l, color, s); });
            // Aligned left, the pill is as wide as its text instead of stretching across the card.
            layout->addWidget(heading, 0, Qt::AlignLeft);
            layout->addSpacing(2);
            break;
        }
        case MarkupItem::Kind::Question: {
            auto* tile = new WellQuestionTile(WellQuestionTile::wellQuestion(
                stageId, sectionId, item.number, item.text, item.tag, color, skin));
            tile->setObjectName(QStringLiteral("wellQuestion%1").arg(item.number));
            layout->addWidget(follow(tile, [](WellQuestionTile* t, const ReaderSkin& s) { t->setSkin(s); }));
            m_tiles.append(tile);
            break;
        }
        default:
            break;
        }
    }
}

} // namespace lumavo
