/*
 * Builds a stopover's body as a vertical column of pieces. StopoverMarkupParser splits the content
 * into text before the question block, the questions, and text after. Tables become
 * OverflowTableView, paragraphs become styled text, and questions go into a column of their own
 * made of WellQuestionTile. Every piece is registered with follow(), so a new skin restyles it in
 * place.
 */
#include "screens/reader/stopover_body.h"

#include "core/section_parse_result.h"
#include "core/stopover_markup_parser.h"
#include "screens/reader/reader_look.h"
#include "widgets/overflow_table_view.h"
#include "widgets/styled_text.h"
#include "widgets/well_question_tile.h"

#include <QVBoxLayout>

namespace lumavo {

StopoverBody::StopoverBody(const QString& content, const QString& stageId, const ReaderSkin& skin,
                           QWidget* parent)
    : SectionCardBody(skin, parent) {
    setObjectName(QStringLiteral("stopoverBody"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    const StopoverContent parsed = StopoverMarkupParser::parse(content);
    QList<QWidget*> pieces;
    auto textPart = [&](const QList<MarkupItem>& items) {
        for (const MarkupItem& item : items) {
            // Only tables and paragraphs become pieces; any other item kind is skipped.
            if (item.kind == MarkupItem::Kind::Table) {
                auto* table = new OverflowTableView(item.rows, skin);
                pieces << follow(table, [](OverflowTableView* t, const ReaderSkin& s) { t->setSkin(s); });
            } else if (item.kind == MarkupItem::Kind::Paragraph) {
                pieces << styledText(item.text);
            }
        }
    };
    textPart(parsed.before);
    // The question column is added only when the parser found a question block, between the text
    // before and the text after.
    if (parsed.hasQuestionBlock)
        pieces << questionColumn(parsed.questions, stageId);
    textPart(parsed.after);
    // When nothing is recognised, the raw content is shown as one text so the page is never blank.
    if (pieces.isEmpty())
        pieces << styledText(content);
    for (QWidget* piece : std::as_const(pieces))
        layout->addWidget(piece);
}

TextStyle StopoverBody::textStyle(const ReaderSkin& skin) {
    return ReaderLook::style(15, QFont::Normal, skin.text, 1.8);
}

QWidget* StopoverBody::styledText(const QString& text) {
    auto* t = buildStyledText(text, textStyle(skin()));
    return follow(t, [](StyledText* w, const ReaderSkin& s) { w->setTextStyle(textStyle(s)); });
}

// Paragraphs and questions keep their order. The column has no spacing of its own: each question
// gets 12 px above it and is also kept in m_tiles.
QWidget* StopoverBody::questionColumn(const QList<MarkupItem>& items, const QString& stageId) {
    auto* column = new QWidget;
    column->setObjectName(QStringLiteral("stopoverQuestions"));
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const MarkupItem& item : items) {
        if (item.kind == MarkupItem::Kind::Paragraph) {
            layout->addWidget(styledText(item.text));
        } else if (item.kind == MarkupItem::Kind::Question) {
            layout->addSpacing(12);
            auto* tile = new WellQuestionTile(
                WellQuestionTile::stopoverQuestion(stageId, item.number, item.text, skin()));
            // Object names carry the question's number, for example stopoverQuestion2.
            tile->setObjectName(QStringLiteral("stopoverQuestion%1").arg(item.number));
            layout->addWidget(follow(tile, [](WellQuestionTile* t, const ReaderSkin& s) { t->setSkin(s); }));
            m_tiles.append(tile);
        }
    }
    return column;
}

} // namespace lumavo
