#pragma once

#include "core/section_parse_result.h"
#include "screens/reader/section_card_body.h"
#include "ui/theme.h"

#include <QList>

namespace lumavo {

class WellQuestionTile;

// The body of a stopover's page: its text and tables, and its reflection questions (反思 n), answered
// under the section id "zhu" whatever the stopover's own id.
class StopoverBody : public SectionCardBody {
    Q_OBJECT
public:
    StopoverBody(const QString& content, const QString& stageId, const ReaderSkin& skin,
                 QWidget* parent = nullptr);

    const QList<WellQuestionTile*>& tiles() const { return m_tiles; }
    static TextStyle textStyle(const ReaderSkin& skin);

private:
    QWidget* styledText(const QString& text);
    QWidget* questionColumn(const QList<MarkupItem>& items, const QString& stageId);

    QList<WellQuestionTile*> m_tiles;
};

} // namespace lumavo
