#pragma once

#include "core/async.h"
#include "core/note_entry.h"
#include "ui/page.h"
#include "widgets/record_row.h"

#include <QList>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QLineEdit;
class QStackedWidget;

namespace lumavo {

class RecordListView;

// "我的心得" of the devotional part: the devotional notes and the insight notes in one list, newest first,
// with a search over titles, sources and texts. A devotional note opens in its editing sheet, an insight
// read-only with a link to the insight hub. The cards are painted rows, so a keystroke in the search
// field only picks which of them show.
class MyNotesScreen : public Page {
    Q_OBJECT
public:
    using PageMaker = std::function<QWidget*()>;

    // `insightHub` makes the insight hub for the read-only insight page's link (unset: a plain one).
    explicit MyNotesScreen(PageMaker insightHub = {}, QWidget* parent = nullptr);
    ~MyNotesScreen() override;

    bool isLoaded() const { return m_loaded; }
    const QList<NoteEntry>& entries() const { return m_entries; }
    QLineEdit* searchField() const { return m_search; }
    RecordListView* list() const { return m_list; }
    // The centred message shown when nothing is listed; empty while cards show.
    QString emptyMessage() const;

    // Reads the notes and insights again.
    QCoro::Task<void> reload();

signals:
    void loaded();

private:
    QCoro::Task<void> openEntry(NoteEntry entry);
    void applySearch();

    LifeToken m_life;
    PageMaker m_insightHub;
    QList<NoteEntry> m_entries;
    QList<RecordRow> m_cards; // one per entry, made once per load
    bool m_loaded = false;
    QStackedWidget* m_stack;
    QLineEdit* m_search;
    QStackedWidget* m_listStack;
    RecordListView* m_list;
    QLabel* m_empty;
};

} // namespace lumavo
