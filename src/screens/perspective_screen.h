#pragma once

#include "screens/guide_page.h"

namespace lumavo {

// The perspectives: what each of the course's viewpoints looks at, in fixed light colours.
class PerspectiveScreen : public GuidePage {
    Q_OBJECT
public:
    explicit PerspectiveScreen(QWidget* parent = nullptr);

protected:
    void buildCards(QVBoxLayout* column, const GuideFile& file) override;
};

} // namespace lumavo
