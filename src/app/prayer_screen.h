#pragma once

#include "core/async.h"
#include "core/json_util.h"
#include "ui/page.h"

#include <QList>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace lumavo {

class RecordListView;
struct RecordRow;

// "我的祷告": the prayer items under two tabs, ongoing and answered, newest first. "+" opens the add sheet;
// a card marks its item answered or ongoing again, or deletes it after a question. Every change is shown
// at once and the whole list stored; a store that refuses it says so, and the page goes back to what is
// stored. Each stored change bumps profileRefresh.
class PrayerScreen : public Page {
    Q_OBJECT
public:
    explicit PrayerScreen(QWidget* parent = nullptr);
    ~PrayerScreen() override;

    enum class Tab { Ongoing, Answered };
    Tab tab() const { return m_tab; }
    void setTab(Tab tab);
    const QList<Json>& items() const { return m_items; }
    bool isLoaded() const { return m_loaded; }

    RecordListView* list() const { return m_list; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* tabButton(Tab tab) const;
    // The centred line shown when the tab has no items; empty while cards show.
    QString emptyMessage() const;

    // Opens the add sheet; completes when it has closed and its prayer (if any) was stored.
    QCoro::Task<void> showAddPrayerSheet();

signals:
    // After each change has been stored or refused.
    void changed();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void rebuild();
    QCoro::Task<void> deletePrayer(qsizetype position, Json value);
    void toggleAnswered(qsizetype position, const Json& value);
    bool persist(const QList<Json>& before, const QString& failure);
    void placeAddButton();

    LifeToken m_life;
    QList<Json> m_items;
    QList<Json> m_shownItems; // the list as the cards were built from it
    Tab m_tab = Tab::Ongoing;
    bool m_loaded = false;
    QStackedWidget* m_stack;
    QPushButton* m_tabs[2];
    QStackedWidget* m_listStack;
    RecordListView* m_list;
    QLabel* m_empty;
    QPushButton* m_add;
};

} // namespace lumavo
