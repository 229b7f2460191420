#pragma once

#include "screens/record_hub_page.h"

namespace lumavo {

// "我的心得": every insight note written under a lamp verse or a case, one card per section and kind,
// each verse or case with its versions newest first. A version is deleted at once; erasing all versions
// of one verse or case asks first. A banner opens the privacy note.
class InsightHubScreen : public RecordHubPage {
    Q_OBJECT
public:
    // `recordsPage` makes the record hub for the export and import button, `privacyPage` the privacy
    // note for the banner; unset, placeholders stand in for them.
    explicit InsightHubScreen(PageMaker recordsPage = {}, PageMaker privacyPage = {},
                              QWidget* parent = nullptr);
    ~InsightHubScreen() override;

    // The kind's name and icon on the cards: 路上的灯, 同是路人, 过来人的脚印.
    static QString kindName(int kindIndex);
    static QString kindIcon(int kindIndex);

protected:
    QCoro::Task<void> load(LifeToken::Watch life) override;
    void onRowClicked(const RecordRow& row) override;

private:
    PageMaker m_privacyPage;
};

} // namespace lumavo
