#pragma once

#include "core/lamp_verse.h"
#include "services/reader_skin.h"

#include <QColor>
#include <QWidget>
#include <optional>

class QVBoxLayout;

namespace lumavo {

class Card;
class InsightNoteTile;
class StyledText;

// The colours of a paragraph label: the badge and stripe colour, and the panel's light background.
struct ParaColor {
    QColor color;
    QColor background;
};
// 字源, 处境, 落地, 解读, 原文解读, 创业语境, and one pair for any other label.
ParaColor paragraphColor(const QString& label);

// One scripture lamp verse as shown in a 💡 block: the reference chip, the verse in a framed box, the
// labelled commentary in coloured panels and, under them, the lamp-kind insight note tile keyed by the
// block's stage, section and index. A verse without structure shows its raw text and the tile. An empty
// verse shows nothing.
//
// Made by buildLampVerseList (widgets/lamp_verse_list.h), which numbers the verses of one text.
// setSkin() restyles in place: the note tile keeps its typed text and versions.
//
// The parts are made on first need (a long 💡 card holds dozens of verses, most of them off-screen): until
// then the block only takes the room it will need, about, and the list makes it as it comes near the
// screen. Tab into it, or asking for its tile, makes it too.
class LampVerseBlock : public QWidget {
    Q_OBJECT
public:
    LampVerseBlock(LampVerse verse, QString stageId, QString sectionId, int index,
                   std::optional<ReaderSkin> skin = {}, QWidget* parent = nullptr);

    const LampVerse& verse() const { return m_verse; }
    const QString& stageId() const { return m_stageId; }
    const QString& sectionId() const { return m_sectionId; }
    int index() const { return m_index; }
    const std::optional<ReaderSkin>& skin() const { return m_skin; }
    // Restyles the parts at once (when made).
    void setSkin(std::optional<ReaderSkin> skin);
    // Takes the skin but leaves made parts as they are until ensureBuilt(): for a block far off-screen.
    void setSkinLater(std::optional<ReaderSkin> skin);

    // Whether the parts are made and in the current skin.
    bool isReady() const { return m_built && !m_restylePending; }
    // Makes the parts if not yet made, and restyles them if a skin came in later.
    void ensureBuilt();

    // Null for an empty verse. Makes the parts first.
    InsightNoteTile* noteTile();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // Unmade, the room it holds at that width.
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;

private:
    class TagChip;
    class ParagraphPanel;

    void build();
    void restyle();
    // Puts the parts made just now where they stand in the window's tab order: right after this block.
    void placeInFocusChain();
    // The room the parts will take at `width`, from the lengths of the texts.
    int estimatedHeight(int width) const;

    LampVerse m_verse;
    QString m_stageId, m_sectionId;
    int m_index;
    std::optional<ReaderSkin> m_skin;
    bool m_built = false;
    bool m_restylePending = false;

    TagChip* m_chip = nullptr;
    Card* m_verseBox = nullptr;
    StyledText* m_verseText = nullptr;
    StyledText* m_rawText = nullptr;
    // Unlabelled paragraphs are plain styled text, labelled ones panels; both in paragraph order.
    QList<StyledText*> m_plainParagraphs;
    QList<ParagraphPanel*> m_panels;
    InsightNoteTile* m_tile = nullptr;
};

} // namespace lumavo
