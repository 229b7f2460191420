#pragma once

#include "screens/reader/section_card_body.h"

#include <QColor>
#include <QList>

namespace lumavo {

class WellQuestionTile;

// The body of the 🌊 "井边叩问" card: paragraphs, 【sub-headings】 and a question tile (叩问 n) under every
// numbered question.
class WellCardBody : public SectionCardBody {
    Q_OBJECT
public:
    WellCardBody(const QString& text, const QColor& color, const QString& stageId, const QString& sectionId,
                 const ReaderSkin& skin, QWidget* parent = nullptr);

    const QList<WellQuestionTile*>& tiles() const { return m_tiles; }

private:
    QList<WellQuestionTile*> m_tiles;
};

} // namespace lumavo
