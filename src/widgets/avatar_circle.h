#pragma once

#include <QWidget>

namespace lumavo {

// A preset avatar: a circle in the preset's colour holding its glyph in white, optionally with the small
// pencil badge at its lower right (the profile page) or a ring around it (the chosen one in the sheet).
// A tap emits clicked().
class AvatarCircle : public QWidget {
    Q_OBJECT
public:
    explicit AvatarCircle(qint64 index, qreal radius, QWidget* parent = nullptr);
    void setIndex(qint64 index);
    qint64 index() const { return m_index; }
    void setEditBadge(bool on);
    void setRing(bool on);
    bool hasRing() const { return m_ring; }
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    qint64 m_index;
    qreal m_radius;
    bool m_badge = false;
    bool m_ring = false;
};

} // namespace lumavo
