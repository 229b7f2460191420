#include "widgets/lamp_verse_list.h"

#include "core/lamp_verse_parser.h"
#include "widgets/lamp_verse_block.h"

#include <QVBoxLayout>

namespace lumavo {

LampVerseList::LampVerseList(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("lampVerseList"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
}

void LampVerseList::addBlock(LampVerseBlock* block) {
    layout()->addWidget(block);
    m_blocks.append(block);
}

void LampVerseList::setSkin(std::optional<ReaderSkin> skin) {
    for (LampVerseBlock* block : std::as_const(m_blocks))
        block->setSkin(skin);
}

LampVerseList* buildLampVerseList(const QString& text, const QString& sectionId, const QString& stageId,
                                  std::optional<ReaderSkin> skin, QWidget* parent, int firstIndex) {
    auto* list = new LampVerseList(parent);
    LampVerseNumbers numbers = numberLampVerses(text, firstIndex);
    for (NumberedLampVerse& numbered : numbers.verses)
        list->addBlock(
            new LampVerseBlock(std::move(numbered.verse), stageId, sectionId, numbered.index, skin));
    list->setNextIndex(numbers.next);
    return list;
}

} // namespace lumavo
