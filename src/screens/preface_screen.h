#pragma once

#include "screens/guide_page.h"

#include <vector>

namespace lumavo {

// The preface, in the reader's skin, font and text size; each section's look comes from its id.
class PrefaceScreen : public GuidePage {
    Q_OBJECT
public:
    explicit PrefaceScreen(QWidget* parent = nullptr);

protected:
    void buildCards(QVBoxLayout* column, const GuideFile& file) override;
    void restyle() override;

private:
    struct SectionCard {
        TextCard parts;
        QString id;
    };
    std::vector<SectionCard> m_sections;
};

} // namespace lumavo
