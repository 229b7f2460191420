#pragma once

#include "screens/record_hub_page.h"

namespace lumavo {

// "我的行动计划": every saved answer to a section's challenges and every filled plan-table cell, one card
// per section. A version or a cell is deleted at once; erasing a challenge or all cells of a section asks
// first.
class ActionPlanHubScreen : public RecordHubPage {
    Q_OBJECT
public:
    // `recordsPage` makes the record hub for the export and import button (unset: a placeholder).
    explicit ActionPlanHubScreen(PageMaker recordsPage = {}, QWidget* parent = nullptr);
    ~ActionPlanHubScreen() override;

protected:
    QCoro::Task<void> load(LifeToken::Watch life) override;
};

} // namespace lumavo
