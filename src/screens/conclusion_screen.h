#pragma once

#include "screens/guide_page.h"

#include <vector>

class QLabel;

namespace lumavo {

class GradientCard;

// The conclusion, in the reader's skin, font and text size: the intro, a fixed invitation, the sections
// by their id and a fixed map of the course's five parts. Without its file it still shows the fixed cards.
class ConclusionScreen : public GuidePage {
    Q_OBJECT
public:
    explicit ConclusionScreen(QWidget* parent = nullptr);

protected:
    void buildCards(QVBoxLayout* column, const GuideFile& file) override;
    void restyle() override;

private:
    struct SectionCard {
        TextCard parts;
        QString id;
    };
    struct MapRowParts {
        GradientCard* square = nullptr;
        GradientCard* chip = nullptr;
        QLabel* label = nullptr;
        QLabel* name = nullptr;
        QLabel* stages = nullptr;
        QRgb color = 0;
    };
    QWidget* _buildInvitationCard();
    QWidget* _buildMapCard();
    QWidget* _buildPartRow(MapRowParts& parts, const QString& label, const QString& name,
                           const QString& stages);

    std::vector<SectionCard> m_sections;
    TextCard m_invitation;
    QLabel* m_verse = nullptr;
    QLabel* m_reference = nullptr;
    TextCard m_map;
    std::vector<MapRowParts> m_rows;
};

} // namespace lumavo
