#include "ui/buttons.h"

#include <QStyle>

namespace lumavo {

void setButtonRole(QPushButton* button, ButtonRole role) {
    static constexpr const char* names[] = {"text", "raised", "outlined", "destructive"};
    button->setProperty("buttonRole", QString::fromLatin1(names[int(role)]));
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoDefault(false);
    // A property selector is matched at polish time: polish again for a button already shown.
    button->style()->unpolish(button);
    button->style()->polish(button);
}

QPushButton* makeButton(const QString& text, ButtonRole role, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    setButtonRole(b, role);
    return b;
}

} // namespace lumavo
