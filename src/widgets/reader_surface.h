#pragma once

#include "ui/theme.h"

#include <QEvent>
#include <QFont>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace lumavo {

// Wraps a reading page (with its app bar) so that its texts follow the reader's text size and font
// (ReaderSettings). On every change it restyles what is already there; nothing is rebuilt, so typed text,
// selections and scroll positions stay.
//
//     stack->push(new ReaderSurface(new SectionDetailScreen(...)));
//
// How texts inside take part:
// - Texts that keep the inherited font get the scaled size and the reader family through Qt's font
//   inheritance (the surface sets its own font).
// - A widget with a size of its own: ReaderSurface::setTextStyle(label, style) gives it
//   fontFor(label, style) now, when it is first shown or moved, and after every change.
// - Widgets that style themselves (StyledText, the note tiles) call fontFor() when they restyle, and
//   restyle when they receive settingsChangedEvent(), which the surface sends to every widget inside it
//   after a change.
// Fonts from fontFor() leave the family unset, so the reader font (or, for "system", the theme's) applies;
// a family set on purpose ("Times New Roman", the icon font) stays.
class ReaderSurface : public QWidget {
    Q_OBJECT
public:
    // Takes `child` and fills itself with it.
    explicit ReaderSurface(QWidget* child, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    // What the surface applies now.
    double textScale() const { return m_scale; }
    const std::optional<QString>& fontFamily() const { return m_family; }

    // The surface around `w` (or `w` itself), or null.
    static ReaderSurface* of(const QWidget* w);
    // The text scale for texts inside `w`: its surface's, 1 outside any surface.
    static double scaleFor(const QWidget* w);
    // The style as a font for a text inside `w`: size × scale (fractions kept), weight, letter spacing;
    // no family of its own.
    static QFont fontFor(const QWidget* w, const TextStyle& style);
    // Gives `w` fontFor(w, style), and again whenever it could change (see above).
    static void setTextStyle(QWidget* w, const TextStyle& style);

    // Sent (not posted) to every widget inside a surface after its scale or font changed.
    static QEvent::Type settingsChangedEvent();

signals:
    // After a change has been applied to everything inside.
    void restyled();

private:
    void apply(bool notify);

    QPointer<QWidget> m_child;
    double m_scale = 1.0;
    std::optional<QString> m_family;
};

} // namespace lumavo
