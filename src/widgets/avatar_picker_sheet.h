#pragma once

#include <QWidget>
#include <qcoro/qcorotask.h>

namespace lumavo {

class AvatarCircle;

// The sheet "选择头像": the ten presets five to a row, the one in use ringed; a tap closes it with that
// preset's index.
class AvatarPickerSheet : public QWidget {
    Q_OBJECT
public:
    explicit AvatarPickerSheet(qint64 currentIndex, QWidget* parent = nullptr);
    // The chosen index, or -1 when the sheet was closed without a choice.
    static QCoro::Task<int> pick(QWidget* anyWidgetInWindow, qint64 currentIndex);
    AvatarCircle* preset(int index) const;

private:
    qint64 m_currentIndex;
};

} // namespace lumavo
