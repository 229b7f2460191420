/*
 * Tests the parser that turns one piece of scripture text into a reference, a verse and
 * paragraphs, or into raw text when it holds no usable opening quote. It also tests how text is
 * split on 📖 markers into numbered pieces, the line grouping rule, and the small quote and
 * separator helpers. describe flattens a parsed piece into short tagged lines, so one QCOMPARE
 * checks the whole structure. The data rows are written with lines, one '|'-joined string each.
 * Every case states the exact output expected for its input.
 */
#include "core/lamp_verse_parser.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// A parsed piece as lines: "R:ref", "V:verse", "P[label]:text" or "P:text", "RAW:text".
QStringList describe(const LampVerse& v) {
    // Raw text comes first, then ref, verse and paragraphs, and empty parts are skipped; every
    // expected list below follows this order.
    QStringList out;
    if (!v.raw.isEmpty())
        out.append(u"RAW:"_s + v.raw);
    if (!v.ref.isEmpty())
        out.append(u"R:"_s + v.ref);
    if (!v.verse.isEmpty())
        out.append(u"V:"_s + v.verse);
    for (const LampParagraph& p : v.paragraphs)
        out.append((p.label.isEmpty() ? u"P:"_s : u"P["_s + p.label + u"]:"_s) + p.text);
    return out;
}

QStringList lines(const char* joined) {
    // Splitting on '|' lets each expected list be written as one string, so no expected text may
    // contain '|' itself.
    return QString::fromUtf8(joined).split(u'|');
}

} // namespace

class TestLampVerseParser : public QObject {
    Q_OBJECT
private slots:
    void parsePiece_data() {
        QTest::addColumn<QString>("piece");
        QTest::addColumn<QStringList>("expected");

        // The leading blank is trimmed, the reference and the quoted verse share the first line,
        // and each 【label】 line becomes a labelled paragraph.
        QTest::newRow("one line, corner quotes")
            << u" 创世记 12:1 “你要离开本地。”\n【字源】 希伯来文 לֶךְ־לְךָ\n【落地】你的“本地”在哪里？"_s
            << lines("R:创世记 12:1|V:“你要离开本地。”|P[字源]:希伯来文 לֶךְ־לְךָ|P[落地]:你的“本地”在哪里？");
        // The verse lines are joined with one space each, and the ✅ and ❌ lines start unlabelled
        // paragraphs of their own.
        QTest::newRow("reference line, verse over three lines")
            << u" 希伯来书 11:8\n「亚伯拉罕因着信，\n往将来要得为业的地方去；\n出去的时候，还不知往哪里去。」\n【解读】听见了就起身。\n✅ 听见了，就动身。\n❌ 等一切都想清楚了。"_s
            << lines("R:希伯来书 11:8|V:「亚伯拉罕因着信， 往将来要得为业的地方去； "
                     "出去的时候，还不知往哪里去。」"
                     "|P[解读]:听见了就起身。|P:✅ 听见了，就动身。|P:❌ 等一切都想清楚了。");
        QTest::newRow("straight quotes on the reference line")
            << u" 诗篇 121:1 \"我要向山举目；我的帮助从何而来？\"\n【处境】上耶路撒冷的诗。"_s
            << lines("R:诗篇 121:1|V:\"我要向山举目；我的帮助从何而来？\"|P[处境]:上耶路撒冷的诗。");
        QTest::newRow("double corner quotes") << u" 路得记 1:16 『你往哪里去，我也往那里去。』"_s
                                              << lines("R:路得记 1:16|V:『你往哪里去，我也往那里去。』");
        // A quote opened on the reference line keeps collecting lines until one closes it; the
        // plain line after that is a paragraph.
        QTest::newRow("verse opened on the reference line runs on")
            << u" 箴言 3:5-6 “你要专心仰赖耶和华，\n他必指引你的路。”\n其后的一行"_s
            << lines("R:箴言 3:5-6|V:“你要专心仰赖耶和华， 他必指引你的路。”|P:其后的一行");
        // The labelled line ends a verse whose quote never closed, and the verse is left without a
        // closing quote.
        QTest::newRow("unclosed quote ended by a label")
            << u" 约翰福音 8:12\n“我是世界的光。跟从我的，\n必要得着生命的光。\n【原文解读】“光”在希腊文是 φῶς（phōs）。\n⚠ 光是为了看见路。"_s
            << lines("R:约翰福音 8:12|V:“我是世界的光。跟从我的， "
                     "必要得着生命的光。|P[原文解读]:“光”在希腊文是 φῶς（phōs）。"
                     "|P:⚠ 光是为了看见路。");
        // Only the first six labels are taken apart; 【默想】 is not one of them, so it stays inside
        // an unlabelled paragraph.
        QTest::newRow("every label")
            << u" 书 1:1 “经文”\n【字源】一\n【处境】二\n【落地】三\n【解读】四\n【原文解读】五\n【创业语境】六\n【默想】七"_s
            << lines("R:书 "
                     "1:1|V:“经文”|P[字源]:一|P[处境]:二|P[落地]:三|P[解读]:四|P[原文解读]:五|P[创业语境]:六|"
                     "P:【默想】七");
        // Numbered, circled, bullet, dash, arrow and warning lines each open a paragraph, and
        // plain lines join the one before with a space, as "2. 计划写下来。 看的人不必懂。" shows.
        QTest::newRow("list lines and a continued one")
            << u" 箴言 3:5 “经文”\n1. 先祷告，再计划。\n2. 计划写下来。\n看的人不必懂。\n3、 三\n4) 四\n5） 五\n① 不要。\n• 也不要。\n· 间隔号\n- 横线\n❯ 箭头\n⚠ 警示\n普通的一行\n接着一行"_s
            << lines("R:箴言 3:5|V:“经文”|P:1. 先祷告，再计划。|P:2. 计划写下来。 看的人不必懂。|P:3、 "
                     "三|P:4) 四|P:5） 五"
                     "|P:① 不要。|P:• 也不要。|P:· 间隔号|P:- 横线|P:❯ 箭头|P:⚠ 警示 普通的一行 接着一行");
        // Only the first quoted text becomes the verse; a later quoted line is an ordinary
        // paragraph.
        QTest::newRow("a second quoted line after the verse is a paragraph")
            << u" 传道书 4:9 “两个人总比一个人好。”\n“三股合成的绳子，不容易折断。”（传道书 4:12）\n【解读】同伴。"_s
            << lines("R:传道书 4:9|V:“两个人总比一个人好。”|P:“三股合成的绳子，不容易折断。”（传道书 "
                     "4:12）|P[解读]:同伴。");
        // A quoted first line becomes the verse, and ref stays empty.
        QTest::newRow("a quoted first line has no reference")
            << u"\n“只有经文。”\n【落地】今天。"_s << lines("V:“只有经文。”|P[落地]:今天。");
        // A label opening the piece means no verse can come first, so the whole piece falls back
        // to raw text, its lines joined with spaces.
        QTest::newRow("label first, quotes only in the paragraph: raw")
            << u" 【默想】今晚问自己：“如果今天是最后一天？”\n再想一想。"_s
            << lines("RAW:【默想】今晚问自己：“如果今天是最后一天？” 再想一想。");
        QTest::newRow("no quote marks: raw, labels kept inline")
            << u" 默想的小方法\n把经文抄在卡片上。\n【落地】一天读三次。\n• 早上"_s
            << lines("RAW:默想的小方法 把经文抄在卡片上。 【落地】一天读三次。 • 早上");
        // Closing corner quotes alone do not start a verse, so the piece stays raw.
        QTest::newRow("only closing corner quotes count as none")
            << u" 标题」\n内容』"_s << lines("RAW:标题」 内容』");
        // The quote inside the labelled line belongs to that paragraph and does not become the
        // verse.
        QTest::newRow("reference without any verse") << u" 诗篇 23\n【解读】“耶和华是我的牧者”的意思。"_s
                                                     << lines("R:诗篇 23|P[解读]:“耶和华是我的牧者”的意思。");
        QTest::newRow("separators and blanks inside are dropped")
            << u" 诗篇 1:1 “有福的人”\n\n  ───  \n— — —\n==== \n【落地】今天。\n  "_s
            << lines("R:诗篇 1:1|V:“有福的人”|P[落地]:今天。");
        // "--" and "—" are too short to count as separators, so they survive as one joined
        // paragraph.
        QTest::newRow("two short lines are not separators")
            << u" 诗篇 1:1 “经文”\n--\n—"_s << lines("R:诗篇 1:1|V:“经文”|P:-- —");
        // U+3000, U+00A0 and U+FEFF are trimmed like ordinary spaces, on both line ends.
        QTest::newRow("ideographic and no-break spaces are trimmed")
            << u"\u3000诗篇 1:1\u00A0\n\uFEFF“经文”\u3000"_s << lines("R:诗篇 1:1|V:“经文”");
    }
    void parsePiece() {
        QFETCH(QString, piece);
        QFETCH(QStringList, expected);
        const LampVerse v = parseLampVerse(piece);
        // The whole structure is compared at once, order included.
        QCOMPARE(describe(v), expected);
        // Raw and structure never mix.
        QVERIFY(v.raw.isEmpty() || (v.ref.isEmpty() && v.verse.isEmpty() && v.paragraphs.isEmpty()));
    }

    void emptyPieces_data() {
        QTest::addColumn<QString>("piece");
        QTest::newRow("nothing") << QString();
        // Pieces that hold only blanks or separator lines parse to an empty result.
        QTest::newRow("blanks") << u"  \n\t\n\u3000"_s;
        QTest::newRow("separator") << u" ────────"_s;
        QTest::newRow("separators of every kind") << u"---\n___\n===\n···\n———\n─ ─ ─"_s;
    }
    void emptyPieces() {
        QFETCH(QString, piece);
        QVERIFY(parseLampVerse(piece).isEmpty());
    }

    void numbering_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected"); // "index:ref or raw"

        // Without any 📖 marker there are no pieces at all.
        QTest::newRow("no marker") << u"💡 路上的灯\n“经文”"_s << QStringList();
        QTest::newRow("text before the first marker never shows")
            << u"前言 “引语”\n📖 书 1:1 “一”\n📖 书 1:2 “二”"_s << lines("1:书 1:1|2:书 1:2");
        // Pieces that hold only blanks take no number, so the first real piece is still 1.
        QTest::newRow("blank pieces are not counted")
            << u"📖   \n📖\n📖 书 1:1 “一”📖 \n\n📖 书 1:2 “二”"_s << lines("1:书 1:1|2:书 1:2");
        // The separator piece is left out of the list but still uses number 2; a raw piece is
        // shown by its joined text.
        QTest::newRow("a separator piece takes its number")
            << u"📖 书 1:1 “一”\n\n📖 ────────\n\n📖 书 1:3 “三”\n📖 默想的小方法\n抄下来。"_s
            << lines("1:书 1:1|3:书 1:3|4:默想的小方法 抄下来。");
    }
    void numbering() {
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const NumberedLampVerse& n : parseLampVerseList(text))
            got.append(QString::number(n.index) + u':' + (n.verse.raw.isEmpty() ? n.verse.ref : n.verse.raw));
        QCOMPARE(got, expected);
    }

    // A 💡 block cut by tables numbers its stretches on: each starts where the one before ended.
    void numberingRunsOnFromAGivenNumber() {
        const LampVerseNumbers first = numberLampVerses(u"📖 书 1:1 “一”\n📖 ────────"_s);
        QCOMPARE(first.verses.size(), 1);
        QCOMPARE(first.verses[0].index, 1);
        // next is one past the last number used, so it can be passed on as the start of the
        // following stretch.
        QCOMPARE(first.next, 3); // the separator piece used up 2
        const LampVerseNumbers second = numberLampVerses(u"📖 \n📖 书 2:1 “二”\n📖 书 2:2 “三”"_s, first.next);
        QCOMPARE(second.verses.size(), 2);
        QCOMPARE(second.verses[0].index, 3);
        QCOMPARE(second.verses[1].index, 4);
        QCOMPARE(second.next, 5);
        // Text with no marker uses no number and returns the start it was given.
        QCOMPARE(numberLampVerses(u"没有经文"_s, 7).next, 7);
    }

    void unclosedQuoteOverManyLines() {
        // Every line after an opening quote that never closes joins the verse, up to a labelled line.
        QString piece = u"书 1:1 “起"_s;
        for (int k = 0; k < 2000; ++k)
            piece += u"\n行"_s;
        piece += u"\n【落地】完"_s;
        const LampVerse v = parseLampVerse(piece);
        // "“起" is 2 units, and each of the 2000 "行" lines adds a space and one character, so the
        // length is 2 + 2 * 2000.
        QCOMPARE(v.verse.size(), 2 + 2 * 2000);
        QVERIFY(v.verse.endsWith(u"行 行"_s));
        QCOMPARE(v.paragraphs.size(), 1);
        QCOMPARE(v.paragraphs[0].label, u"落地"_s);
    }

    void helpers() {
        // A separator needs at least three separator characters; spaces between them are allowed,
        // but any other character, such as '*' or 一, breaks it.
        QVERIFY(isLampSep(u"───"_s));
        QVERIFY(isLampSep(u"- - -"_s));
        QVERIFY(!isLampSep(u"──"_s));
        QVERIFY(!isLampSep(u"── 一 ──"_s));
        QVERIFY(!isLampSep(u"***"_s));

        // A line counts only when it starts with an opening quote; a closing quote or a quote
        // further in does not count.
        for (const QString& s : {u"“a"_s, u"\"a"_s, u"「a"_s, u"『a"_s})
            QVERIFY2(isQuoteFirst(s), qPrintable(s));
        for (const QString& s : {u"”a"_s, u"」a"_s, u"a“"_s, QString()})
            QVERIFY2(!isQuoteFirst(s), qPrintable(s));
        for (const QString& s : {u"a”"_s, u"a\""_s, u"a」"_s, u"a』"_s})
            QVERIFY2(closesQuote(s), qPrintable(s));
        for (const QString& s : {u"a“"_s, u"a「"_s, QString()})
            QVERIFY2(!closesQuote(s), qPrintable(s));

        // The first opening quote, 「, sits at index 7 after "约 3:16 ". A closing ” alone gives -1.
        QCOMPARE(firstQuoteIndex(u"约 3:16 「神爱世人“"_s), 7);
        QCOMPARE(firstQuoteIndex(u"约 3:16 ”"_s), -1);

        QCOMPARE(wrapVerse(u"「神爱世人」"_s), u"「神爱世人」"_s);
        // Text that starts with a quote but does not close it gets a whole new pair of “ ” around
        // it; text with no quote is wrapped too.
        QCOMPARE(wrapVerse(u"“神爱世人"_s), u"““神爱世人”"_s);
        QCOMPARE(wrapVerse(u"神爱世人"_s), u"“神爱世人”"_s);
        // Mixed marks are kept as they are, because the text both opens and closes a quote.
        QCOMPARE(wrapVerse(u"「神爱世人”"_s), u"「神爱世人”"_s);
    }

    void grouping_data() {
        QTest::addColumn<QStringList>("input");
        QTest::addColumn<QStringList>("expected");
        // A continuation line joins the group before it with one blank.
        QTest::newRow("continuation joins with a blank") << lines("1. 一|接着|二") << lines("1. 一 接着 二");
        QTest::newRow("first line always opens a group")
            << lines("开头|【字源】x|接") << lines("开头|【字源】x 接");
        QTest::newRow("number without a mark is no list line")
            << lines("甲|12 个人|3. 三") << lines("甲 12 个人|3. 三");
        // Full-width digits and ㉑ do not open a list line, while ⑳ does.
        QTest::newRow("full-width digits are not digits") << lines("甲|１. 一") << lines("甲 １. 一");
        QTest::newRow("circled twenty, not twenty-one")
            << lines("甲|⑳ 二十|㉑ 二十一") << lines("甲|⑳ 二十 ㉑ 二十一");
        // A warning sign followed by a variation selector still counts as a list mark.
        QTest::newRow("emoji marks") << lines("甲|✅ 是|❌ 否|⚠️ 注意")
                                     << lines("甲|✅ 是|❌ 否|⚠️ 注意");
        QTest::newRow("nothing") << QStringList() << QStringList();
    }
    void grouping() {
        QFETCH(QStringList, input);
        QFETCH(QStringList, expected);
        QCOMPARE(groupLampLines(input), expected);
    }

    // A lone surrogate must not stop the separator and list tests from reading the rest of the piece.
    void brokenTextStillParses() {
        // Lone surrogate halves are placed inside a verse and a list line.
        const QChar high(char16_t(0xD800)), low(char16_t(0xDC00));
        const QString piece = u" 书 1:1 “经"_s + high + u"文”\n1. 一"_s + low + u"\n二"_s;
        const LampVerse v = parseLampVerse(piece);
        QCOMPARE(v.ref, u"书 1:1"_s);
        // "二" still joins the list line that holds the lone surrogate, so a single paragraph
        // results.
        QCOMPARE(v.paragraphs.size(), 1);
        QVERIFY(!isLampSep(u"────"_s + high));
    }
};

// The test needs no GUI application, only the event-free core.
QTEST_GUILESS_MAIN(TestLampVerseParser)
#include "tst_lamp_verse_parser.moc"
