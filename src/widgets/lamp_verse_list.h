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

private:
    QList<LampVerseBlock*> m_blocks;
};

// The blocks of the "📖" pieces of `text`, numbered from 1 within this call, each with its lamp-kind note
// tile. Note the order: the section id comes before the stage id. No skin: the light look (the daily
// verse). Text without any "📖" gives an empty column.
LampVerseList* buildLampVerseList(const QString& text, const QString& sectionId, const QString& stageId,
                                  std::optional<ReaderSkin> skin = {}, QWidget* parent = nullptr);

} // namespace lumavo
