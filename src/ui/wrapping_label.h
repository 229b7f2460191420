#pragma once

#include "ui/height_cache.h"

#include <QLabel>

namespace lumavo {

// A plain-text label that wraps, and keeps its heights by width. Qt's label lays its text out again for
// every height it is asked, and a page's layout asks each label many times at several widths: on a long
// page every change of size re-measures every label. Kept until the text, font, style or margins change.
//
//     auto* note = new WrappingLabel(text);   // plain text, word wrap on
class WrappingLabel : public QLabel {
    Q_OBJECT
public:
    explicit WrappingLabel(const QString& text = {}, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    bool event(QEvent* e) override;

private:
    mutable HeightCache m_heights;
    mutable QString m_measured; // the text the heights belong to
};

} // namespace lumavo
