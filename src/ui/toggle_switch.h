#pragma once

#include <QAbstractButton>
#include <QColor>

namespace lumavo {

// An on/off switch: a rounded track with a round thumb, the track in `activeColor` when on. Checkable;
// clicking or Space flips it and emits toggled().
class ToggleSwitch : public QAbstractButton {
    Q_OBJECT
public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    void setActiveColor(const QColor& color);
    QSize sizeHint() const override { return {44, 26}; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    QColor m_active = QColor(0xFFD4A574);
};

} // namespace lumavo
