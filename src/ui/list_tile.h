#pragma once

#include <QColor>
#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace lumavo {

// A row of a settings or entry list: a leading icon, a title with an optional subtitle under it, and an
// optional trailing widget (a switch, an arrow, a grey note). A tap anywhere on it emits clicked().
class ListTile : public QWidget {
    Q_OBJECT
public:
    ListTile(const QString& icon, const QString& title, const QString& subtitle = {},
             QWidget* parent = nullptr);

    // Invalid colours follow the theme.
    void setIconColor(const QColor& color);
    void setTitleColor(const QColor& color);
    void setSubtitle(const QString& subtitle);
    QString title() const;
    QString subtitle() const;
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    // Takes the widget; a second one replaces the first.
    void setTrailing(QWidget* trailing);
    QWidget* trailing() const { return m_trailing; }
    // The small forward arrow of a row that opens a page; an invalid colour follows the theme.
    void setArrow(const QColor& color = {});

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    void enterEvent(QEnterEvent* e) override;
    void leaveEvent(QEvent* e) override;

private:
    void restyle();
    QString m_iconName;
    QColor m_iconColor, m_titleColor, m_arrowColor;
    QLabel* m_arrow = nullptr;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QHBoxLayout* m_layout;
    QWidget* m_trailing = nullptr;
    bool m_hover = false;
};

} // namespace lumavo
