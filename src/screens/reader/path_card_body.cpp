/*
 * Builds the path card body by switching over the items that `readPathBlock` returns. Paragraphs
 * become styled text with 8 px above. Numbered challenges become `PathChallengeTile`s and
 * non-empty tables become `EditablePlanTable`s, both keyed by stage, section and the item's own
 * number, with the card's colour as accent. Tiles and tables are kept in block order in
 * `m_challenges` and `m_tables`. Every child is registered through `follow()` so a skin change
 * reaches it.
 */
#include "screens/reader/path_card_body.h"

#include "core/markup_line_reader.h"
#include "screens/reader/ordinary_card_body.h"
#include "widgets/editable_plan_table.h"
#include "widgets/path_challenge_tile.h"
#include "widgets/styled_text.h"

#include <QVBoxLayout>

namespace lumavo {

PathCardBody::PathCardBody(const QString& text, const QColor& color, const QString& stageId,
                           const QString& sectionId, const ReaderSkin& skin, QWidget* parent)
    : SectionCardBody(skin, parent) {
    setObjectName(QStringLiteral("pathCardBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const MarkupItem& item : MarkupLineReader::readPathBlock(text)) {
        switch (item.kind) {
        case MarkupItem::Kind::Paragraph: {
            // Only paragraphs get spacing above them; tiles and tables follow directly.
            layout->addSpacing(8);
            auto* paragraph = buildStyledText(item.text, OrdinaryCardBody::paragraphStyle(skin));
            layout->addWidget(follow(paragraph, [](StyledText* t, const ReaderSkin& s) {
                t->setTextStyle(OrdinaryCardBody::paragraphStyle(s));
            }));
            break;
        }
        case MarkupItem::Kind::Challenge: {
            // The index is the number the markup reader gave, not the item's position, so keys and
            // the `pathChallenge<n>` name follow the block's numbering.
            auto* tile = new PathChallengeTile({.stageId = stageId,
                                                .sectionId = sectionId,
                                                .index = item.number,
                                                .challenge = item.text,
                                                .accent = color,
                                                .skin = skin});
            tile->setObjectName(QStringLiteral("pathChallenge%1").arg(item.number));
            layout->addWidget(follow(tile, [](PathChallengeTile* t, const ReaderSkin& s) { t->setSkin(s); }));
            m_challenges.append(tile);
            break;
        }
        case MarkupItem::Kind::Table: {
            // A table without rows keeps its number but shows nothing.
            if (item.rows.isEmpty())
                break;
            // Skipped tables leave gaps: if tables 0, 1 and 2 exist and table 1 has no rows,
            // `m_tables` holds only tables 0 and 2, so a position in `tables()` need not equal the
            // table's number.
            auto* table = new EditablePlanTable({.rows = item.rows,
                                                 .stageId = stageId,
                                                 .sectionId = sectionId,
                                                 .tableIndex = item.number,
                                                 .accent = color,
                                                 .skin = skin});
            table->setObjectName(QStringLiteral("planTable%1").arg(item.number));
            layout->addWidget(
                follow(table, [](EditablePlanTable* t, const ReaderSkin& s) { t->setSkin(s); }));
            m_tables.append(table);
            break;
        }
        // Item kinds other than these three add nothing to the body.
        default:
            break;
        }
    }
}

} // namespace lumavo
