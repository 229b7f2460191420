/*
 * Builds the four-skin catalogue once, as a static array, and answers lookups from it by position
 * or by id. onCard makes an accent readable on a dark skin's cards by converting it to hue,
 * saturation and lightness, raising the lightness and capping the saturation, then converting it
 * back with the original alpha. Light skins pass the colour through unchanged. onCardBorder
 * applies the same lift and then replaces the alpha with a fixed opacity.
 */
#include "services/reader_skin.h"

#include <algorithm>
#include <cmath>

namespace lumavo {

namespace {

// Channels are given as ARGB integers; the id is read as Latin-1 and the name as UTF-16.
ReaderSkin makeSkin(const char* id, const char16_t* name, QRgb background, QRgb card, QRgb text,
                    QRgb textSecondary, QRgb accent, QRgb muted, QRgb border, bool dark) {
    return ReaderSkin{QString::fromLatin1(id),      QString::fromUtf16(name),
                      QColor::fromRgba(background), QColor::fromRgba(card),
                      QColor::fromRgba(text),       QColor::fromRgba(textSecondary),
                      QColor::fromRgba(accent),     QColor::fromRgba(muted),
                      QColor::fromRgba(border),     dark};
}

// Hue, saturation and lightness in double precision: QColor's own HSL works in float and 16-bit steps,
// which moves the result of onCard by a unit now and then.
struct Hsl {
    // s and l run from 0 to 1.
    double h = 0; // degrees, 0..360
    double s = 0;
    double l = 0;
};

// Alpha is ignored here; fromHsl takes it back as a separate argument.
Hsl toHsl(const QColor& c) {
    const double r = c.red() / 255.0, g = c.green() / 255.0, b = c.blue() / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const double delta = mx - mn;
    Hsl out;
    out.l = (mx + mn) / 2;
    if (delta > 0) {
        // The hue sector follows the largest channel. For example, pure blue (0,0,1) gives
        // 60*(0+4) = 240.
        if (mx == r)
            out.h = 60 * std::fmod((g - b) / delta, 6.0);
        else if (mx == g)
            out.h = 60 * ((b - r) / delta + 2);
        else
            out.h = 60 * ((r - g) / delta + 4);
        // fmod keeps the sign, so red above blue can go negative. For example, (1,0,0.5) gives
        // 60*(-0.5) = -30, which becomes 330.
        if (out.h < 0)
            out.h += 360;
        // The denominator is 0 only at l = 0 or 1. The clamp absorbs rounding above 1, and a grey
        // (delta 0) keeps hue and saturation at 0.
        const double denom = 1 - std::abs(2 * out.l - 1);
        out.s = denom > 0 ? std::clamp(delta / denom, 0.0, 1.0) : 0.0;
    }
    return out;
}

// Worked example: h 240, s 1, l 0.5 gives chroma 1 and hp 4, so x is 0. The hp < 5 branch sets b =
// 1, and with m = 0 the result is (0,0,255).
QColor fromHsl(const Hsl& hsl, int alpha) {
    const double chroma = (1 - std::abs(2 * hsl.l - 1)) * hsl.s;
    const double hp = hsl.h / 60;
    const double x = chroma * (1 - std::abs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1)
        r = chroma, g = x;
    else if (hp < 2)
        r = x, g = chroma;
    else if (hp < 3)
        g = chroma, b = x;
    else if (hp < 4)
        g = x, b = chroma;
    else if (hp < 5)
        r = x, b = chroma;
    else
        r = chroma, b = x;
    const double m = hsl.l - chroma / 2;
    // Rounding and then clamping keeps every channel within 0..255 even when floating error pushes
    // v + m slightly outside 0..1.
    auto channel = [m](double v) { return std::clamp(static_cast<int>(std::lround((v + m) * 255)), 0, 255); };
    return QColor(channel(r), channel(g), channel(b), alpha);
}

} // namespace

const std::array<ReaderSkin, 4>& ReaderSkin::all() {
    static const std::array<ReaderSkin, 4> skins{
        makeSkin("paper", u"羊皮纸", 0xFFF5F0EA, 0xFFFFFFFF, 0xFF3A2A1A, 0xFF6B5344, 0xFF8B7355, 0xFF9A8C7A,
                 0xFFE8DFD3, false),
        makeSkin("white", u"素白", 0xFFF6F6F6, 0xFFFFFFFF, 0xFF2B2B2B, 0xFF4F4F4F, 0xFF6E6E6E, 0xFF9A9A9A,
                 0xFFE4E4E4, false),
        makeSkin("green", u"护眼绿", 0xFFE6EFE3, 0xFFFBFEF8, 0xFF2C3A28, 0xFF4E5F49, 0xFF6E8068, 0xFF93A38D,
                 0xFFD3E0CD, false),
        makeSkin("night", u"夜间", 0xFF161616, 0xFF262626, 0xFFE9E2D6, 0xFFC4BBA9, 0xFF9C9484, 0xFF7D7668,
                 0xFF3E3E3E, true),
    };
    return skins;
}

const ReaderSkin& ReaderSkin::paper() {
    return all()[0];
}
const ReaderSkin& ReaderSkin::white() {
    return all()[1];
}
const ReaderSkin& ReaderSkin::green() {
    return all()[2];
}
const ReaderSkin& ReaderSkin::night() {
    return all()[3];
}

std::optional<ReaderSkin> ReaderSkin::byId(const QString& id) {
    for (const auto& skin : all())
        if (skin.id == id)
            return skin;
    return std::nullopt;
}

QColor ReaderSkin::onCard(const QColor& color) const {
    if (!dark)
        return color;
    Hsl hsl = toHsl(color);
    // Pure blue becomes l 0.58, s 0.75: chroma 0.63 and m 0.265, so the result is (68,68,228).
    hsl.l = std::max(hsl.l, 0.58);
    hsl.s = std::min(hsl.s, 0.75);
    return fromHsl(hsl, color.alpha());
}

QColor ReaderSkin::onCardBorder(const QColor& color) const {
    // The opacity replaces the colour's own, rounded to 8 bits (115 and 51).
    QColor out = dark ? onCard(color) : color;
    out.setAlpha(static_cast<int>(std::lround(255 * (dark ? 0.45 : 0.20))));
    return out;
}

} // namespace lumavo
