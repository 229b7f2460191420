#pragma once

#include "services/reader_skin.h"
#include "ui/height_cache.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

namespace lumavo {

class LampVerseBlock;

// The column of lamp-verse blocks of one 💡 text, aligned to the start.
//
// Only the blocks on the screen or about to come onto it (half a window's height above and below what
// shows) are made and kept in the current skin; the others hold their room and are made, or restyled, as
// scrolling, a resize or the layout brings them near. A block made above what shows keeps what shows in
// place: the scroll area around moves by the room it gained or lost. While nothing near waits, the blocks
// that follow below what shows, up to two windows' height, are made one per turn of the event loop, so
// that reading on finds them made; what shows never moves for them.
//
// The column places its blocks itself rather than through a box layout: a box layout is laid out anew,
// every block asked again at more than one width, each time one block changes, and showing a made block
// inside it lays out every layout up to the window. Here a block that changes asks the column alone, which
// stacks the heights the blocks give at its width and tells the page only when its own height moved.
class LampVerseList : public QWidget {
    Q_OBJECT
public:
    explicit LampVerseList(QWidget* parent = nullptr);

    void addBlock(LampVerseBlock* block);
    const QList<LampVerseBlock*>& blocks() const { return m_blocks; }
    // Restyles the blocks near the screen now, the others as they come near.
    void setSkin(std::optional<ReaderSkin> skin);
    // The number the verse after this column takes (a separator piece at its end uses one up too).
    int nextIndex() const { return m_nextIndex; }
    void setNextIndex(int next) { m_nextIndex = next; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    // The part of this column that shows or soon may, in its own coordinates; empty when hidden.
    // Reaching half a window's height above and below what shows, unless told otherwise.
    QRect nearScreen(std::optional<int> reach = std::nullopt) const;
    bool anyUnmadeWithin(int reach) const;
    // Watches every widget above for moves and resizes: a scroll area scrolls by moving its content.
    void watchAncestors();
    void scheduleBuild();
    void buildNearScreen();
    // Makes the unmade blocks within `reach` of what shows (all of them, or only the nearest one below
    // it); whether any was made.
    bool makeWithin(int reach, bool oneBelow);
    void scheduleAhead();
    void buildAhead();
    int aheadReach() const;
    // Stacks the shown blocks at the column's width; tells the page when the column's height changed.
    void placeBlocks();
    static int blockHeight(const LampVerseBlock* block, int width);

    QList<LampVerseBlock*> m_blocks;
    QList<QPointer<QWidget>> m_watched;
    mutable HeightCache m_heights;
    int m_placedHeight = -1;
    bool m_buildScheduled = false;
    bool m_aheadScheduled = false;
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
