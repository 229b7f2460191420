#pragma once

#include "ui/page.h"

#include <QString>
#include <functional>

class QPushButton;

namespace lumavo {

class RecordListView;

// An insight's saved versions, newest first, read-only, as the notes page opens them: the notes page
// edits devotional notes as plain text, which would spoil an insight's version array, so insights are
// only shown here, with a way on to the insight hub where they are managed.
class InsightVersionsScreen : public Page {
    Q_OBJECT
public:
    using PageMaker = std::function<QWidget*()>;

    // `insightHub` makes the hub page for the link (unset: a plain InsightHubScreen).
    InsightVersionsScreen(const QString& key, const QString& title, const QString& source,
                          PageMaker insightHub = {}, QWidget* parent = nullptr);

    RecordListView* list() const { return m_list; }
    QPushButton* hubButton() const { return m_hubButton; }

private:
    PageMaker m_insightHub;
    RecordListView* m_list;
    QPushButton* m_hubButton;
};

} // namespace lumavo
