/*
 * Checks applySpokenForms, which rewrites Chinese text for a voice: Bible references such as 3:16
 * become chapter and verse words, some polyphone words are replaced, years are read digit by
 * digit, arrows become pauses, and stray symbols and doubled marks go. Rows also pin where
 * rewriting must not happen, such as clock times and book names without a word boundary. Further
 * slots test the book and polyphone tables, expandVerseTail, singleCharBoundaryOk and
 * expandVerseRefs on their own, and check that very long reference tails are expanded whole.
 */
#include "core/spoken_forms.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

class TestSpokenForms : public QObject {
    Q_OBJECT
private slots:
    void tables() {
        // Sizes and chosen entries are pinned, so any edit to either table fails here first.
        QCOMPARE(speech::bookNames().size(), 150);
        QCOMPARE(speech::bookNames().first(), u"创世记"_s);
        QCOMPARE(speech::bookNames().at(70), u"启示录"_s);
        QCOMPARE(speech::bookNames().at(71), u"创"_s);
        QCOMPARE(speech::bookNames().last(), u"启"_s);
        qsizetype longer = 0;
        for (const QString& b : speech::bookNames())
            longer += b.size() > 1;
        QCOMPARE(longer, 101);
        QCOMPARE(speech::polyphoneTable().size(), 88);
        QCOMPARE(QString::fromUtf16(speech::polyphoneTable().at(16).from), u"同行的融资"_s);
        QCOMPARE(QString::fromUtf16(speech::polyphoneTable().last().to), u"同形"_s);
    }

    void rewrites_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const auto row = [](const char* name, const QString& text, const QString& expected) {
            QTest::newRow(name) << text << expected;
        };
        row("book chapter verse", u"约翰福音3:16"_s, u"约翰福音3章16节"_s);
        row("book marks and a range", u"《约翰福音》3:16-18"_s, u"约翰福音3章16节至18节"_s);
        // For a psalm the chapter unit is 篇 instead of 章.
        row("psalm unit", u"诗篇23:1-6"_s, u"诗篇23篇1节至6节"_s);
        row("range over chapters", u"创世记1:1-2:3"_s, u"创世记1章1节至2章3节"_s);
        row("list", u"罗马书8:28，31"_s, u"罗马书8章28节、31节"_s);
        row("list with a space", u"罗马书8:28, 31"_s, u"罗马书8章28节、31节"_s);
        row("range", u"罗马书8:28-31"_s, u"罗马书8章28节至31节"_s);
        row("space and a wide colon", u"约翰福音 3：16"_s, u"约翰福音3章16节"_s);
        row("single char after 参", u"参约3:16"_s, u"参约3章16节"_s);
        row("single char at the start", u"约3:16"_s, u"约3章16节"_s);
        row("single char in brackets", u"（约3:16）"_s, u"（约3章16节）"_s);
        // A one-character book with another ideograph before it is not a book, so 大约3:30 stays a
        // time.
        row("大约 is no book", u"大约3:30出发"_s, u"大约3:30出发"_s);
        // 见 before 约 also blocks the book, while 参 in the row above allows it.
        row("见约 is no reference", u"见约3:16"_s, u"见约3:16"_s);
        row("compatibility ideograph before", u"\uF900约3:16"_s, u"\uF900约3:16"_s);
        row("bare after a book", u"约翰福音3:16，又见4:7"_s, u"约翰福音3章16节，又见4章7节"_s);
        // A bare reference takes its unit from the book named last.
        row("bare takes the last unit", u"诗篇23:1，又见4:7"_s, u"诗篇23篇1节，又见4篇7节"_s);
        // A bare N:M with no book before it is left as a clock time.
        row("clock without a book", u"会议在10:30开始"_s, u"会议在10:30开始"_s);
        row("bare in brackets", u"（5:3）"_s, u"（5章3节）"_s);
        row("bare in ascii brackets", u"(5:3)"_s, u"(5章3节)"_s);
        // A decimal point or a further colon next to the numbers blocks the rewrite.
        row("decimal before", u"（1.2:3）"_s, u"（1.2:3）"_s);
        row("colon after", u"（3:16:2）"_s, u"（3:16:2）"_s);
        row("提前 needs a boundary", u"请提前10:30到场"_s, u"请提前10:30到场"_s);
        row("clock time after 提前", u"请提前10:00到场"_s, u"请提前10:00到场"_s);
        row("提前 as a word names no book", u"请提前到，又见4:7"_s, u"请提前到，又见4:7"_s);
        row("提后 after 参", u"参提后3:16"_s, u"参提后3章16节"_s);
        row("clock time after a book", u"读完约翰福音后，10:00开会"_s, u"读完约翰福音后，10:00开会"_s);
        // A minute with a leading zero is read as a clock time, even straight after a book.
        row("clock time with a book", u"约翰福音3:05"_s, u"约翰福音3:05"_s);
        row("wide space between book and chapter", u"约翰福音\u30003:16"_s, u"约翰福音3章16节"_s);
        row("U+0085 is white space", u"约翰福音\u00853:16"_s, u"约翰福音3章16节"_s);
        row("no colon, no change", u"约翰福音3章"_s, u"约翰福音3章"_s);
        row("a list mark without a verse", u"罗马书8:28、"_s, u"罗马书8章28节、"_s);
        // When a range's end lacks its verse, the number is read as a verse and the colon is left.
        row("a range to a chapter without its verse", u"创世记1:1-2:"_s, u"创世记1章1节至2节:"_s);
        row("polyphone", u"他很兴奋"_s, u"他很激动"_s);
        row("next char keeps", u"戴着手表"_s, u"戴着手表"_s);
        row("prev and next keep", u"听着重新开始"_s, u"听着重新开始"_s);
        row("next keeps 着重", u"肩负着重担"_s, u"肩负着重担"_s);
        row("寝 keeps 将就", u"将就寝"_s, u"将就寝"_s);
        row("particular 同行", u"同行的朋友圈"_s, u"同业的朋友圈"_s);
        row("general 同行", u"我们同行"_s, u"我们同形"_s);
        row("同行业", u"同行业"_s, u"同行业"_s);
        row("不同行", u"不同行"_s, u"不同行"_s);
        row("kept and replaced in one text", u"不同行，我们同行"_s, u"不同行，我们同形"_s);
        // The first 着想 is replaced but the one after 急 is kept, so the check looks at neighbouring
        // characters.
        row("neighbours before the row", u"着想急着想"_s, u"卓想急着想"_s);
        row("出差", u"出差"_s, u"出拆"_s);
        row("淹没", u"淹没"_s, u"淹莫"_s);
        row("长时间", u"长时间"_s, u"常时间"_s);
        // Year digits are read one by one, and the dash between years becomes 至.
        row("year range", u"1990-2000年"_s, u"一九九零至二零零零年"_s);
        row("open year", u"2019—"_s, u"二零一九"_s);
        row("year", u"2024 年"_s, u"二零二四年"_s);
        // Short numbers with a dash are not years and stay as they are.
        row("short range", u"3-5"_s, u"3-5"_s);
        row("arrow", u"计划→行动"_s, u"计划、行动"_s);
        row("arrow with spaces", u"计划 \u3000→ 行动"_s, u"计划、行动"_s);
        row("stray symbol", u"※注意"_s, u"注意"_s);
        row("doubled marks", u"真的？！"_s, u"真的？"_s);
        row("doubled commas", u"好，，"_s, u"好，"_s);
        row("empty", QString(), QString());
    }
    void rewrites() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(speech::applySpokenForms(text), expected);
    }

    void tail_data() {
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("range") << u"-18"_s << u"至18节"_s;
        QTest::newRow("list") << u"、4"_s << u"、4节"_s;
        QTest::newRow("chapter range") << u"—2 : 3"_s << u"至2章3节"_s;
        QTest::newRow("mixed") << u"，5-7"_s << u"、5节至7节"_s;
    }
    void tail() {
        QFETCH(QString, tail);
        QFETCH(QString, expected);
        // 章 is the unit given for chapters, so a colon inside the tail's range produces 章 and 节.
        QCOMPARE(speech::expandVerseTail(tail, u"章"_s), expected);
    }

    void boundary() {
        // The index points at the book character; start of text, after 读 and after a Latin letter
        // all count as a boundary.
        QVERIFY(speech::singleCharBoundaryOk(u"约3:16"_s, 0));
        QVERIFY(speech::singleCharBoundaryOk(u"读约3:16"_s, 1));
        QVERIFY(speech::singleCharBoundaryOk(u"a约3:16"_s, 1));
        QVERIFY(!speech::singleCharBoundaryOk(u"大约3:16"_s, 1));
        // A CJK extension A ideograph before the book blocks it, like 大.
        QVERIFY(!speech::singleCharBoundaryOk(u"\u3400约3:16"_s, 1));
        QVERIFY(speech::singleCharBoundaryOk(u"\U00020000约3:16"_s, 2)); // an astral ideograph is "other"
    }

    // A reference followed by thousands of further verses is spelled out whole: the matcher never gives up
    // on the tail, however long the line.
    void hugeTails_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("expected");
        // 8,191 list items after one reference must all be expanded.
        QTest::newRow("8,191 verses after a psalm") << u"诗篇23:1"_s + QString(u"、7"_s).repeated(8191)
                                                    << u"诗篇23篇1节"_s + QString(u"、7节"_s).repeated(8191);
        QTest::newRow("100 kB of ranges, then another reference")
            << u"罗马书8:28"_s + QString(u"，3-4"_s).repeated(25000) + u"，又见约翰福音3:16"_s
            << u"罗马书8章28节"_s + QString(u"、3节至4节"_s).repeated(25000) + u"，又见约翰福音3章16节"_s;
        QTest::newRow("a tail of chapter ranges")
            << u"创世记1:1"_s + QString(u"-2:3"_s).repeated(20000)
            << u"创世记1章1节"_s + QString(u"至2章3节"_s).repeated(20000);
    }
    void hugeTails() {
        QFETCH(QString, line);
        QFETCH(QString, expected);
        QCOMPARE(speech::applySpokenForms(line), expected);
    }

    void everyReferenceOfALongLine() {
        QString line;
        QString expected;
        for (int i = 1; i <= 300; ++i) {
            // i%16+1 gives chapters 1 to 16 and i%30+1 verses 1 to 30, so i=1 writes 罗马书2:2.
            line += u"罗马书%1:%2；"_s.arg(i % 16 + 1).arg(i % 30 + 1);
            expected += u"罗马书%1章%2节；"_s.arg(i % 16 + 1).arg(i % 30 + 1);
        }
        // expandVerseRefs is called directly, without the other spoken-form rewrites.
        QCOMPARE(speech::expandVerseRefs(line), expected);
    }
};

QTEST_GUILESS_MAIN(TestSpokenForms)
#include "tst_spoken_forms.moc"
