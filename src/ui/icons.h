#pragma once

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

class QLabel;

namespace lumavo {

// Glyphs of the embedded Material Icons font by their usual names ("menu_book", "check_circle").
// The font has the regular set only: a name ending "_outlined", "_rounded" or "_sharp" takes the regular
// "_outline" glyph when there is one ("person_outlined" -> person_outline), else the plain one
// ("home_outlined" -> home). Fonts::install() must have run.
//
//     button->setIcon(Icons::icon("settings", Qt::white));
//     auto* mark = Icons::label("check_circle", 64, QColor(0xFF4CAF50), this);
class Icons {
public:
    // 0 when the name is not known.
    static char32_t codepoint(QStringView name);
    // The glyph as text for Icons::font(); empty when the name is not known.
    static QString glyph(QStringView name);
    static QFont font(qreal pixelSize);
    // Draws at any size; disabled icons at 38 % opacity.
    static QIcon icon(QStringView name, const QColor& color);
    static QPixmap pixmap(QStringView name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
    // A label showing the glyph in the icon font, `size` pixels square.
    static QLabel* label(QStringView name, int size, const QColor& color, QWidget* parent = nullptr);
    // Recolours a label made by label().
    static void setColor(QLabel* label, const QColor& color);
    // Every name of the table, in order.
    static QStringList names();
};

} // namespace lumavo
