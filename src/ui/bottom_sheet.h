#pragma once

#include "ui/overlay.h"

#include <QColor>
#include <QStringView>

class QPainter;
class QRectF;
class QScrollArea;

namespace lumavo {

struct BottomSheetOptions {
    // A tap on the dimmed window or Esc closes the sheet with -1.
    bool dismissible = true;
    // The sheet's height limit as a share of the window's height.
    qreal maxHeightFraction = 0.9;
    // Invalid: the theme's card colour. Qt::transparent: the content paints its own card.
    QColor background;
    qreal topRadius = 16;
    int maxWidth = 640;
    // Wraps the content in a scroll area, for content taller than the limit.
    bool scrollable = true;
    // A small grab handle above the content.
    bool dragHandle = false;
};

// A modal bottom sheet over the window: dims it and slides a panel with rounded top corners up from the
// bottom edge, as tall as its content (up to the limit).
//
//     auto* content = new FeedbackSheetContent(...);
//     const int r = co_await BottomSheet::show(this, content);    // -1: dismissed
//     // inside the content: BottomSheet::close(this, 1);
//
// The sheet owns the content and deletes it after the awaiting code has resumed. The content's own
// autoFillBackground is turned off (the panel is painted by the sheet): give the colour in the options, or
// paint a card of its own on a transparent sheet.
class BottomSheet : public Overlay {
    Q_OBJECT
public:
    // Opens a sheet with `content`; completes with the result when it closes.
    static QCoro::Task<int> show(QWidget* anyWidgetInWindow, QWidget* content,
                                 BottomSheetOptions options = {});
    // Opens it without waiting; await result() on the returned sheet if needed.
    static BottomSheet* open(QWidget* anyWidgetInWindow, QWidget* content, BottomSheetOptions options = {});
    // Closes the sheet that holds `contentOrChild`.
    static bool close(QWidget* contentOrChild, int result = -1);
    using Overlay::close;
    // The sheet that holds `w`, or null.
    static BottomSheet* of(QWidget* w);

    QWidget* content() const { return m_content; }
    QWidget* panel() const { return m_panel; }

protected:
    void layoutContent() override;
    QRect panelRect() const override;
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    BottomSheet(QWidget* anyWidgetInWindow, QWidget* content, BottomSheetOptions options);
    int contentHeightFor(int width) const;

    BottomSheetOptions m_options;
    QWidget* m_panel;
    QWidget* m_content;
    QScrollArea* m_scroll = nullptr;
};

// The scrolling body of a sheet's content: frameless, no horizontal bar, transparent so the sheet's own
// background shows. Transparent by palette, not by style sheet: a style sheet would stop fonts reaching
// the texts inside.
QScrollArea* makeSheetScrollArea(const QString& objectName, QWidget* parent);

// A slim vertical scroll bar for a sheet's body (8 px wide, no track, no arrows): `margin` as in CSS
// around a rounded handle in `handle`, at least `minHandle` px long.
QString sheetScrollBarStyle(const QColor& handle, QStringView margin = u"4px 2px 4px 0", int minHandle = 32);

// Paints a sheet's card: `r` in `fill` with rounded top corners of `radius` (at most half its height).
// Also for content that paints its own card on a transparent sheet.
void paintSheetCard(QPainter& p, const QRectF& r, qreal radius, const QColor& fill);
// Paints the grab handle, a 40 x 4 bar centred in `r`, its top `top` below the top of `r`.
void paintSheetHandle(QPainter& p, const QRectF& r, qreal top, const QColor& color);

} // namespace lumavo
