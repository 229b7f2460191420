/*
 * Builds an ordinary card body from block text that `readStretchesAndTables` cuts into paragraph
 * stretches and tables. Stretches go through `addStretch`, which makes lamp verse lists for a 💡
 * block and styled paragraphs otherwise. Tables become sideways-scrolling `OverflowTableView`s.
 * Each child is registered with `follow()` for later skin changes, and `m_hasChild` sets the
 * spacing before the next stretch.
 */
#include "screens/reader/ordinary_card_body.h"

#include "core/markup_line_reader.h"
#include "screens/reader/reader_look.h"
#include "widgets/lamp_verse_list.h"
#include "widgets/overflow_table_view.h"
#include "widgets/styled_text.h"

#include <QVBoxLayout>

namespace lumavo {

OrdinaryCardBody::OrdinaryCardBody(const QString& icon, const QString& text, const QString& stageId,
                                   const QString& sectionId, const ReaderSkin& skin, QWidget* parent)
    : SectionCardBody(skin, parent), m_icon(icon), m_stageId(stageId), m_sectionId(sectionId),
      m_layout(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("ordinaryCardBody"));
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    for (const MarkupItem& item : MarkupLineReader::readStretchesAndTables(text)) {
        if (item.kind == MarkupItem::Kind::Paragraph) {
            addStretch(item.text);
        } else if (item.kind == MarkupItem::Kind::Table) {
            auto* table = new OverflowTableView(item.rows, skin);
            m_layout->addWidget(
                follow(table, [](OverflowTableView* t, const ReaderSkin& s) { t->setSkin(s); }));
            // A table adds no spacing of its own, but it counts as a child, so a following stretch
            // gets 12 px.
            m_hasChild = true;
        }
    }
}

TextStyle OrdinaryCardBody::paragraphStyle(const ReaderSkin& skin) {
    return ReaderLook::style(14, QFont::Bold, skin.text, 1.9);
}

void OrdinaryCardBody::addStretch(const QString& stretch) {
    // The first child gets 8 px above it; every stretch after it gets 12 px.
    m_layout->addSpacing(m_hasChild ? 12 : 8);
    m_hasChild = true;
    if (m_icon == u"💡") {
        // The verses are numbered on through the whole block, across its tables: each number keys one
        // verse's notes, so two stretches must never both start at 1.
        auto* verses = buildLampVerseList(stretch, m_sectionId, m_stageId, skin(), nullptr, m_nextLamp);
        // For example, if the first list reports `nextIndex()` 4, the next 💡 stretch starts
        // numbering at 4.
        m_nextLamp = verses->nextIndex();
        m_layout->addWidget(follow(verses, [](LampVerseList* l, const ReaderSkin& s) { l->setSkin(s); }));
        return;
    }
    auto* paragraph = buildStyledText(stretch, paragraphStyle(skin()));
    m_layout->addWidget(
        follow(paragraph, [](StyledText* t, const ReaderSkin& s) { t->setTextStyle(paragraphStyle(s)); }));
}

} // namespace lumavo
