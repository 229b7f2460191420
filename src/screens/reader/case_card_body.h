#pragma once

#include "core/insight_kind.h"
#include "core/section_parse_result.h"
#include "screens/reader/section_card_body.h"

#include <QColor>
#include <QList>

namespace lumavo {

class InsightNoteTile;

// The body of a 🚶 or 👣 card with cases: each case with its label (同是路人② / 过来人①), its story and an
// insight note tile of the card's kind, numbered from 1.
class CaseCardBody : public SectionCardBody {
    Q_OBJECT
public:
    CaseCardBody(const QList<CaseRecord>& cases, InsightKind kind, const QColor& color,
                 const QString& stageId, const QString& sectionId, const ReaderSkin& skin,
                 QWidget* parent = nullptr);

    // "过来人" or "同是路人", then the case's number.
    static QString label(InsightKind kind, const QString& num);
    // The label's colour on this skin.
    static QColor labelColor(InsightKind kind, const ReaderSkin& skin);
    static QString hint(InsightKind kind);
    static QString clearPrompt(InsightKind kind);
    // The frame's subtitle: the number of cases and what can be written under them.
    static QString subtitle(int caseCount);

    const QList<InsightNoteTile*>& tiles() const { return m_tiles; }

private:
    QList<InsightNoteTile*> m_tiles;
};

} // namespace lumavo
