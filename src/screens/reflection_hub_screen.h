#pragma once

#include "screens/record_hub_page.h"

namespace lumavo {

// "我的反思": every saved answer to a section's questions and a stopover's, one card per section, newest
// version first. A version is deleted at once; erasing a whole question asks first.
class ReflectionHubScreen : public RecordHubPage {
    Q_OBJECT
public:
    // `recordsPage` makes the record hub for the export and import button (unset: a placeholder).
    explicit ReflectionHubScreen(PageMaker recordsPage = {}, QWidget* parent = nullptr);
    ~ReflectionHubScreen() override;

protected:
    QCoro::Task<void> load(LifeToken::Watch life) override;
};

} // namespace lumavo
