/*
 * Measures how a widget's text reads in a grabbed window image: the commonest colour in the text's
 * box is taken as the card, and the colour there with the greatest contrast against it as the ink.
 */
#include "support/text_on_card.h"

#include <QHash>
#include <QWidget>
#include <cmath>

namespace lumavo::test {

namespace {

double luminance(const QColor& c) {
    // Turns each sRGB channel in 0..1 into linear light before weighting, so white gives 1 and
    // black gives 0.
    auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // The 0.05 keeps the ratio finite for black: white on black is 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TextOnCard textOnCard(const QImage& shot, QWidget* window, QWidget* text) {
    TextOnCard out;
    const qreal dpr = shot.devicePixelRatio();
    // Widget coordinates are logical; the image's device pixel ratio maps them to its pixels, so
    // (10, 20) at ratio 2 becomes (20, 40).
    const QRect box(text->mapTo(window, QPoint(0, 0)) * dpr, text->size() * dpr);
    const QRect r = box.intersected(shot.rect());
    if (r.isEmpty())
        return out;
    QHash<QRgb, int> counts;
    // Alpha is forced opaque, so one colour at two alphas is counted once.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[shot.pixel(x, y) | 0xFF000000u];
    QRgb card = 0;
    int most = -1;
    // A tie keeps the first key met in hash order.
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) {
            most = it.value();
            card = it.key();
        }
    out.card = QColor::fromRgb(card);
    // Ink starts as the card at contrast 1, so a box of one colour reports 1.
    out.ink = out.card;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const QColor c = QColor::fromRgb(it.key());
        const double k = contrastRatio(c, out.card);
        if (k > out.contrast) {
            out.contrast = k;
            out.ink = c;
        }
    }
    return out;
}

} // namespace lumavo::test
