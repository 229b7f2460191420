#pragma once

#include <QPushButton>
#include <QString>

namespace lumavo {

// The looks of the theme's buttons (see Theme::styleSheet()).
enum class ButtonRole {
    Text,        // flat, in the primary colour
    Raised,      // filled with the primary colour, white text
    Outlined,    // flat with a thin outline
    Destructive, // flat, in the error colour
};

// A push button in one of the theme's looks: makeButton("立即更新", ButtonRole::Raised).
QPushButton* makeButton(const QString& text, ButtonRole role, QWidget* parent = nullptr);
// Gives an existing button one of the looks.
void setButtonRole(QPushButton* button, ButtonRole role);

} // namespace lumavo
