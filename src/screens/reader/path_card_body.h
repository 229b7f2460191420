#pragma once

#include "screens/reader/section_card_body.h"

#include <QColor>
#include <QList>

namespace lumavo {

class EditablePlanTable;
class PathChallengeTile;

// The body of the 🗺 "今日当行的路" card: paragraphs, a challenge tile (路标 n) for every numbered
// challenge, and an editable plan table for every table of the block (numbered from 0).
class PathCardBody : public SectionCardBody {
    Q_OBJECT
public:
    PathCardBody(const QString& text, const QColor& color, const QString& stageId, const QString& sectionId,
                 const ReaderSkin& skin, QWidget* parent = nullptr);

    const QList<PathChallengeTile*>& challenges() const { return m_challenges; }
    const QList<EditablePlanTable*>& tables() const { return m_tables; }

private:
    QList<PathChallengeTile*> m_challenges;
    QList<EditablePlanTable*> m_tables;
};

} // namespace lumavo
