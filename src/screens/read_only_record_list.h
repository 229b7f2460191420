#pragma once

#include "core/async.h"
#include "ui/page.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>

class QListView;

namespace lumavo {

// A page listing records that can only be read: white rounded cards, 10 apart, with a thin border in
// the page's colour, each a bold title (with an optional tag at its right) over a body in smaller type.
// The list is a model and a painted delegate, so thousands of long entries cost no widgets.
class ReadOnlyRecordList : public Page {
    Q_OBJECT
public:
    struct Item {
        QString title;
        QString tag; // e.g. "已应允"; empty: none
        QString body;
        friend bool operator==(const Item&, const Item&) = default;
    };
    struct Look {
        QColor border;
        QColor tagColor;
        qreal bodyLineHeight = 1.7;
    };
    // `load` runs once, after the page is first shown; a throw counts as no items.
    ReadOnlyRecordList(const QString& title, const QString& emptyText, Look look,
                       std::function<QList<Item>()> load, QWidget* parent = nullptr);
    ~ReadOnlyRecordList() override;

    bool isLoading() const { return m_loading; }
    const QList<Item>& items() const { return m_items; }
    QListView* view() const { return m_view; }

signals:
    void loaded();

private:
    QCoro::Task<void> load();

    QString m_emptyText;
    Look m_look;
    std::function<QList<Item>()> m_load;
    bool m_loading = true;
    QList<Item> m_items;
    QListView* m_view = nullptr;
    LifeToken m_life;
};

} // namespace lumavo
