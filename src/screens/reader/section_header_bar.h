#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QToolButton;

namespace lumavo {

class ElidedLabel;

// The reading page's collapsing header: tall with the title (and subtitle) at its bottom left while the
// page is at its top, shrinking to a toolbar as the page scrolls, with the back arrow and the action
// buttons always in reach. A section's header also carries the thin reading-progress line at its bottom.
//
//     auto* bar = new SectionHeaderBar(SectionHeaderBar::Style::Section, title, subtitle, page);
//     bar->setScrollOffset(scrollBar->value());   // on every scroll
class SectionHeaderBar : public QWidget {
    Q_OBJECT
public:
    enum class Style { Section, Stopover };
    static constexpr int kToolbarHeight = 56;
    static constexpr int kProgressLine = 3;

    SectionHeaderBar(Style style, const QString& title, const QString& subtitle = {},
                     QWidget* parent = nullptr);

    Style style() const { return m_style; }
    // 140 (a stopover's 120), or taller when the whole title and subtitle need more room at this width
    // and text size: the title wraps rather than being cut.
    int expandedHeight() const { return m_expanded; }
    int collapsedHeight() const;
    // 0 while fully expanded, 1 once collapsed to the toolbar.
    qreal collapse() const;
    void setScrollOffset(int px);

    // 0..1, shown only by a section's header.
    void setProgress(double progress);
    double progress() const { return m_progress; }

    // A blank widget for the top of the page's column that keeps the expanded header's height.
    QWidget* headerRoom();

    QToolButton* backButton() const { return m_back; }
    // A white icon button at the right end, in the order added.
    QToolButton* addAction(const QString& iconName, const QString& toolTip, const QString& objectName);
    ElidedLabel* titleLabel() const { return m_title; }
    ElidedLabel* subtitleLabel() const { return m_subtitle; }

    QSize sizeHint() const override;

signals:
    void backClicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QToolButton* makeButton(const QString& iconName, const QString& toolTip);
    void placeTexts();
    // Works the expanded height out again; follows it with the header's own height and its room.
    void updateHeights();

    Style m_style;
    int m_offset = 0;
    int m_expanded = 0;
    QPointer<QWidget> m_room;
    double m_progress = 0;
    QToolButton* m_back;
    QList<QToolButton*> m_actions;
    ElidedLabel* m_title;
    ElidedLabel* m_subtitle;
};

} // namespace lumavo
