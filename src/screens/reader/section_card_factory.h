#pragma once

#include "core/section_parse_result.h"
#include "services/reader_skin.h"

#include <QString>

class QWidget;

namespace lumavo {

class SectionBlockCard;

// Picks and makes the card of each block of a section: an ordinary card (🔦 opening with the stage's
// core-perspective role, 💡 with its lamp verses, ⚠️, and 🚶 or 👣 without cases), a case card
// (🚶,
// 👣 with cases), the well card (🌊) or the path card (🗺). Cards start closed; their bodies are made
// on first opening.
class SectionCardFactory {
public:
    SectionCardFactory(QString stageId, QString sectionId);

    struct Made {
        // The block's card; null when the block gives none (its place then holds an empty box).
        SectionBlockCard* card = nullptr;
        QWidget* widget = nullptr; // the card, or the empty box
        // What read-aloud says for the block.
        QString speech;
    };
    Made make(const BlockRecord& block, const ReaderSkin& skin) const;

    // The stage's role, empty outside stages 1 to 24.
    QString _getStagePerspective() const;
    // The colour of a block, gold when it holds none.
    static QColor colorOf(const BlockRecord& block);
    // A 👣 block's text without its heading line, trimmed.
    static QString footprintText(const QString& text);

private:
    SectionBlockCard* makeCard(const BlockRecord& block, const ReaderSkin& skin) const;
    SectionBlockCard* ordinary(const QString& icon, const QString& title, const QString& text,
                               const QColor& color, const ReaderSkin& skin) const;

    QString m_stageId, m_sectionId;
};

} // namespace lumavo
