/*
 * Checks the speech text code with Qt Test, mostly as tables of rows, each paired with a slot that
 * fetches one row and compares it. cleanLine turns one display line into speakable text.
 * buildSpeechPieces cleans a whole text and cuts it into language-tagged pieces that depend on the
 * voices available. splitByScript, mergePieces, stripRunes and splitForSpeech are also tested on
 * their own. The last slot checks that splitSpeechPieces keeps each piece within 160 units and
 * changes nothing when run a second time. The helpers show and langs turn piece lists and comma
 * lists into values that QCOMPARE can check.
 */
#include "core/speech_text.h"

#include <QTest>

using namespace lumavo;
using namespace lumavo::speech;
using namespace Qt::StringLiterals;

namespace {

// Renders each piece as "(text, lang)" and joins them with spaces, so an empty list gives an empty
// string; the "rules only" and "empty" rows rely on this.
QString show(const QList<SpeechPiece>& pieces) {
    QStringList out;
    for (const SpeechPiece& p : pieces)
        out << u'(' + p.text + u", "_s + p.lang + u')';
    return out.join(u' ');
}

// SkipEmptyParts keeps an empty list, or a stray comma, from adding an empty language to the voice
// set.
QSet<QString> langs(const QString& list) {
    QSet<QString> out;
    for (const QString& l : list.split(u',', Qt::SkipEmptyParts))
        out.insert(l);
    return out;
}

} // namespace

class TestSpeechText : public QObject {
    Q_OBJECT
private slots:
    void cleanLine_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("cleaned");
        const auto row = [](const char* name, const QString& line, const QString& cleaned) {
            QTest::newRow(name) << line << cleaned;
        };
        row("dash rule", u"——————"_s, QString());
        row("equals rule", u"====="_s, QString());
        row("dotted rule", u"· · ·"_s, QString());
        row("table rule", u"| --- | :-: |"_s, QString());
        // Table cells are joined with a comma, and the line gains a closing full stop.
        row("table row", u"| 日期 | 行动 |"_s, u"日期，行动。"_s);
        row("trailing rule", u"标题 ━━━━"_s, u"标题。"_s);
        row("leading rule", u"═══ 标题"_s, u"标题。"_s);
        // A rule between two words becomes a pause mark rather than vanishing, unlike a rule at
        // either end.
        row("inner rule", u"一━━二"_s, u"一、二。"_s);
        row("pinyin note", u"行(xíng)走"_s, u"行走。"_s);
        // The pinyin note has a length bound: the four letters of xíng are dropped, but seven
        // letters are kept along with their brackets.
        row("pinyin note too long", u"行(abcdefg)走"_s, u"行(abcdefg)走。"_s);
        row("label", u"【提示】慢慢来"_s, u"提示慢慢来。"_s);
        row("decoration and its spaces", u"🌱 今天 ✦ 开始"_s, u"今天开始。"_s);
        row("bullet", u"- 第一点"_s, u"第一点。"_s);
        row("heavy arrow is decoration", u"计划➔行动"_s, u"计划行动。"_s);
        // A line that already ends in a mark gets no extra full stop.
        row("end mark kept", u"注意："_s, u"注意："_s);
        row("bold marks", u"**重点**在这里"_s, u"重点在这里。"_s);
        // References are spelled out during cleaning, so 3:16 becomes 3章16节.
        row("reference", u"参约3:16"_s, u"参约3章16节。"_s);
        row("CRLF", u"甲乙\r"_s, u"甲乙。"_s);
        // Runs of ideographic spaces collapse to one plain space and are trimmed at both ends.
        row("ideographic spaces", u"\u3000甲\u3000\u3000乙\u3000"_s, u"甲 乙。"_s);
        row("no-break spaces", u"\u00A0甲\u00A0\u00A0乙"_s, u"甲 乙。"_s);
        row("U+0085 trimmed", u"\u0085甲\u0085"_s, u"甲。"_s);
        row("BOM trimmed", u"\uFEFF甲"_s, u"甲。"_s);
        row("emoji with a selector", u"⚠️ 行者须知"_s, u"行者须知。"_s);
        row("only decoration", u"🌱✦"_s, QString());
        row("blank", u"  \t "_s, QString());
        // With both flags false, Hebrew and Greek words are dropped together with their spaces.
        row("hebrew without a voice", u"爱 אהבה 是"_s, u"爱是。"_s);
        row("greek without a voice", u"道 λόγος 成"_s, u"道成。"_s);
        // 60 units of astral characters are 30 code points: the label bound counts units.
        row("label of 60 units", u"【"_s + QString(u"\U00020000"_s).repeated(30) + u"】"_s,
            QString(u"\U00020000"_s).repeated(30) + u'。');
        // 31 astral characters are 62 units, past the bound, so the brackets stay.
        row("label over 60 units", u"【"_s + QString(u"\U00020000"_s).repeated(31) + u"】"_s,
            u"【"_s + QString(u"\U00020000"_s).repeated(31) + u"】"_s);
        // The first 【 has no close within the bound and stays, while the later 【甲】 is still
        // stripped, so scanning goes on after a failed label.
        row("long label then a short one", u"【"_s + QString(u"\U00020000"_s).repeated(31) + u"【甲】"_s,
            u"【"_s + QString(u"\U00020000"_s).repeated(31) + u"甲。"_s);
    }
    void cleanLine() {
        QFETCH(QString, line);
        QFETCH(QString, cleaned);
        // Every cleanLine row above assumes both flags are false.
        QCOMPARE(speech::cleanLine(line, false, false), cleaned);
    }

    void pieces_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("voices");
        QTest::addColumn<QString>("pieces");
        QTest::newRow("hebrew voice") << u"爱 אהבה 是"_s << u"zh,he"_s << u"(爱, zh) (אהבה, he) (是。, zh)"_s;
        QTest::newRow("no hebrew voice") << u"爱 אהבה 是"_s << u"zh"_s << u"(爱是。, zh)"_s;
        QTest::newRow("english voice")
            << u"读 Psalm 23 篇"_s << u"zh,en"_s << u"(读, zh) (Psalm 23, en) (篇。, zh)"_s;
        // Without an English voice, the Latin run stays but is read by the zh voice, and the piece
        // break after 读 remains.
        QTest::newRow("no english voice")
            << u"读 Psalm 23 篇"_s << u"zh"_s << u"(读, zh) (Psalm 23篇。, zh)"_s;
        // Each line is cleaned on its own, and neighbouring pieces of one language are merged.
        QTest::newRow("lines merge") << u"甲。\n乙。"_s << u"zh"_s << u"(甲。乙。, zh)"_s;
        QTest::newRow("CRLF lines") << u"甲\r\n乙\r\n"_s << u"zh"_s << u"(甲。乙。, zh)"_s;
        QTest::newRow("rules only") << u"———\n====\n"_s << u"zh,en"_s << QString();
        QTest::newRow("empty") << QString() << u"zh"_s << QString();
        QTest::newRow("latin only without a voice") << u"Amen"_s << u"zh"_s << u"(Amen。, zh)"_s;
        QTest::newRow("lone surrogates go")
            << u"甲"_s + QChar(0xD800) + u"乙"_s + QChar(0xDC00) << u"zh"_s << u"(甲乙。, zh)"_s;
        // An astral ideograph counts as zh script, so the split comes at the Latin word.
        QTest::newRow("astral ideograph is other")
            << u"\U00020000 Amen"_s << u"zh,en"_s << u"(\U00020000, zh) (Amen。, en)"_s;
        QTest::newRow("greek voice") << u"道 λόγος"_s << u"zh,el"_s << u"(道, zh) (λόγος。, el)"_s;
    }
    void pieces() {
        QFETCH(QString, text);
        QFETCH(QString, voices);
        QFETCH(QString, pieces);
        QCOMPARE(show(buildSpeechPieces(text, langs(voices))), pieces);
    }

    void scriptSplit() {
        // Digits after a Latin word stay in its run; the next line shows that digits alone are
        // tagged zh.
        QCOMPARE(show(splitByScript(u"甲 abc 123 乙"_s)), u"(甲, zh) (abc 123, en) (乙, zh)"_s);
        QCOMPARE(show(splitByScript(u"  abc"_s)), u"(abc, en)"_s); // blank buffer carried into the run
        QCOMPARE(show(splitByScript(u"123"_s)), u"(123, zh)"_s);
    }

    void merge() {
        const QList<SpeechPiece> in = {
            {u"a"_s, u"he"_s}, {u"b"_s, u"zh"_s}, {u"c"_s, u"zh"_s}, {u"d"_s, u"el"_s}};
        // Pieces whose language is not in the voice set are folded into zh, so he, zh, zh and el
        // give one piece.
        QCOMPARE(show(mergePieces(in, {u"zh"_s})), u"(abcd, zh)"_s);
        QCOMPARE(show(mergePieces({{u"x"_s, u"el"_s}}, {u"zh"_s})), u"(x, zh)"_s);
    }

    void stripRunesSpaces() {
        // Decoration is removed along with the spaces touching it; the next line shows that a tab
        // survives.
        QCOMPARE(stripRunes(u"a \u2600  \u2600 b\tc"_s, isDecoration), u"ab\tc"_s);
        QCOMPARE(stripRunes(u"a\t\u2600b"_s, isDecoration), u"a\tb"_s);
        // An astral emoji is removed whole, with no surrogate half left behind.
        QCOMPARE(stripRunes(u"\U0001F331x"_s, isDecoration), u"x"_s);
    }

    void chunks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("chunks");
        QTest::newRow("short") << u"  甲。 "_s << QStringList{u"甲。"_s};
        QTest::newRow("blank lines") << u"\n \n甲\n"_s << QStringList{u"甲"_s};
        // Closing brackets and marks at the start of a chunk are dropped.
        QTest::newRow("leading marks") << u"）。甲"_s << QStringList{u"甲"_s};
        QTest::newRow("marks and spaces repeat") << u"， ，甲"_s << QStringList{u"甲"_s};
        QTest::newRow("only marks") << u"，。"_s << QStringList{};
        const QString sentence = QString(u'字').repeated(59) + u'。';
        // Each sentence is 60 units, so two make 120; a third would make 180, so seven sentences
        // pack as 2, 2, 2 and 1.
        QTest::newRow("60-char sentences")
            << sentence.repeated(7)
            << QStringList{sentence.repeated(2), sentence.repeated(2), sentence.repeated(2), sentence};
        // 200 units with only a comma have no sentence mark to cut at, so they stay as one chunk.
        const QString run = QString(u'字').repeated(100) + u'，' + QString(u'字').repeated(99);
        QTest::newRow("no sentence mark") << run << QStringList{run};
        const QString longOne = QString(u'字').repeated(170) + u'。';
        // A 171-unit sentence is kept whole rather than cut mid-sentence.
        QTest::newRow("a long sentence stays whole")
            << u"甲。"_s + longOne + u"乙。"_s << QStringList{u"甲。"_s, longOne, u"乙。"_s};
    }
    void chunks() {
        QFETCH(QString, text);
        QFETCH(QStringList, chunks);
        QCOMPARE(splitForSpeech(text), chunks);
    }

    void splittingTwiceChangesNothing() {
        // 40 repeats of seven characters give 280 units in one zh piece, so it must be cut.
        const QString text = QString(u"字字字，字字。"_s).repeated(40) + u"\n， ，甲\n乙"_s;
        const QList<SpeechPiece> once = splitSpeechPieces({{text, u"zh"_s}, {u"Psalm. 23"_s, u"en"_s}});
        // More than three pieces shows the long zh piece was actually split.
        QVERIFY(once.size() > 3);
        for (const SpeechPiece& p : once)
            QVERIFY(p.text.size() <= 160);
        QCOMPARE(splitSpeechPieces(once), once);
    }
};

QTEST_GUILESS_MAIN(TestSpeechText)
#include "tst_speech_text.moc"
