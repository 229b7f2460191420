#pragma once

#include "screens/guide_page.h"

namespace lumavo {

// The brief table of contents: one card per part of the course, in fixed light colours.
class TocScreen : public GuidePage {
    Q_OBJECT
public:
    explicit TocScreen(QWidget* parent = nullptr);

protected:
    void buildCards(QVBoxLayout* column, const GuideFile& file) override;
};

} // namespace lumavo
