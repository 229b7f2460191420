/*
 * Tests the theme values and helpers. lightTheme and darkTheme share the brand colours and differ
 * in surfaces. bumpWeight raises a text style's weight by two 100-steps, stops at 900, and gives
 * 600 when no weight is set. bolden applies bumpWeight to every style of both text themes.
 * palette, styleSheet and applyTheme carry a theme into the application, and interpolate blends
 * only the colours. applyTheme changes application-wide palette, font and style sheet.
 */
#include "ui/theme.h"

#include <QApplication>
#include <QTest>

using namespace lumavo;

class TstTheme : public QObject {
    Q_OBJECT
private slots:
    void bumpWeight_data();
    void bumpWeight();
    void bumpWeightKeepsTheRest();
    void boldenBumpsEveryStyleOfBothTextThemes();
    void themeValues_data();
    void themeValues();
    void darkBodyColours();
    void paletteFollowsTheTheme();
    void interpolateEnds();
    void applyThemeSetsPaletteFontAndSheet();
};

void TstTheme::bumpWeight_data() {
    QTest::addColumn<int>("weight"); // 0 = none
    QTest::addColumn<int>("expected");
    QTest::newRow("none") << 0 << 600;
    QTest::newRow("w100") << 100 << 300;
    QTest::newRow("w200") << 200 << 400;
    QTest::newRow("w300") << 300 << 500;
    QTest::newRow("w400") << 400 << 600;
    QTest::newRow("w500") << 500 << 700;
    QTest::newRow("w600") << 600 << 800;
    QTest::newRow("w700") << 700 << 900;
    QTest::newRow("w800") << 800 << 900;
    QTest::newRow("w900") << 900 << 900;
    // Out-of-range weights are clamped to a step first: 1 becomes step 0 (100) and then 300, and
    // 1000 becomes step 8 (900) and stays 900. In range, 500 gives 700, while 800 and 900 both
    // stop at 900.
    QTest::newRow("below w100 clamps to step 0") << 1 << 300;
    QTest::newRow("above w900 clamps to step 8") << 1000 << 900;
}

void TstTheme::bumpWeight() {
    QFETCH(int, weight);
    QFETCH(int, expected);
    TextStyle s;
    // With weight left unset, bumpWeight still has to produce a weight: 600 for the "none" row.
    if (weight)
        s.weight = QFont::Weight(weight);
    const TextStyle out = lumavo::bumpWeight(s);
    QVERIFY(out.weight.has_value());
    QCOMPARE(int(*out.weight), expected);
}

void TstTheme::bumpWeightKeepsTheRest() {
    // The fields run fontSize, weight, color, letterSpacing, height, as the comparisons below read
    // them.
    TextStyle s{17.5, QFont::Medium, QColor(Qt::red), 0.3, 1.4};
    TextStyle out = lumavo::bumpWeight(s);
    QCOMPARE(out.fontSize, s.fontSize);
    QCOMPARE(out.color, s.color);
    QCOMPARE(out.letterSpacing, s.letterSpacing);
    QCOMPARE(out.height, s.height);
    // A missing style is taken as an empty one: only the weight appears.
    TextStyle empty = lumavo::bumpWeight(TextStyle{});
    QVERIFY(!empty.fontSize && !empty.color && !empty.letterSpacing && !empty.height);
}

void TstTheme::boldenBumpsEveryStyleOfBothTextThemes() {
    // Each base is copied and changed first. HeadlineSmall at ExtraBold (800) must reach Black
    // (900), and the primary LabelSmall with its weight cleared must get DemiBold (600).
    for (const Theme& base : {lightTheme(), darkTheme()}) {
        Theme t = base;
        t.textTheme[TextRole::HeadlineSmall].weight = QFont::ExtraBold;
        t.primaryTextTheme[TextRole::LabelSmall].weight.reset();
        const Theme b = bolden(t);
        QCOMPARE(*b.textTheme[TextRole::HeadlineSmall].weight, QFont::Black);
        QCOMPARE(*b.primaryTextTheme[TextRole::LabelSmall].weight, QFont::DemiBold);
        for (int i = 0; i < kTextRoleCount; ++i) {
            QCOMPARE(b.textTheme.styles[i], lumavo::bumpWeight(t.textTheme.styles[i]));
            QCOMPARE(b.primaryTextTheme.styles[i], lumavo::bumpWeight(t.primaryTextTheme.styles[i]));
        }
        // Nothing but the text themes changes.
        Theme back = b;
        // Copying the original text themes back must give exactly t, which proves bolden touches
        // no other field.
        back.textTheme = t.textTheme;
        back.primaryTextTheme = t.primaryTextTheme;
        QVERIFY(back == t);
    }
}

void TstTheme::themeValues_data() {
    QTest::addColumn<bool>("dark");
    QTest::addColumn<QRgb>("surface");
    QTest::addColumn<QRgb>("page");
    QTest::addColumn<QRgb>("appBar");
    QTest::addColumn<QRgb>("card");
    // Brand, app-bar foreground and button values are checked the same for both modes below. Only
    // surface, page, app bar and card differ per row.
    QTest::newRow("light") << false << QRgb(0xFFFDF8F3) << QRgb(0xFFFDF8F3) << QRgb(0xFFD4A574)
                           << QRgb(0xFFFFFFFF);
    QTest::newRow("dark") << true << QRgb(0xFF2D2D2D) << QRgb(0xFF1A1A1A) << QRgb(0xFF2D2D2D)
                          << QRgb(0xFF2D2D2D);
}

void TstTheme::themeValues() {
    QFETCH(bool, dark);
    QFETCH(QRgb, surface);
    QFETCH(QRgb, page);
    QFETCH(QRgb, appBar);
    QFETCH(QRgb, card);
    const Theme t = dark ? darkTheme() : lightTheme();
    QCOMPARE(t.isDark(), dark);
    QCOMPARE(t.colorScheme.primary.rgba(), QRgb(0xFFD4A574));
    QCOMPARE(t.colorScheme.secondary.rgba(), QRgb(0xFF8B9A6D));
    QCOMPARE(t.colorScheme.surface.rgba(), surface);
    QCOMPARE(t.primaryColor.rgba(), QRgb(0xFFD4A574));
    QCOMPARE(t.pageBackground.rgba(), page);
    QCOMPARE(t.appBar.background.rgba(), appBar);
    QCOMPARE(t.appBar.foreground.rgba(), QRgb(0xFFFFFFFF));
    QCOMPARE(t.appBar.elevation, 0.0);
    QCOMPARE(t.card.color.rgba(), card);
    QCOMPARE(t.card.elevation, 2.0);
    QCOMPARE(t.card.radius, 12.0);
    QCOMPARE(t.raisedButton.background.rgba(), QRgb(0xFFD4A574));
    QCOMPARE(t.raisedButton.foreground.rgba(), QRgb(0xFFFFFFFF));
    QCOMPARE(t.raisedButton.radius, 8.0);
    QCOMPARE(t.fontFamily, QStringLiteral("SimHei"));
    // The type scale's sizes and weights, before bolden.
    QCOMPARE(*t.textTheme[TextRole::DisplayLarge].fontSize, 57.0);
    QCOMPARE(*t.textTheme[TextRole::BodyMedium].fontSize, 14.0);
    QCOMPARE(*t.textTheme[TextRole::LabelSmall].fontSize, 11.0);
    QCOMPARE(*t.textTheme[TextRole::TitleMedium].weight, QFont::Medium);
    QCOMPARE(*t.textTheme[TextRole::BodyLarge].weight, QFont::Normal);
    if (!dark) {
        for (const auto& s : t.textTheme.styles)
            QVERIFY(!s.color); // the default text theme brings no colours of its own
    }
}

void TstTheme::darkBodyColours() {
    const Theme t = darkTheme();
    QCOMPARE(t.textTheme[TextRole::BodyLarge].color->rgba(), QRgb(0xFFFFFFFF));
    // Alphas are rounded fractions of 255: 0.70 gives 179 and 0.60 gives 153.
    QCOMPARE(t.textTheme[TextRole::BodyMedium].color->alpha(), qRound(0.70 * 255));
    QCOMPARE(t.textTheme[TextRole::BodySmall].color->alpha(), qRound(0.60 * 255));
    QVERIFY(!t.textTheme[TextRole::TitleLarge].color);
    // A style with no colour of its own falls back to the scheme's onSurface through textColor.
    QCOMPARE(t.textColor(TextRole::TitleLarge), t.colorScheme.onSurface);
}

void TstTheme::paletteFollowsTheTheme() {
    for (const Theme& t : {lightTheme(), darkTheme()}) {
        const QPalette p = t.palette();
        QCOMPARE(p.color(QPalette::Window), t.pageBackground);
        QCOMPARE(p.color(QPalette::Base), t.card.color);
        QCOMPARE(p.color(QPalette::Highlight), t.primaryColor);
        QCOMPARE(p.color(QPalette::WindowText), t.colorScheme.onSurface);
    }
    // The sheet must style buttons by their buttonRole property, here the raised role.
    QVERIFY(lightTheme().styleSheet().contains(QStringLiteral("buttonRole=\"raised\"")));
}

void TstTheme::interpolateEnds() {
    const Theme a = lightTheme(), b = darkTheme();
    // At 1 the result equals the target in every field. At 0 only colours are compared, because
    // the fields that are not colours come from the target.
    QVERIFY(Theme::interpolate(a, b, 1.0) == b);
    const Theme start = Theme::interpolate(a, b, 0.0);
    QCOMPARE(start.pageBackground.rgba(), a.pageBackground.rgba());
    QCOMPARE(start.card.color.rgba(), a.card.color.rgba());
    const Theme mid = Theme::interpolate(a, b, 0.5);
    // Halfway, each channel lies strictly between the two ends.
    QVERIFY(mid.pageBackground.red() < a.pageBackground.red());
    QVERIFY(mid.pageBackground.red() > b.pageBackground.red());
    QCOMPARE(mid.isDark(), true); // everything but colours is the target's
}

void TstTheme::applyThemeSetsPaletteFontAndSheet() {
    const Theme t = bolden(darkTheme());
    applyTheme(t);
    QCOMPARE(QApplication::palette().color(QPalette::Window), t.pageBackground);
    // The application font is the body-medium style after bolden: Normal raised to DemiBold, at 14
    // px.
    QCOMPARE(QApplication::font().weight(), QFont::DemiBold); // body medium, bolded
    QCOMPARE(QApplication::font().pixelSize(), 14);
    QCOMPARE(QApplication::font().families().value(0), QStringLiteral("SimHei"));
    QCOMPARE(qApp->styleSheet(), t.styleSheet());
}

QTEST_MAIN(TstTheme)
#include "tst_theme.moc"
