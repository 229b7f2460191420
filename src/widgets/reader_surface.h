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
// How texts inside take part (the app's style sheet turns off Qt's own font inheritance, so every font
// here is set explicitly):
// - Widgets without a font of their own (a plain QLabel) get the app's base font at the reader's size and
//   family from the surface, now and when they are first polished inside it.
// - A widget with a size of its own: ReaderSurface::setTextStyle(label, style) gives it
//   fontFor(label, style) now, when it is first shown or moved, and after every change.
// - Widgets that style themselves (StyledText, the note tiles) call fontFor() when they restyle, and
//   restyle when they receive settingsChangedEvent(), which the surface sends to every widget inside it
//   after a change.
// Any other widget that sets a font of its own (an icon, a "Times New Roman" run) is left alone.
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
    // The style as a font for a text inside `w`: the reader family (the app's outside a surface or for
    // "system"), size × scale (fractions kept), weight and letter spacing.
    static QFont fontFor(const QWidget* w, const TextStyle& style);
    // Gives `w` fontFor(w, style), and again whenever it could change (see above).
    static void setTextStyle(QWidget* w, const TextStyle& style);

    // Sent (not posted) to every widget inside a surface after its scale or font changed.
    static QEvent::Type settingsChangedEvent();

signals:
    // After a change has been applied to everything inside.
    void restyled();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void apply(bool notify);
    // Watches `w` and everything inside it for new children, and gives the plain texts the reader font.
    void adopt(QWidget* w);
    void stylePlain(QWidget* w);

    QPointer<QWidget> m_child;
    double m_scale = 1.0;
    std::optional<QString> m_family;
};

} // namespace lumavo
