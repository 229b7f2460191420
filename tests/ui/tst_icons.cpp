/*
 * Checks the fonts and the icon table the UI draws its icons with. Fonts::install and the family
 * substitutions come first. Then the Icons name table is checked against the installed icon font,
 * both by codepoint and by the font's own ligatures. Name variants must map onto existing entries.
 * The last tests cover the pixmap, icon and label helpers, which all draw the same glyph in a
 * given colour. Every later slot depends on initTestCase having installed the fonts.
 */
#include "ui/fonts.h"
#include "ui/icons.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QRawFont>
#include <QTest>
#include <QTextLayout>

using namespace lumavo;

class TstIcons : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void substitutions_data();
    void substitutions();
    void tableIsSortedAndEveryGlyphIsInTheFont();
    void codepointsMatchTheFontsOwnNames();
    void variants_data();
    void variants();
    void iconPaintsInItsColour();
    void labelShowsTheGlyph();
};

// QtTest runs this before any other slot, so every test below can use the icon font and the
// substitutions. The second install must also succeed, so calling it twice is allowed.
void TstIcons::initTestCase() {
    QVERIFY(Fonts::install());
    QCOMPARE(Fonts::iconFamily(), QStringLiteral("Material Icons"));
    QVERIFY(Fonts::install()); // again: nothing changes
}

void TstIcons::substitutions_data() {
    QTest::addColumn<QString>("family");
    QTest::addColumn<QString>("installed");
    QTest::newRow("SimHei") << "SimHei"
                            << "Noto Sans CJK SC";
    QTest::newRow("SimSun") << "SimSun"
                            << "Noto Serif CJK SC";
    QTest::newRow("KaiTi") << "KaiTi"
                           << "AR PL UKai CN";
    QTest::newRow("Times New Roman") << "Times New Roman"
                                     << "Liberation Serif";
}

void TstIcons::substitutions() {
    QFETCH(QString, family);
    QFETCH(QString, installed);
    // Qt keeps substitutes in lower case.
    const QStringList subs = QFont::substitutes(family);
    // The installed family must be the first substitute. On an empty list value(0) gives an empty
    // string, so the check fails instead of indexing out of range.
    QCOMPARE(subs.value(0), installed.toLower());
    // The emoji family only has to be somewhere in the list, in any case.
    QVERIFY(subs.contains(QStringLiteral("noto color emoji"), Qt::CaseInsensitive));
    // QFontInfo reports the family actually resolved, so this also proves the substitute is
    // installed and not merely listed.
    QCOMPARE(QFontInfo(QFont(family)).family(), installed);
}

void TstIcons::tableIsSortedAndEveryGlyphIsInTheFont() {
    const QStringList names = Icons::names();
    QVERIFY(names.size() > 100);
    // Only character coverage is checked, so the pixel size of 24 does not matter here.
    const QRawFont raw = QRawFont::fromFont(Icons::font(24));
    QVERIFY(raw.isValid());
    for (int i = 0; i < names.size(); ++i) {
        // A strict less-than also rules out duplicate names; the first name has nothing before it
        // to compare.
        if (i > 0)
            QVERIFY2(names[i - 1] < names[i], qPrintable(names[i]));
        const char32_t cp = Icons::codepoint(names[i]);
        // Zero is what codepoint returns for an unknown name (see no_such_icon below), so every
        // listed name must map to a real codepoint.
        QVERIFY2(cp != 0, qPrintable(names[i]));
        QVERIFY2(raw.supportsCharacter(uint(cp)), qPrintable(names[i]));
    }
    // Names the app relies on must be present, whatever else the table holds.
    for (const char* needed : {"home", "menu_book", "person_outline", "check_circle", "error", "settings",
                               "arrow_back", "close", "volume_up", "text_fields", "feedback"})
        QVERIFY2(names.contains(QLatin1String(needed)), needed);
    QCOMPARE(Icons::codepoint(u"no_such_icon"), char32_t(0));
    // An unknown name gives an empty glyph string as well as codepoint zero.
    QVERIFY(Icons::glyph(u"no_such_icon").isEmpty());
}

void TstIcons::codepointsMatchTheFontsOwnNames() {
    // The font turns each name, typed out, into its glyph (a ligature): the table must agree with it.
    const QFont font = Icons::font(24);
    const QRawFont raw = QRawFont::fromFont(font);
    for (const QString& name : Icons::names()) {
        // Laying out a line shapes the whole typed-out name, which is where the font's ligature
        // turns it into one glyph.
        QTextLayout layout(name, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        const auto runs = layout.glyphRuns();
        QVERIFY(!runs.isEmpty());
        const QList<quint32> shaped = runs.first().glyphIndexes();
        const QList<quint32> direct = raw.glyphIndexesForString(Icons::glyph(name));
        // A name the font does not ligate would shape into one glyph per letter, so requiring
        // exactly one glyph on both sides catches it.
        QVERIFY2(shaped.size() == 1 && direct.size() == 1 && shaped[0] == direct[0], qPrintable(name));
    }
}

// Variant suffixes map to another name's codepoint: for example person_outlined takes
// person_outline, delete_sharp takes delete_outline, and lightbulb_outline maps to itself.
void TstIcons::variants_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("same");
    QTest::newRow("outlined without an outline glyph") << "home_outlined"
                                                       << "home";
    QTest::newRow("outlined takes the outline glyph") << "person_outlined"
                                                      << "person_outline";
    QTest::newRow("lightbulb_outline is its own") << "lightbulb_outline"
                                                  << "lightbulb_outline";
    QTest::newRow("rounded") << "close_rounded"
                             << "close";
    QTest::newRow("sharp") << "delete_sharp"
                           << "delete_outline";
    QTest::newRow("menu_book_outlined") << "menu_book_outlined"
                                        << "menu_book";
    QTest::newRow("wb_sunny_outlined") << "wb_sunny_outlined"
                                       << "wb_sunny";
}

void TstIcons::variants() {
    QFETCH(QString, name);
    QFETCH(QString, same);
    // Without this, two unknown names would both give zero and compare equal.
    QVERIFY(Icons::codepoint(same) != 0);
    QCOMPARE(Icons::codepoint(name), Icons::codepoint(same));
}

void TstIcons::iconPaintsInItsColour() {
    const QPixmap pm = Icons::pixmap(u"check_circle", 48, QColor(0xFF4CAF50));
    QCOMPARE(pm.size(), QSize(48, 48));
    const QImage img = pm.toImage();
    int coloured = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            // Only fully opaque pixels are checked; anti-aliased edge pixels are blended and would
            // not match the colour exactly.
            if (c.alpha() == 255) {
                QCOMPARE(c.rgb(), QColor(0xFF4CAF50).rgb());
                ++coloured;
            }
        }
    // More than 576 of the 2304 pixels must be opaque.
    QVERIFY(coloured > 48 * 48 / 4); // a filled circle, not an empty box
    const QImage disabled = Icons::icon(u"check_circle", Qt::black).pixmap(48, QIcon::Disabled).toImage();
    // The disabled rendering passes if at least one of the two sampled points (near the top of the
    // middle column, and the centre) is under half opacity.
    QVERIFY(disabled.pixelColor(24, 4).alpha() < 128 || disabled.pixelColor(24, 24).alpha() < 128);
}

void TstIcons::labelShowsTheGlyph() {
    // The test owns the returned label and deletes it when the slot ends.
    std::unique_ptr<QLabel> l(Icons::label(u"error", 64, Qt::red));
    QCOMPARE(l->text(), Icons::glyph(u"error"));
    QCOMPARE(l->font().family(), QStringLiteral("Material Icons"));
    QCOMPARE(l->size(), QSize(64, 64));
    // The glyph text is shown as plain text, not interpreted as markup.
    QCOMPARE(l->textFormat(), Qt::PlainText);
}

QTEST_MAIN(TstIcons)
#include "tst_icons.moc"
