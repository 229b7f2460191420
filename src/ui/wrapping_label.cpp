/*
 * Caches QLabel's heightForWidth results by width, tied to the text they were measured for:
 * heightForWidth drops the cache when the text has changed, and event() drops it on font, style,
 * margin or polish changes.
 */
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
    // A width not yet cached is measured by QLabel itself.
    return m_heights.at(width, [this](int w) { return QLabel::heightForWidth(w); });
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
