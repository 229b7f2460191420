/*
 * Checks the reader appearance service: the fixed skin and font catalogues, how a skin adjusts a
 * colour painted on its card, and how the ReaderSettings singleton loads, changes and stores the
 * chosen skin, font and text scale. Each test builds a test::TestPlatform before it touches
 * ReaderSettings::instance(). freshPerPlatform shows that a new platform starts the singleton at
 * paper, system and scale 1.0, which later tests rely on. Async calls return QCoro tasks that
 * test::runTask drives to the end, and a QSignalSpy on changed counts the notifications. Store
 * failures are switched on through the failReads and failWrites flags of memoryPrefs() and surface
 * as StoreError.
 */
#include "services/reader_settings.h"
#include "support/run_task.h"
#include "support/store_preference.h"
#include "support/test_platform.h"

#include <QSignalSpy>
#include <QTest>
#include <qcoro/qcorotask.h>

#include <cmath>

using namespace lumavo;

namespace {

// Turns a table's skin id into a skin. The assertion stops a mistyped id in a data row from
// dereferencing an empty optional, but only in builds where Q_ASSERT is compiled in.
ReaderSkin skinById(const QString& id) {
    const auto skin = ReaderSkin::byId(id);
    Q_ASSERT(skin);
    return *skin;
}

} // namespace

// A Qt Test object: each private slot runs as a test, and a slot ending in _data fills a table
// that its partner slot then runs once per row.
class TestReaderSettings : public QObject {
    Q_OBJECT
private slots:
    // The index column pins each skin's position in ReaderSkin::all(), so reordering the catalogue
    // fails here as well as changing a colour. Colours are full 32-bit ARGB values, with alpha in
    // the top byte.
    void skinCatalogue_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QList<QRgb>>(
            "colors"); // background, card, text, textSecondary, accent, muted, border
        QTest::addColumn<bool>("dark");
        QTest::newRow("paper") << 0 << "paper"
                               << "羊皮纸" << QList<QRgb>{0xFFF5F0EA, 0xFFFFFFFF, 0xFF3A2A1A, 0xFF6B5344,
                                                          0xFF8B7355, 0xFF9A8C7A, 0xFFE8DFD3}
                               << false;
        QTest::newRow("white") << 1 << "white"
                               << "素白" << QList<QRgb>{0xFFF6F6F6, 0xFFFFFFFF, 0xFF2B2B2B, 0xFF4F4F4F,
                                                        0xFF6E6E6E, 0xFF9A9A9A, 0xFFE4E4E4}
                               << false;
        QTest::newRow("green") << 2 << "green"
                               << "护眼绿" << QList<QRgb>{0xFFE6EFE3, 0xFFFBFEF8, 0xFF2C3A28, 0xFF4E5F49,
                                                          0xFF6E8068, 0xFF93A38D, 0xFFD3E0CD}
                               << false;
        QTest::newRow("night") << 3 << "night"
                               << "夜间" << QList<QRgb>{0xFF161616, 0xFF262626, 0xFFE9E2D6, 0xFFC4BBA9,
                                                        0xFF9C9484, 0xFF7D7668, 0xFF3E3E3E}
                               << true;
    }
    void skinCatalogue() {
        QFETCH(int, index);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QList<QRgb>, colors);
        QFETCH(bool, dark);
        // Indexing by the row's position assumes the catalogue holds at least four skins.
        const ReaderSkin& skin = ReaderSkin::all()[index];
        QCOMPARE(skin.id, id);
        QCOMPARE(skin.name, name);
        // Packs the seven colours in the data column's order, so one QCOMPARE reports the whole
        // palette. rgba() keeps alpha, so a translucent colour cannot pass for an opaque one.
        const QList<QRgb> actual{skin.background.rgba(),    skin.card.rgba(),   skin.text.rgba(),
                                 skin.textSecondary.rgba(), skin.accent.rgba(), skin.muted.rgba(),
                                 skin.border.rgba()};
        QCOMPARE(actual, colors);
        QCOMPARE(skin.dark, dark);
        // Lookup by id must give a skin equal to the listed entry, so listing and lookup agree
        // field by field.
        QCOMPARE(ReaderSkin::byId(id), std::optional<ReaderSkin>(skin));
    }

    // Lookup is exact: a differently cased id, a null QString and an id outside the catalogue each
    // give an empty optional.
    void skinLookupMisses() {
        QVERIFY(!ReaderSkin::byId(QStringLiteral("Paper")));
        QVERIFY(!ReaderSkin::byId(QString()));
        QVERIFY(!ReaderSkin::byId(QStringLiteral("sepia")));
    }

    // Pins the font order by index. In every row, preview() is expected to equal the family, and
    // "system" shares its family and generic with "hei".
    void fontCatalogue_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("generic");
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("preview");
        QTest::newRow("system") << 0 << "system"
                                << "系统默认"
                                << "sans-serif"
                                << "SimHei"
                                << "SimHei";
        QTest::newRow("song") << 1 << "song"
                              << "宋体"
                              << "serif"
                              << "SimSun"
                              << "SimSun";
        QTest::newRow("hei") << 2 << "hei"
                             << "黑体"
                             << "sans-serif"
                             << "SimHei"
                             << "SimHei";
        QTest::newRow("kai") << 3 << "kai"
                             << "楷体"
                             << "楷体"
                             << "KaiTi"
                             << "KaiTi";
    }
    void fontCatalogue() {
        QFETCH(int, index);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QFETCH(QString, generic);
        QFETCH(QString, family);
        QFETCH(QString, preview);
        // As with skins, the index ties each font to its place in ReaderFont::all().
        const ReaderFont& font = ReaderFont::all()[index];
        QCOMPARE(font.id, id);
        QCOMPARE(font.name, name);
        QCOMPARE(font.generic, generic);
        QCOMPARE(font.family, family);
        QCOMPARE(font.preview(), preview);
    }

    // Each row gives an input colour and the expected onCard and onCardBorder results as ARGB. The
    // border alpha is fixed per skin and does not follow the input's alpha: 0x33 on light skins
    // and 0x73 on night.
    void onCard_data() {
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QRgb>("input");
        QTest::addColumn<QRgb>("onCard");
        QTest::addColumn<QRgb>("border");
        // Light skins leave the accent alone; the border is it at 20 % (alpha 51).
        QTest::newRow("paper green") << "paper" << QRgb(0xFF3C6B45) << QRgb(0xFF3C6B45) << QRgb(0x333C6B45);
        // The input's 0x80 alpha survives in onCard, while the border still gets 0x33.
        // Translucency is passed through, not combined.
        QTest::newRow("green keeps translucent")
            << "green" << QRgb(0x803C6B45) << QRgb(0x803C6B45) << QRgb(0x333C6B45);
        // Night lifts the lightness to 0.58 at the same hue (131.5°) and saturation (0.281).
        QTest::newRow("night dark green")
            << "night" << QRgb(0xFF3C6B45) << QRgb(0xFF76B281) << QRgb(0x7376B281);
        // Full saturation drops to 0.75 as the lightness rises from 0.5.
        QTest::newRow("night pure red")
            << "night" << QRgb(0xFFFF0000) << QRgb(0xFFE44444) << QRgb(0x73E44444);
        // Grey has no hue: only the lightness moves (0.58 × 255 = 147.9).
        QTest::newRow("night grey") << "night" << QRgb(0xFF202020) << QRgb(0xFF949494) << QRgb(0x73949494);
        // Already light and muted: unchanged, opacity kept.
        QTest::newRow("night light text")
            << "night" << QRgb(0xFFE9E2D6) << QRgb(0xFFE9E2D6) << QRgb(0x73E9E2D6);
        // onCard keeps the input's 0x80 alpha while lifting the RGB, but the border alpha is still
        // the fixed 0x73.
        QTest::newRow("night keeps alpha")
            << "night" << QRgb(0x80202020) << QRgb(0x80949494) << QRgb(0x73949494);
        // Black, like the dark grey above, has no hue and ends at lightness 0.58. Since 147.9
        // rounds to 148 (0x94), both come out as 0xFF949494.
        QTest::newRow("night black") << "night" << QRgb(0xFF000000) << QRgb(0xFF949494) << QRgb(0x73949494);
        // White's lightness of 1.0 is left as it is. In these rows, night only raises colours
        // darker than 0.58, as the light-text row also shows.
        QTest::newRow("night white") << "night" << QRgb(0xFFFFFFFF) << QRgb(0xFFFFFFFF) << QRgb(0x73FFFFFF);
    }
    // Runs both card helpers of the chosen skin on one input colour.
    void onCard() {
        QFETCH(QString, skin);
        QFETCH(QRgb, input);
        QFETCH(QRgb, onCard);
        QFETCH(QRgb, border);
        const ReaderSkin s = skinById(skin);
        // Compares hex strings rather than raw QRgb values, so a failure prints readable ARGB
        // digits instead of large decimal numbers.
        QCOMPARE(QString::number(s.onCard(QColor::fromRgba(input)).rgba(), 16), QString::number(onCard, 16));
        QCOMPARE(QString::number(s.onCardBorder(QColor::fromRgba(input)).rgba(), 16),
                 QString::number(border, 16));
    }

    // Checks the night lift by tolerance rather than exact bytes. 0.005 of hslHueF's 0–1 range is
    // 1.8°, and 1/255 is one 8-bit lightness step. The final check stops the test from passing if
    // the colour came back untouched.
    void onCardKeepsHue() {
        // The lifted colour keeps the hue to within 8-bit rounding, and its lightness is 0.58.
        const QColor in = QColor::fromRgba(0xFF3C6B45);
        const QColor out = ReaderSkin::night().onCard(in);
        QVERIFY(std::abs(out.hslHueF() - in.hslHueF()) < 0.005);
        QVERIFY(std::abs(out.lightnessF() - 0.58) < 1.0 / 255);
        QVERIFY(out != in);
    }

    // Each row seeds up to three preferences, loads with the app theme dark or light, and checks
    // the resulting skin, font, scale, scale index and what the skin key holds afterwards. The
    // rows show the rules: a dark theme forces night, a light theme turns night into paper, and
    // otherwise a known skin is kept. A font must be a known id stored as text, and a scale must
    // be a real equal to a listed one. Anything else falls back to paper, system or 1.0.
    void loadStoredValues_data() {
        QTest::addColumn<QVariant>("skin");
        QTest::addColumn<QVariant>("font");
        QTest::addColumn<QVariant>("scale");
        QTest::addColumn<bool>("isDark");
        QTest::addColumn<QString>("expSkin");
        QTest::addColumn<QString>("expFont");
        QTest::addColumn<double>("expScale");
        QTest::addColumn<int>("expIndex");
        QTest::addColumn<QVariant>("expStoredSkin"); // what "reader_skin_v1" holds afterwards

        // A null QVariant marks a preference that is not stored, both for seeding and for the
        // expected skin key afterwards.
        const QVariant none;
        QTest::newRow("nothing stored, light") << none << none << none << false << "paper"
                                               << "system" << 1.0 << 1 << none;
        // Even with nothing stored, a dark load writes "night" to the skin key, because the skin
        // forced by the theme is saved.
        QTest::newRow("nothing stored, dark") << none << none << none << true << "night"
                                              << "system" << 1.0 << 1 << QVariant("night");
        QTest::newRow("all chosen, light")
            << QVariant("green") << QVariant("kai") << QVariant(1.45) << false << "green"
            << "kai" << 1.45 << 4 << QVariant("green");
        // A dark theme overrides a stored light skin, and the stored value is replaced by "night".
        QTest::newRow("white in a dark app") << QVariant("white") << none << none << true << "night"
                                             << "system" << 1.0 << 1 << QVariant("night");
        // The reverse case: night in a light app is replaced by paper in memory and in the store.
        QTest::newRow("night in a light app") << QVariant("night") << none << none << false << "paper"
                                              << "system" << 1.0 << 1 << QVariant("paper");
        QTest::newRow("night in a dark app") << QVariant("night") << none << none << true << "night"
                                             << "system" << 1.0 << 1 << QVariant("night");
        // An unknown id gives paper for this run, but the stored text stays as it was, because
        // only a theme-forced skin is written back.
        QTest::newRow("unknown skin") << QVariant("sepia") << none << none << false << "paper"
                                      << "system" << 1.0 << 1 << QVariant("sepia");
        QTest::newRow("skin in other case") << QVariant("Night") << none << none << false << "paper"
                                            << "system" << 1.0 << 1 << QVariant("Night");
        // A value of the wrong type is not read, and is kept unless the theme forces a skin.
        QTest::newRow("skin as integer, light") << QVariant(qint64(3)) << none << none << false << "paper"
                                                << "system" << 1.0 << 1 << QVariant(qint64(3));
        QTest::newRow("skin as integer, dark") << QVariant(qint64(3)) << none << none << true << "night"
                                               << "system" << 1.0 << 1 << QVariant("night");
        // Font ids are matched case-sensitively, so "Kai" does not find "kai" and falls back to
        // system.
        QTest::newRow("unknown font") << none << QVariant("Kai") << none << false << "paper"
                                      << "system" << 1.0 << 1 << none;
        // A font preference of the wrong type is ignored instead of converted.
        QTest::newRow("font as bool") << none << QVariant(true) << none << false << "paper"
                                      << "system" << 1.0 << 1 << none;
        QTest::newRow("font song") << none << QVariant("song") << none << false << "paper"
                                   << "song" << 1.0 << 1 << none;
        // A real that is not in the scale list gives 1.0 at index 1.
        QTest::newRow("scale not listed") << none << none << QVariant(1.2) << false << "paper"
                                          << "system" << 1.0 << 1 << none;
        // The next double above 1.15 is rejected, so scale matching is exact with no tolerance.
        QTest::newRow("scale near a listed one")
            << none << none << QVariant(std::nextafter(1.15, 2.0)) << false << "paper"
            << "system" << 1.0 << 1 << none;
        // The listed scales map to indices: 0.9 is 0, 1.0 is 1, 1.15 is 2 and, in the "all chosen"
        // row, 1.45 is 4.
        QTest::newRow("scale 0.9") << none << none << QVariant(0.9) << false << "paper"
                                   << "system" << 0.9 << 0 << none;
        QTest::newRow("scale 1.15") << none << none << QVariant(1.15) << false << "paper"
                                    << "system" << 1.15 << 2 << none;
        // An integer 1 is not read as the scale 1.0, and text "1.3" is not parsed below. The scale
        // must be stored as a real.
        QTest::newRow("scale as integer") << none << none << QVariant(qint64(1)) << false << "paper"
                                          << "system" << 1.0 << 1 << none;
        QTest::newRow("scale as text") << none << none << QVariant("1.3") << false << "paper"
                                       << "system" << 1.0 << 1 << none;
        // NaN equals no listed scale, so it takes the default like any unlisted value.
        QTest::newRow("scale NaN") << none << none << QVariant(std::nan("")) << false << "paper"
                                   << "system" << 1.0 << 1 << none;
    }
    // The counts are taken after seeding, so only the writes made by load itself are measured.
    void loadStoredValues() {
        QFETCH(QVariant, skin);
        QFETCH(QVariant, font);
        QFETCH(QVariant, scale);
        QFETCH(bool, isDark);
        QFETCH(QString, expSkin);
        QFETCH(QString, expFont);
        QFETCH(double, expScale);
        QFETCH(int, expIndex);
        QFETCH(QVariant, expStoredSkin);

        test::TestPlatform p;
        test::storePreference(p.prefs(), ReaderSettings::skinKey, skin);
        test::storePreference(p.prefs(), ReaderSettings::fontKey, font);
        test::storePreference(p.prefs(), ReaderSettings::scaleKey, scale);
        // The skin value before load is kept so the test can tell whether load rewrote it.
        const auto skinBefore = p.prefs().get(ReaderSettings::skinKey);
        const int writesBefore = p.memoryPrefs()->writes;

        auto& settings = ReaderSettings::instance();
        QSignalSpy spy(&settings, &ReaderSettings::changed);
        // load takes the app theme's darkness, which decides whether the skin gets forced.
        test::runTask(settings.load(isDark));

        // Exactly one changed signal per load, whether or not anything differs from the defaults.
        QCOMPARE(spy.count(), 1);
        QCOMPARE(settings.skin().id, expSkin);
        QCOMPARE(settings.fontId(), expFont);
        QCOMPARE(settings.scale(), expScale);
        QCOMPARE(settings.scaleIndex(), expIndex);

        // Reads the skin back as text first, then as an integer, so the integer row can show that
        // its value survived. An absent key leaves storedSkin null, matching none.
        QVariant storedSkin;
        if (const auto v = p.prefs().getString(ReaderSettings::skinKey))
            storedSkin = *v;
        else if (const auto i = p.prefs().getInt(ReaderSettings::skinKey))
            storedSkin = *i;
        QCOMPARE(storedSkin, expStoredSkin);
        // Font and scale are only read: the one write, if any, is the aligned skin.
        const bool skinRewritten = p.prefs().get(ReaderSettings::skinKey) != skinBefore;
        // Font and scale are never written by load, so the write count is one if and only if the
        // skin value changed.
        QCOMPARE(p.memoryPrefs()->writes - writesBefore, skinRewritten ? 1 : 0);
    }

    // Two failure paths for load, each on a fresh platform so the singleton starts from its
    // defaults.
    void loadWhenStoreFails() {
        {
            // The aligned skin holds for the run even though storing it failed.
            test::TestPlatform p;
            p.prefs().setString(ReaderSettings::skinKey, QStringLiteral("white"));
            p.prefs().setString(ReaderSettings::fontKey, QStringLiteral("kai"));
            // The flag is set after seeding, so the two setString calls above did succeed.
            p.memoryPrefs()->failWrites = true;
            auto& settings = ReaderSettings::instance();
            QSignalSpy spy(&settings, &ReaderSettings::changed);
            // load throws, but by then the skin has been forced to night and the font read as kai.
            // Both stay in effect, changed has fired once, and the store still holds "white".
            QVERIFY_THROWS_EXCEPTION(StoreError, test::runTask(settings.load(true)));
            QCOMPARE(settings.skin().id, QStringLiteral("night"));
            QCOMPARE(settings.fontId(), QStringLiteral("kai"));
            QCOMPARE(spy.count(), 1);
            QCOMPARE(*p.prefs().getString(ReaderSettings::skinKey), QStringLiteral("white"));
        }
        {
            // Unreadable store: the defaults stay and nothing is written.
            test::TestPlatform p;
            p.prefs().setString(ReaderSettings::skinKey, QStringLiteral("green"));
            // With reads failing, load cannot see "green" and throws, so the skin stays at the
            // default paper.
            p.memoryPrefs()->failReads = true;
            auto& settings = ReaderSettings::instance();
            QVERIFY_THROWS_EXCEPTION(StoreError, test::runTask(settings.load(true)));
            QCOMPARE(settings.skin(), ReaderSkin::paper());
            // The single write counted is the setString that seeded the key, so load wrote
            // nothing.
            QCOMPARE(p.memoryPrefs()->writes, 1);
        }
    }

    // Each accepted setter changes the value, emits changed once and stores the new value under
    // its key.
    void settersChangeNotifyAndStore() {
        test::TestPlatform p;
        auto& settings = ReaderSettings::instance();
        QSignalSpy spy(&settings, &ReaderSettings::changed);

        test::runTask(settings.setSkin(ReaderSkin::night()));
        QCOMPARE(spy.count(), 1);
        QCOMPARE(settings.skin(), ReaderSkin::night());
        QCOMPARE(*p.prefs().getString(ReaderSettings::skinKey), QStringLiteral("night"));

        test::runTask(settings.setFont(QStringLiteral("kai")));
        QCOMPARE(spy.count(), 2);
        QCOMPARE(settings.font().family, QStringLiteral("KaiTi"));
        QCOMPARE(settings.fontFamily(), std::optional<QString>(QStringLiteral("KaiTi")));
        // effectiveFontFamily is static and reflects the singleton's current font.
        QCOMPARE(ReaderSettings::effectiveFontFamily(), std::optional<QString>(QStringLiteral("KaiTi")));
        QCOMPARE(*p.prefs().getString(ReaderSettings::fontKey), QStringLiteral("kai"));

        test::runTask(settings.setScaleIndex(4));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(settings.scaleIndex(), 4);
        // textScaler multiplies by the scale at index 4: 10.0 × 1.45 = 14.5.
        QCOMPARE(settings.textScaler().scale(10.0), 14.5);
        // The listed real itself is stored, as a real.
        QCOMPARE(p.prefs().getDouble(ReaderSettings::scaleKey), std::optional<double>(1.45));

        test::runTask(settings.setFont(QStringLiteral("system")));
        // The system font has no family, so both the member and the static accessor give nullopt.
        QCOMPARE(settings.fontFamily(), std::nullopt);
        QCOMPARE(ReaderSettings::effectiveFontFamily(), std::nullopt);
        // Four writes, one per accepted setter call: night, kai, index 4 and system.
        QCOMPARE(p.memoryPrefs()->writes, 4);
    }

    // "what" selects the setter, and value is its argument, parsed as an int for the scale index.
    // Every row is either the current default or an invalid value, so nothing may change.
    void settersIgnoreSameOrUnknown_data() {
        QTest::addColumn<int>("what"); // 0 skin, 1 font, 2 scale index
        QTest::addColumn<QString>("value");
        QTest::newRow("current skin") << 0 << "paper";
        QTest::newRow("unknown skin") << 0 << "sepia";
        QTest::newRow("current font") << 1 << "system";
        QTest::newRow("unknown font") << 1 << "times";
        // Font ids are case-sensitive in setters as in load, and an empty id is unknown too.
        QTest::newRow("font id in other case") << 1 << "KAI";
        QTest::newRow("empty font") << 1 << "";
        // Index 1 is scale 1.0, the default. Indices 5 and -1 fall outside the 0–4 range that
        // setScaleIndex(4) shows to be valid.
        QTest::newRow("current scale") << 2 << "1";
        QTest::newRow("scale index 5") << 2 << "5";
        QTest::newRow("scale index -1") << 2 << "-1";
    }
    void settersIgnoreSameOrUnknown() {
        QFETCH(int, what);
        QFETCH(QString, value);
        test::TestPlatform p;
        auto& settings = ReaderSettings::instance();
        QSignalSpy spy(&settings, &ReaderSettings::changed);
        if (what == 0) {
            // The skin is built as a copy of paper with only its id replaced, so the "sepia" row
            // has valid colours and is still ignored because of its id.
            ReaderSkin skin = ReaderSkin::paper();
            skin.id = value;
            test::runTask(settings.setSkin(skin));
        } else if (what == 1) {
            test::runTask(settings.setFont(value));
        } else {
            test::runTask(settings.setScaleIndex(value.toInt()));
        }
        // A rejected or unchanged value emits nothing, writes nothing and leaves all three
        // defaults in place.
        QCOMPARE(spy.count(), 0);
        QCOMPARE(p.memoryPrefs()->writes, 0);
        QCOMPARE(settings.skin(), ReaderSkin::paper());
        QCOMPARE(settings.fontId(), QStringLiteral("system"));
        QCOMPARE(settings.scale(), 1.0);
    }

    // When storing fails, each setter throws StoreError but still applies the new value in memory
    // and emits changed. That makes three signals here, while the store keeps its old contents.
    void failedWriteKeepsChoice() {
        test::TestPlatform p;
        p.prefs().setString(ReaderSettings::skinKey, QStringLiteral("paper"));
        p.memoryPrefs()->failWrites = true;
        auto& settings = ReaderSettings::instance();
        QSignalSpy spy(&settings, &ReaderSettings::changed);

        QVERIFY_THROWS_EXCEPTION(StoreError, test::runTask(settings.setSkin(ReaderSkin::green())));
        QVERIFY_THROWS_EXCEPTION(StoreError, test::runTask(settings.setFont(QStringLiteral("song"))));
        QVERIFY_THROWS_EXCEPTION(StoreError, test::runTask(settings.setScaleIndex(0)));
        QCOMPARE(spy.count(), 3);
        QCOMPARE(settings.skin(), ReaderSkin::green());
        QCOMPARE(settings.fontId(), QStringLiteral("song"));
        QCOMPARE(settings.scale(), 0.9);
        QCOMPARE(*p.prefs().getString(ReaderSettings::skinKey), QStringLiteral("paper"));
        // Font and scale were never stored before, and the failed writes do not create their keys.
        QVERIFY(!p.prefs().contains(ReaderSettings::fontKey));
        QVERIFY(!p.prefs().contains(ReaderSettings::scaleKey));
    }

    // The painting rule mirrors load: dark shows night, light turns night into paper, and
    // otherwise the chosen skin is shown.
    void effectiveSkin_data() {
        QTest::addColumn<QString>("current");
        QTest::addColumn<bool>("themeDark");
        QTest::addColumn<QString>("expected");
        QTest::newRow("paper, light") << "paper" << false << "paper";
        QTest::newRow("green, light") << "green" << false << "green";
        QTest::newRow("night, light") << "night" << false << "paper";
        QTest::newRow("white, dark") << "white" << true << "night";
        QTest::newRow("night, dark") << "night" << true << "night";
    }
    void effectiveSkin() {
        QFETCH(QString, current);
        QFETCH(bool, themeDark);
        QFETCH(QString, expected);
        test::TestPlatform p;
        // Selecting "paper" matches the fresh default, so that setSkin is a no-op. The check below
        // still holds.
        test::runTask(ReaderSettings::instance().setSkin(skinById(current)));
        QCOMPARE(ReaderSettings::effectiveSkin(themeDark).id, expected);
        // Painting never changes the chosen skin.
        QCOMPARE(ReaderSettings::instance().skin().id, current);
    }

    // The inner scope destroys the first platform after index 3 is chosen. The second platform
    // must see scale 1.0 and paper again, so state does not leak between platforms.
    void freshPerPlatform() {
        {
            test::TestPlatform p;
            test::runTask(ReaderSettings::instance().setScaleIndex(3));
        }
        test::TestPlatform p;
        QCOMPARE(ReaderSettings::instance().scale(), 1.0);
        QCOMPARE(ReaderSettings::instance().skin(), ReaderSkin::paper());
    }
};

// Provides main with a QCoreApplication and no GUI. The moc include is needed because the Q_OBJECT
// class is defined in this .cpp file.
QTEST_GUILESS_MAIN(TestReaderSettings)
#include "tst_reader_settings.moc"
