#include "ui/wrapping_label.h"

#include <QEvent>

namespace lumavo {

WrappingLabel::WrappingLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
}

int WrappingLabel::heightForWidth(int width) const {
    // setText() is not virtual: a new text shows here first.
    if (text() != m_measured) {
        m_heights.clear();
        m_measured = text();
    }
    if (auto it = m_heights.constFind(width); it != m_heights.constEnd())
        return *it;
    if (m_heights.size() > 16)
        m_heights.clear();
    const int height = QLabel::heightForWidth(width);
    m_heights.insert(width, height);
    return height;
}

bool WrappingLabel::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ContentsRectChange:
    case QEvent::Polish:
        m_heights.clear();
        break;
    default:
        break;
    }
    return QLabel::event(e);
}

} // namespace lumavo
