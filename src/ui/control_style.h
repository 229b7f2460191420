#pragma once

#include <QProxyStyle>

namespace lumavo {

// The platform's style, but for the indicators of check boxes and radio buttons, which it draws from
// colours of its own choosing (dark outlines on the dark look's near-black cards): here they take the
// look's text colour for their outline and the accent for their checked face, each kept readable against
// what lies behind them, so they follow both looks.
class ControlStyle : public QProxyStyle {
    Q_OBJECT
public:
    ControlStyle();

    // Puts one in place for the application, once; later calls do nothing.
    static void install();

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
};

} // namespace lumavo
