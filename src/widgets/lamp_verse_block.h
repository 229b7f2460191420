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
    void setSkin(std::optional<ReaderSkin> skin);

    // Null for an empty verse.
    InsightNoteTile* noteTile() const { return m_tile; }

private:
    class TagChip;
    class ParagraphPanel;

    void build();
    void restyle();

    LampVerse m_verse;
    QString m_stageId, m_sectionId;
    int m_index;
    std::optional<ReaderSkin> m_skin;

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
