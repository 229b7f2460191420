/*
 * Table-driven checks of the tts voice helpers: mapping language tags or names to a language key,
 * guessing a voice's gender from the engine's field or the voice name, building a voice label,
 * picking a Chinese voice tag from a list, and naming a speech rate. Each check's _data slot adds
 * rows, and its test slot makes one call per row and compares the result.
 */
#include "core/tts_voice.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

class TestTtsVoice : public QObject {
    Q_OBJECT
private slots:
    // Only zh, el, he, la and en give a key. Other languages, and Chinese varieties other than
    // Mandarin, give a null string. The ' CMN ' row shows that input is trimmed and read without
    // regard to case, and zhx must not count as zh.
    void langKeys_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("zh-CN") << u"zh-CN"_s << u"zh"_s;
        QTest::newRow("cmn") << u" CMN "_s << u"zh"_s;
        QTest::newRow("pinyin") << u"cmn-latn-pinyin"_s << u"zh"_s;
        QTest::newRow("zhx is not zh") << u"zhx"_s << QString();
        QTest::newRow("chinese name") << u"Chinese (Mandarin)"_s << u"zh"_s;
        QTest::newRow("cantonese") << u"Chinese (Cantonese)"_s << QString();
        QTest::newRow("hakka") << u"Chinese (Hakka)"_s << QString();
        QTest::newRow("greek") << u"el-GR"_s << u"el"_s;
        QTest::newRow("ancient greek") << u"Ancient Greek"_s << u"el"_s;
        QTest::newRow("hebrew") << u"he"_s << u"he"_s;
        QTest::newRow("iw") << u"iw-IL"_s << u"he"_s;
        QTest::newRow("latin") << u"la"_s << u"la"_s;
        QTest::newRow("english") << u"en-US"_s << u"en"_s;
        QTest::newRow("other") << u"fr-FR"_s << QString();
    }
    void langKeys() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(tts::langKeyOf(text), key);
    }

    // The engine's own gender wins over the name, so MALE with a Chinese name gives male.
    // Otherwise the name is searched, female before male, so that 'Female' is not read as male.
    // 'man' counts only as a whole word, never inside 'Mandarin'.
    void genders_data() {
        QTest::addColumn<QString>("engine");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("gender");
        QTest::newRow("engine says") << u"MALE"_s << u"婷婷"_s << u"male"_s;
        QTest::newRow("female before male") << QString() << u"Female Voice"_s << u"female"_s;
        QTest::newRow("male word") << QString() << u"Standard male"_s << u"male"_s;
        QTest::newRow("mandarin is no man")
            << QString() << u"Chinese (Mandarin, latin as Pinyin)"_s << QString();
        QTest::newRow("man as a word") << QString() << u"old-man voice"_s << u"male"_s;
        QTest::newRow("chinese name") << QString() << u"晓晓"_s << u"female"_s;
        QTest::newRow("htm") << QString() << u"zh-cn-htm"_s << u"female"_s;
        QTest::newRow("htz") << QString() << u"zh-cn-htz"_s << u"male"_s;
        QTest::newRow("none") << QString() << u"voice"_s << QString();
    }
    void genders() {
        QFETCH(QString, engine);
        QFETCH(QString, name);
        QFETCH(QString, gender);
        QCOMPARE(tts::genderOfVoice(engine, name), gender);
    }

    void labels() {
        // A known gender puts its Chinese prefix and a middle dot before the name; with no gender
        // the label is the name alone.
        QCOMPARE((TtsVoice{u"甲"_s, u"zh"_s, u"female"_s}.label()), u"女声 · 甲"_s);
        QCOMPARE((TtsVoice{u"乙"_s, u"zh"_s, u"male"_s}.label()), u"男声 · 乙"_s);
        QCOMPARE((TtsVoice{u"丙"_s, u"zh"_s, {}}.label()), u"丙"_s);
    }

    void chinese() {
        // An empty list falls back to zh-CN. A list holding a Mandarin entry returns that entry as
        // written. A list with no Mandarin entry gives no value.
        QCOMPARE(tts::pickChinese({}), u"zh-CN"_s);
        QCOMPARE(tts::pickChinese({u"en"_s, u"Mandarin"_s}), u"Mandarin"_s);
        QCOMPARE(tts::pickChinese({u"en"_s, u"yue"_s}), std::nullopt);
    }

    void rateLabels_data() {
        QTest::addColumn<double>("rate");
        QTest::addColumn<QString>("label");
        // Rows sit on both sides of each band's edge, so every boundary between two labels is
        // pinned down.
        const QList<std::pair<double, const char16_t*>> rows = {
            {0.28, u"很慢"}, {0.32, u"很慢"}, {0.34, u"慢"},   {0.40, u"慢"}, {0.42, u"稍慢"},
            {0.48, u"稍慢"}, {0.50, u"正常"}, {0.56, u"正常"}, {0.58, u"快"}, {0.72, u"快"}};
        for (const auto& [rate, label] : rows)
            QTest::addRow("%.2f", rate) << rate << QString::fromUtf16(label);
        // 0.28 + 2 * 0.02 is not exactly 0.32 in binary floating point, so this row checks that a
        // slider's accumulated value still lands in the slowest band.
        QTest::addRow("slider 0.32") << 0.28 + 2 * 0.02 << u"很慢"_s; // a slider step's rounding
    }
    void rateLabels() {
        QFETCH(double, rate);
        QFETCH(QString, label);
        QCOMPARE(tts::rateLabel(rate), label);
    }
};

QTEST_GUILESS_MAIN(TestTtsVoice)
#include "tst_tts_voice.moc"
