#pragma once

#include "core/async.h"
#include "ui/page.h"
#include "widgets/record_row.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <qcoro/qcorotask.h>

class QLabel;
class QStackedWidget;
class QToolButton;

namespace lumavo {

class RecordListView;

// What the three record hubs (reflections, action plans, insights) share: the app bar with its export and
// import button, the spinner of the first load, the empty text, the painted list, and the deletions, which
// act on the stored keys the rows were read from and reload the page afterwards.
class RecordHubPage : public Page {
    Q_OBJECT
public:
    // Makes the page that the export and import button opens; unset, a placeholder stands in for it.
    using PageMaker = std::function<QWidget*()>;

    RecordHubPage(const QString& title, PageMaker recordsPage, QWidget* parent);
    ~RecordHubPage() override;

    RecordListView* list() const { return m_list; }
    QToolButton* recordsButton() const { return m_recordsButton; }
    // True until the first load has ended.
    bool isLoading() const { return m_loading; }
    // Whether the empty text shows, and what it says (title and text joined by "\n").
    bool showsEmpty() const;
    QString emptyText() const;

    // Reads the store again and shows what it holds.
    void reload();

signals:
    void reloaded();

protected:
    // What a row's button does.
    struct Action {
        enum class Kind { DeleteVersion, Erase };
        Kind kind = Kind::Erase;
        QStringList keys; // the stored keys it acts on, one after the other
        QString id;       // the version, for DeleteVersion
        // A dialog asks first unless the title is empty.
        QString confirmTitle, confirmText;
    };

    // Reads the store and ends with showRows() or showEmpty(); checks `life` after every wait.
    virtual QCoro::Task<void> load(LifeToken::Watch life) = 0;
    void showRows(QList<RecordRow> rows, QList<Action> actions);
    void showEmpty(const QString& icon, const QString& title, const QString& text);
    // Which action a row's button runs; -1 for none. Version and cell rows and item heads carry it in ref.
    virtual int actionOf(const RecordRow& row, int button) const;
    virtual void onRowClicked(const RecordRow& row) { Q_UNUSED(row) }
    // Pushes a page; the rows are read again on its return when profileRefresh moved meanwhile.
    void push(QWidget* page);

    LifeToken m_life;

private:
    QCoro::Task<void> runLoad();
    QCoro::Task<void> pushAndFollow(QWidget* page);
    QCoro::Task<void> runAction(Action action);

    PageMaker m_recordsPage;
    QToolButton* m_recordsButton;
    QStackedWidget* m_stack;
    RecordListView* m_list;
    QWidget* m_empty;
    QLabel* m_emptyIcon;
    QLabel* m_emptyTitle;
    QLabel* m_emptyText;
    QList<Action> m_actions;
    bool m_loading = true;
    bool m_busy = false; // a deletion is running; further taps wait for its reload
};

} // namespace lumavo
