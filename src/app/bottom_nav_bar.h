#pragma once

#include <QWidget>

class QToolButton;

namespace lumavo {

// The main screen's row of tabs: an icon over a label each; the current one in the primary colour.
class BottomNavBar : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString icon;
        QString label;
    };
    explicit BottomNavBar(const QList<Item>& items, QWidget* parent = nullptr);
    void setCurrentIndex(int index);
    int currentIndex() const { return m_current; }
    QToolButton* button(int index) const { return m_buttons.value(index); }

signals:
    // Every tap, also on the current item.
    void tapped(int index);

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void restyle();
    QList<Item> m_items;
    QList<QToolButton*> m_buttons;
    int m_current = 0;
};

} // namespace lumavo
