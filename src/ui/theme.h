#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QString>
#include <array>
#include <optional>

namespace lumavo {

// The fifteen styles of the Material type scale, in the order the text theme lists them.
enum class TextRole {
    DisplayLarge,
    DisplayMedium,
    DisplaySmall,
    HeadlineLarge,
    HeadlineMedium,
    HeadlineSmall,
    TitleLarge,
    TitleMedium,
    TitleSmall,
    BodyLarge,
    BodyMedium,
    BodySmall,
    LabelLarge,
    LabelMedium,
    LabelSmall,
};
inline constexpr int kTextRoleCount = 15;

// One text style. Every field may be missing; a missing field takes what the widget already has
// (the family of the theme, the palette's text colour), so an all-empty style changes nothing.
struct TextStyle {
    std::optional<qreal> fontSize; // logical pixels
    std::optional<QFont::Weight> weight;
    std::optional<QColor> color;
    std::optional<qreal> letterSpacing; // logical pixels
    std::optional<qreal> height;        // line height as a multiple of the size

    // The style laid over `base`: sizes in pixels, weight, letter spacing; `family` when not empty.
    QFont font(const QFont& base = QFont(), const QString& family = {}) const;
    bool operator==(const TextStyle&) const = default;
};

struct TextTheme {
    std::array<TextStyle, kTextRoleCount> styles;

    TextStyle& operator[](TextRole role) { return styles[size_t(role)]; }
    const TextStyle& operator[](TextRole role) const { return styles[size_t(role)]; }
    bool operator==(const TextTheme&) const = default;

    // The default geometry of the 2021 Material type scale, without colours.
    static TextTheme material();
};

struct ColorScheme {
    bool dark = false;
    QColor primary, onPrimary;
    QColor secondary, onSecondary;
    QColor surface, onSurface;
    QColor error, onError;
    QColor outline;
    bool operator==(const ColorScheme&) const = default;
};

struct AppBarTheme {
    QColor background, foreground;
    qreal elevation = 0;
    bool operator==(const AppBarTheme&) const = default;
};

struct CardTheme {
    QColor color;
    qreal elevation = 2;
    qreal radius = 12;
    bool operator==(const CardTheme&) const = default;
};

struct RaisedButtonTheme {
    QColor background, foreground;
    qreal radius = 8;
    bool operator==(const RaisedButtonTheme&) const = default;
};

// One of the app's two looks, as data. Make it with lightTheme() or darkTheme(), pass it through bolden()
// as the app root does, and hand it to ThemeController (or applyTheme() where no controller runs).
// palette() and styleSheet() are how the widgets see it.
struct Theme {
    ColorScheme colorScheme;
    QColor primaryColor;
    QColor pageBackground;
    AppBarTheme appBar;
    CardTheme card;
    RaisedButtonTheme raisedButton;
    TextTheme textTheme;
    TextTheme primaryTextTheme; // for text on the primary colour
    QString fontFamily = QStringLiteral("SimHei");

    bool isDark() const { return colorScheme.dark; }
    // What the keyboard's focus is marked with: a dark brown on the light look, a pale gold on the dark.
    QColor focusRing() const { return isDark() ? QColor(0xFFE8C9A0) : QColor(0xFF6B5344); }
    // The text colour of a style: its own, or the scheme's text colour.
    QColor textColor(TextRole role) const;
    // A style of the text theme as a font in the theme's family.
    QFont font(TextRole role) const;
    // The application font: body medium in the theme's family.
    QFont baseFont() const;

    // Window = page background, Base = card, Button/Highlight = primary, texts from the scheme.
    QPalette palette() const;
    // Rules for the toolkit's marked widgets (QPushButton property "buttonRole", the app bar's labels).
    QString styleSheet() const;

    // Every colour of the theme moved the fraction t (0..1) from `from` to `to`; the rest is `to`'s.
    static Theme interpolate(const Theme& from, const Theme& to, qreal t);

    bool operator==(const Theme&) const = default;
};

Theme lightTheme();
Theme darkTheme();

// Two weight steps heavier: a missing weight counts as w400, and w800 and w900 end as w900.
TextStyle bumpWeight(const TextStyle& style);
// bumpWeight over each of the fifteen styles.
TextTheme bumpTextTheme(const TextTheme& theme);
// The theme with its text theme and primary text theme passed through bumpTextTheme.
Theme bolden(const Theme& theme);

// Sets the application's palette, font and style sheet from the theme at once.
void applyTheme(const Theme& theme);

} // namespace lumavo
