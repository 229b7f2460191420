#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace lumavo {

// A row that opens and closes the widgets under it by a tap on its header: leading widget, title,
// optional subtitle, and an unfold icon at the end.
//
//     auto* row = new ExpandableRow("我的反思 03.3.2 里");
//     row->setSubtitle("2 个叩问");
//     auto* l = new QVBoxLayout(row->body());     // what opens
//     row->setExpanded(true);
class ExpandableRow : public QWidget {
    Q_OBJECT
public:
    explicit ExpandableRow(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    void setSubtitle(const QString& subtitle);
    QLabel* titleLabel() const { return m_title; }
    QLabel* subtitleLabel() const { return m_subtitle; }
    // Replaces the leading widget (none at first); the row takes it.
    void setLeading(QWidget* w);
    // Replaces the unfold icon at the end; the row takes it.
    void setTrailing(QWidget* w);
    QWidget* header() const { return m_header; }
    QWidget* body() const { return m_body; }
    void setHeaderMargins(const QMargins& m);

    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }

signals:
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshIcon();

    QWidget* m_header;
    QHBoxLayout* m_headerLayout;
    QWidget* m_leading = nullptr;
    QLabel* m_title;
    QLabel* m_subtitle;
    QWidget* m_trailing;
    QLabel* m_icon;
    QWidget* m_body;
    bool m_expanded = false;
};

} // namespace lumavo
