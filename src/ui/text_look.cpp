/*
 * Builds text styles that set only a pixel size and, on request, a bold weight, and colours a
 * widget's text through its palette.
 */
#include "ui/text_look.h"

#include <QWidget>

namespace lumavo {

TextStyle TextLook::sized(qreal px, bool bold) {
    TextStyle style;
    style.fontSize = px;
    if (bold)
        style.weight = QFont::Bold;
    return style;
}

void TextLook::setColor(QWidget* w, const QColor& color) {
    QPalette pal = w->palette();
    pal.setColor(QPalette::WindowText, color);
    w->setPalette(pal);
}

} // namespace lumavo
