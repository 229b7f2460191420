#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace lumavo {

// The bar across the top of a page: back button, title (one line, cut with an ellipsis), action buttons.
// Its colours follow the theme's app bar unless set.
//
//     auto* share = bar->addAction("share", "分享");
//     connect(share, &QToolButton::clicked, ...);
class AppBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 56;

    explicit AppBar(QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const { return m_title; }
    QLabel* titleLabel() const { return m_titleLabel; }
    // A smaller second line under the title; hidden while empty.
    void setSubtitle(const QString& subtitle);
    QString subtitle() const { return m_subtitle; }
    QLabel* subtitleLabel() const { return m_subtitleLabel; }

    // Shown or hidden for good; until this is called the page decides (hidden on a stack's first page).
    void setBackVisible(bool visible);
    void setImpliedBackVisible(bool visible);
    QToolButton* backButton() const { return m_back; }

    // An icon button at the right end, in the order added.
    QToolButton* addAction(const QString& iconName, const QString& toolTip);
    // Any widget at the right end (a chip, a counter).
    void addTrailingWidget(QWidget* w);

    // Invalid colours follow the theme.
    void setBackground(const QColor& color);
    void setForeground(const QColor& color);
    QColor background() const;
    QColor foreground() const;

signals:
    void backClicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void refreshTitle();
    void refreshColors();
    QToolButton* makeIconButton(const QString& iconName, const QString& toolTip);

    void applyBackVisible(bool visible);

    QString m_title;
    QString m_subtitle;
    bool m_backExplicit = false;
    QColor m_background, m_foreground;
    QHBoxLayout* m_layout;
    QToolButton* m_back;
    QLabel* m_titleLabel;
    QLabel* m_subtitleLabel;
    QList<QToolButton*> m_actions;
    QList<QPair<QToolButton*, QString>> m_icons;
};

} // namespace lumavo
