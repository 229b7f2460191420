#pragma once

#include "services/reader_skin.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <optional>

namespace lumavo {

class LampVerseBlock;

// The column of lamp-verse blocks of one 💡 text, aligned to the start.
class LampVerseList : public QWidget {
    Q_OBJECT
public:
    explicit LampVerseList(QWidget* parent = nullptr);

    void addBlock(LampVerseBlock* block);
    const QList<LampVerseBlock*>& blocks() const { return m_blocks; }
    // Restyles every block in place.
    void setSkin(std::optional<ReaderSkin> skin);
    // The number the verse after this column takes (a separator piece at its end uses one up too).
    int nextIndex() const { return m_nextIndex; }
    void setNextIndex(int next) { m_nextIndex = next; }

private:
    QList<LampVerseBlock*> m_blocks;
    int m_nextIndex = 1;
};

// The blocks of the "📖" pieces of `text`, numbered from `firstIndex` (1: within this call), each with its
// lamp-kind note tile. Note the order: the section id comes before the stage id. No skin: the light look
// (the daily verse). Text without any "📖" gives an empty column. A 💡 block cut by tables hands each
// stretch the previous column's nextIndex(), so the numbers, and the note keys, run on through the block.
LampVerseList* buildLampVerseList(const QString& text, const QString& sectionId, const QString& stageId,
                                  std::optional<ReaderSkin> skin = {}, QWidget* parent = nullptr,
                                  int firstIndex = 1);

} // namespace lumavo
