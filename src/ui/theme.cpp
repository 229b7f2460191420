/*
 * Defines the light and dark themes and turns a theme into a palette, an application font and a
 * style sheet. It can also blend two themes for a transition. Text styles are optional fields
 * layered onto a base font, so only what a style sets overrides that font. interpolate starts from
 * the target theme and blends only its colours, so every other field switches at once. bolden
 * raises each text style's weight by up to two hundred, and applyTheme pushes the palette, font
 * and sheet to the application.
 */
#include "ui/theme.h"

#include "ui/color_math.h"

#include <QApplication>
#include <algorithm>

namespace lumavo {

namespace {

// kSeed is the primary colour of both schemes, the raised button's background in both, and the
// light app bar's background.
constexpr QRgb kSeed = 0xFFD4A574;
constexpr QRgb kSecondary = 0xFF8B9A6D;

// Blends a toward b in RGB by t, alpha included: at t 0.5, channels 1.0 and 0.0 give 0.5. If
// either colour is invalid, b is taken unblended.
QColor lerp(const QColor& a, const QColor& b, qreal t) {
    if (!a.isValid() || !b.isValid())
        return b;
    const QColor x = a.toRgb(), y = b.toRgb();
    auto mix = [t](float p, float q) { return p + (q - p) * float(t); };
    return QColor::fromRgbF(mix(x.redF(), y.redF()), mix(x.greenF(), y.greenF()), mix(x.blueF(), y.blueF()),
                            mix(x.alphaF(), y.alphaF()));
}

// Everything except the colours comes from b. A role's colour blends only when both themes set it;
// otherwise b's setting, present or empty, stands.
TextTheme lerp(const TextTheme& a, const TextTheme& b, qreal t) {
    TextTheme out = b;
    for (int i = 0; i < kTextRoleCount; ++i) {
        const auto& from = a.styles[size_t(i)].color;
        auto& to = out.styles[size_t(i)].color;
        if (from && to)
            to = lerp(*from, *to, t);
    }
    return out;
}

// Gives every role the same colour and leaves the rest of each style untouched.
TextTheme colored(TextTheme theme, const QColor& color) {
    for (auto& s : theme.styles)
        s.color = color;
    return theme;
}

} // namespace

// Each unset field keeps the base font's value, and an empty family keeps the base family.
QFont TextStyle::font(const QFont& base, const QString& family) const {
    QFont f = base;
    if (!family.isEmpty())
        f.setFamilies({family});
    // The pixel size is rounded and kept at 1 or more, so 0.4 would round to 0 and become 1.
    if (fontSize)
        f.setPixelSize(std::max(1, qRound(*fontSize)));
    if (weight)
        f.setWeight(*weight);
    // Absolute spacing adds that many pixels between letters, and negative values draw them
    // closer.
    if (letterSpacing)
        f.setLetterSpacing(QFont::AbsoluteSpacing, *letterSpacing);
    return f;
}

TextTheme TextTheme::material() {
    // size, weight, letter spacing, line height (2021 type scale)
    struct Row {
        qreal size;
        QFont::Weight weight;
        qreal spacing;
        qreal lineHeight;
    };
    // One row per text role, in the roles' index order.
    static constexpr std::array<Row, kTextRoleCount> rows{{
        {57, QFont::Normal, -0.25, 64},
        {45, QFont::Normal, 0, 52},
        {36, QFont::Normal, 0, 44},
        {32, QFont::Normal, 0, 40},
        {28, QFont::Normal, 0, 36},
        {24, QFont::Normal, 0, 32},
        {22, QFont::Normal, 0, 28},
        {16, QFont::Medium, 0.15, 24},
        {14, QFont::Medium, 0.1, 20},
        {16, QFont::Normal, 0.5, 24},
        {14, QFont::Normal, 0.25, 20},
        {12, QFont::Normal, 0.4, 16},
        {14, QFont::Medium, 0.1, 20},
        {12, QFont::Medium, 0.5, 16},
        {11, QFont::Medium, 0.5, 16},
    }};
    TextTheme t;
    for (int i = 0; i < kTextRoleCount; ++i) {
        const Row& r = rows[size_t(i)];
        // The last value passed is the line height over the size, so the first row gives 64 / 57,
        // about 1.12. The third value is left empty.
        t.styles[size_t(i)] = TextStyle{r.size, r.weight, std::nullopt, r.spacing, r.lineHeight / r.size};
    }
    return t;
}

// A role without its own colour falls back to the scheme's onSurface. In darkTheme, only three
// body roles set one.
QColor Theme::textColor(TextRole role) const {
    if (const auto& c = textTheme[role].color)
        return *c;
    return colorScheme.onSurface;
}

// QFont() takes the application's default font as its base, and applyTheme sets that default to
// baseFont.
QFont Theme::font(TextRole role) const {
    return textTheme[role].font(QFont(), fontFamily);
}

QFont Theme::baseFont() const {
    return font(TextRole::BodyMedium);
}

QPalette Theme::palette() const {
    const QColor text = colorScheme.onSurface;
    const QColor button = colorScheme.surface;
    // QPalette(button, window) derives every role from these two colours, and the calls below then
    // set each role used explicitly.
    QPalette p(button, pageBackground);
    p.setColor(QPalette::Window, pageBackground);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, card.color);
    p.setColor(QPalette::AlternateBase, colorScheme.surface);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::BrightText, Qt::white);
    p.setColor(QPalette::Button, button);
    p.setColor(QPalette::ButtonText, text);
    // Dark themes shift the bevel shades further: lighter(150) is 50% brighter, against 4% in
    // light themes.
    p.setColor(QPalette::Light, button.lighter(isDark() ? 150 : 104));
    p.setColor(QPalette::Midlight, button.lighter(isDark() ? 125 : 102));
    p.setColor(QPalette::Mid, colorScheme.outline);
    p.setColor(QPalette::Dark, button.darker(isDark() ? 150 : 130));
    p.setColor(QPalette::Shadow, QColor(0, 0, 0, isDark() ? 160 : 90));
    p.setColor(QPalette::Highlight, primaryColor);
    p.setColor(QPalette::HighlightedText, colorScheme.onPrimary);
    p.setColor(QPalette::Link, primaryColor);
    p.setColor(QPalette::LinkVisited, primaryColor.darker(120));
    p.setColor(QPalette::PlaceholderText, color::withAlpha(text, 0.45));
    p.setColor(QPalette::ToolTipBase, QColor(0xE6616161));
    p.setColor(QPalette::ToolTipText, Qt::white);
    // Disabled text in these three roles is the active text colour at 38% alpha.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, color::withAlpha(text, 0.38));
    return p;
}

// Buttons and labels are matched by their buttonRole and appBarPart dynamic properties, and any
// other value gets no rule here.
QString Theme::styleSheet() const {
    const QColor onSurface = colorScheme.onSurface;
    const QColor rb = raisedButton.background;
    const int r = qRound(raisedButton.radius);
    QString s;
    // A raised button has no border and 8px 20px of padding. Its focus rule's 2px border plus 6px
    // 18px of padding adds up to the same, so focus never changes its size.
    s += QStringLiteral("QPushButton[buttonRole=\"raised\"]{background:%1;color:%2;border:none;"
                        "border-radius:%3px;padding:8px 20px;min-height:20px;}")
             .arg(color::css(rb), color::css(raisedButton.foreground))
             .arg(r);
    s += QStringLiteral("QPushButton[buttonRole=\"raised\"]:hover{background:%1;}")
             .arg(color::css(rb.lighter(106)));
    s += QStringLiteral("QPushButton[buttonRole=\"raised\"]:pressed{background:%1;}")
             .arg(color::css(rb.darker(110)));
    // The keyboard's focus: a ring in place of room the padding gives up, so the size stays.
    s += QStringLiteral("QPushButton[buttonRole=\"raised\"]:focus{border:2px solid %1;padding:6px 18px;}")
             .arg(color::css(focusRing()));
    s += QStringLiteral("QPushButton[buttonRole=\"raised\"]:disabled{background:%1;color:%2;}")
             .arg(color::css(color::withAlpha(onSurface, 0.12)),
                  color::css(color::withAlpha(onSurface, 0.38)));
    // Text, destructive and outlined buttons: flat, in their colour, with a light wash on hover.
    auto flat = [&](const char* role, const QColor& fg, const QString& border, const char* focusPadding) {
        const QString sel = QStringLiteral("QPushButton[buttonRole=\"%1\"]").arg(QLatin1String(role));
        // %1 repeats in every selector. The first arg fills %1 to %3 wherever they appear, arg(r)
        // then fills %4, and the last five values fill %5 to %9.
        return QStringLiteral("%1{background:transparent;color:%2;border:%3;border-radius:%4px;"
                              "padding:8px 12px;min-height:20px;}"
                              "%1:hover{background:%5;}%1:pressed{background:%6;}%1:disabled{color:%7;}"
                              "%1:focus{border:2px solid %8;padding:%9;}")
            .arg(sel, color::css(fg), border)
            .arg(r)
            .arg(color::css(color::withAlpha(fg, 0.08)), color::css(color::withAlpha(fg, 0.16)),
                 color::css(color::withAlpha(onSurface, 0.38)), color::css(focusRing()),
                 QLatin1String(focusPadding));
    };
    s += flat("text", primaryColor, QStringLiteral("none"), "6px 10px");
    s += flat("destructive", colorScheme.error, QStringLiteral("none"), "6px 10px");
    // Its 1px border plus 8px 12px of padding comes to 9px and 13px, matched on focus by a 2px
    // border plus 7px 11px. Text and destructive buttons have no border, so they use 2px plus 6px
    // 10px.
    s += flat("outlined", primaryColor, QStringLiteral("1px solid %1").arg(color::css(colorScheme.outline)),
              "7px 11px");
    // An icon button of its own (a bar's feedback button) rings the keyboard's focus as the others do.
    s += QStringLiteral("QToolButton:focus{border:2px solid %1;border-radius:6px;}")
             .arg(color::css(focusRing()));
    // App bar: its labels and icon buttons take the app bar's foreground on the painted bar.
    s += QStringLiteral("QLabel[appBarPart=\"title\"]{color:%1;background:transparent;}")
             .arg(color::css(appBar.foreground));
    // Action buttons give up 2px of their 6px padding for the focus border in the same way.
    s += QStringLiteral("QToolButton[appBarPart=\"action\"]{color:%1;background:transparent;border:none;"
                        "border-radius:20px;padding:6px;}"
                        "QToolButton[appBarPart=\"action\"]:hover{background:%2;}"
                        "QToolButton[appBarPart=\"action\"]:pressed{background:%3;}"
                        "QToolButton[appBarPart=\"action\"]:focus{border:2px solid %1;padding:4px;}")
             .arg(color::css(appBar.foreground), color::css(color::withAlpha(appBar.foreground, 0.12)),
                  color::css(color::withAlpha(appBar.foreground, 0.22)));
    return s;
}

// A t outside 0 to 1 is clamped.
Theme Theme::interpolate(const Theme& from, const Theme& to, qreal t) {
    t = std::clamp(t, 0.0, 1.0);
    // Because the result starts from to, every field not blended below, such as radii and the
    // scheme's boolean, takes to's value even at t 0.
    Theme out = to;
    auto& cs = out.colorScheme;
    const auto& a = from.colorScheme;
    cs.primary = lerp(a.primary, cs.primary, t);
    cs.onPrimary = lerp(a.onPrimary, cs.onPrimary, t);
    cs.secondary = lerp(a.secondary, cs.secondary, t);
    cs.onSecondary = lerp(a.onSecondary, cs.onSecondary, t);
    cs.surface = lerp(a.surface, cs.surface, t);
    cs.onSurface = lerp(a.onSurface, cs.onSurface, t);
    cs.error = lerp(a.error, cs.error, t);
    cs.onError = lerp(a.onError, cs.onError, t);
    cs.outline = lerp(a.outline, cs.outline, t);
    out.primaryColor = lerp(from.primaryColor, to.primaryColor, t);
    out.pageBackground = lerp(from.pageBackground, to.pageBackground, t);
    out.appBar.background = lerp(from.appBar.background, to.appBar.background, t);
    out.appBar.foreground = lerp(from.appBar.foreground, to.appBar.foreground, t);
    out.card.color = lerp(from.card.color, to.card.color, t);
    out.raisedButton.background = lerp(from.raisedButton.background, to.raisedButton.background, t);
    out.raisedButton.foreground = lerp(from.raisedButton.foreground, to.raisedButton.foreground, t);
    // Text colours blend only where both themes set them, so a colour that only to sets appears at
    // once.
    out.textTheme = lerp(from.textTheme, to.textTheme, t);
    out.primaryTextTheme = lerp(from.primaryTextTheme, to.primaryTextTheme, t);
    return out;
}

Theme lightTheme() {
    Theme t;
    // The seed's scheme with brightness light; primary, secondary and surface as the app sets them.
    t.colorScheme = ColorScheme{false,
                                QColor(kSeed),
                                QColor(0xFFFFFFFF),
                                QColor(kSecondary),
                                QColor(0xFFFFFFFF),
                                QColor(0xFFFDF8F3),
                                QColor(0xFF1F1B16),
                                QColor(0xFFBA1A1A),
                                QColor(0xFFFFFFFF),
                                QColor(0xFF837468)};
    t.primaryColor = QColor(kSeed);
    t.pageBackground = QColor(0xFFFDF8F3);
    t.appBar = {QColor(kSeed), QColor(Qt::white), 0};
    t.card = {QColor(Qt::white), 2, 12};
    t.raisedButton = {QColor(kSeed), QColor(Qt::white), 8};
    t.textTheme = TextTheme::material();
    // The primary colour is light, so text on it is dark.
    t.primaryTextTheme = colored(TextTheme::material(), QColor(0xDD000000));
    return t;
}

// Shares its primary colour and raised button with lightTheme, and differs in its scheme,
// backgrounds, app bar, card colour and body text colours.
Theme darkTheme() {
    Theme t;
    t.colorScheme = ColorScheme{true,
                                QColor(kSeed),
                                QColor(0xFF472A00),
                                QColor(kSecondary),
                                QColor(0xFF2A3415),
                                QColor(0xFF2D2D2D),
                                QColor(0xFFEAE1D9),
                                QColor(0xFFFFB4AB),
                                QColor(0xFF690005),
                                QColor(0xFF9D8E81)};
    t.primaryColor = QColor(kSeed);
    t.pageBackground = QColor(0xFF1A1A1A);
    t.appBar = {QColor(0xFF2D2D2D), QColor(Qt::white), 0};
    t.card = {QColor(0xFF2D2D2D), 2, 12};
    t.raisedButton = {QColor(kSeed), QColor(Qt::white), 8};
    t.textTheme = TextTheme::material();
    // Only these three roles get their own colour, so textColor returns them and every other role
    // falls back to onSurface.
    t.textTheme[TextRole::BodyLarge].color = QColor(Qt::white);
    t.textTheme[TextRole::BodyMedium].color = color::withAlpha(Qt::white, 0.70);
    t.textTheme[TextRole::BodySmall].color = color::withAlpha(Qt::white, 0.60);
    t.primaryTextTheme = colored(TextTheme::material(), QColor(0xDD000000));
    return t;
}

// Raises a weight by two hundred, up to 900. An unset weight counts as 400 and becomes 600, 800
// becomes 900 and 900 stays. Anything under 200 counts as 100 and becomes 300.
TextStyle bumpWeight(const TextStyle& style) {
    const int weight = style.weight ? int(*style.weight) : 400;
    const int index = std::clamp(weight / 100 - 1, 0, 8);
    TextStyle out = style;
    out.weight = QFont::Weight((std::min(index + 2, 8) + 1) * 100);
    return out;
}

// The result is a fresh theme filled role by role, so every style comes out with a weight,
// including styles that had none.
TextTheme bumpTextTheme(const TextTheme& theme) {
    TextTheme out;
    for (int i = 0; i < kTextRoleCount; ++i)
        out.styles[size_t(i)] = bumpWeight(theme.styles[size_t(i)]);
    return out;
}

// Only the two text themes change, and the colours and everything else stay as they were.
Theme bolden(const Theme& theme) {
    Theme out = theme;
    out.textTheme = bumpTextTheme(theme.textTheme);
    out.primaryTextTheme = bumpTextTheme(theme.primaryTextTheme);
    return out;
}

// Without an application object there is nothing to style, so the call does nothing.
void applyTheme(const Theme& theme) {
    if (!qApp)
        return;
    QApplication::setPalette(theme.palette());
    QApplication::setFont(theme.baseFont());
    const QString sheet = theme.styleSheet();
    // Setting a style sheet restyles the widgets again, so an unchanged sheet is not reapplied.
    if (qApp->styleSheet() != sheet)
        qApp->setStyleSheet(sheet);
}

} // namespace lumavo
