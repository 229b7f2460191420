/*
 * Checks StopoverMarkupParser::parse, which splits stopover content into items before, inside and
 * after a question block. describe flattens each item list to strings: P for text, Q plus the
 * number for questions, and T for tables, with rows joined by "/" and cells by ",". Each row gives
 * the content, whether a question block is expected, and the three expected lists. The rows cover
 * what starts the block, a heading line holding 💭 and 问题, and what ends it, such as box rules,
 * scroll and prayer lines, and table markers.
 */
#include "core/stopover_markup_parser.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

QStringList describe(const QList<MarkupItem>& items) {
    QStringList out;
    for (const MarkupItem& item : items) {
        // Any kind other than Question or Table falls to the default and shows as P.
        switch (item.kind) {
        case MarkupItem::Kind::Question:
            out.append(u"Q"_s + QString::number(item.number) + u':' + item.text);
            break;
        case MarkupItem::Kind::Table: {
            QStringList rows;
            for (const QStringList& row : item.rows)
                rows.append(row.join(u','));
            out.append(u"T:"_s + rows.join(u'/'));
            break;
        }
        default:
            out.append(u"P:"_s + item.text);
            break;
        }
    }
    return out;
}

} // namespace

class TestStopoverMarkupParser : public QObject {
    Q_OBJECT
private slots:
    void parse_data();
    void parse();
};

void TestStopoverMarkupParser::parse_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("hasQuestions");
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("questions");
    QTest::addColumn<QStringList>("after");

    QTest::newRow("questions then a prayer line")
        << u"驻足片刻\n\n💭 反思问题\n1. 第一问\n2. 第二问\n🙏 祷告：主啊"_s << true
        << QStringList{u"P:驻足片刻"_s} << QStringList{u"P:💭 反思问题"_s, u"Q1:第一问"_s, u"Q2:第二问"_s}
        << QStringList{u"P:🙏 祷告：主啊"_s};
    // Without a heading, numbered lines stay plain text, and the leading ideographic space is
    // trimmed.
    QTest::newRow("no question heading: numbered lines are text")
        << u"\u3000驻足\n1. 第一\n2. 第二\n"_s << false << QStringList{u"P:驻足\n1. 第一\n2. 第二"_s}
        << QStringList() << QStringList();
    QTest::newRow("💭 and 问题 on different lines")
        << u"💭 反思\n问题\n1. 甲"_s << false << QStringList{u"P:💭 反思\n问题\n1. 甲"_s} << QStringList()
        << QStringList();
    // A line of four box-rule characters ends the block; the next row shows that three do not.
    QTest::newRow("four box rules end the block")
        << u"💭问题\n1. 甲\n────────\n后记"_s << true << QStringList() << QStringList{u"P:💭问题"_s, u"Q1:甲"_s}
        << QStringList{u"P:────────\n后记"_s};
    QTest::newRow("three box rules do not")
        << u"💭问题\n1. 甲\n───\n2. 乙"_s << true << QStringList()
        << QStringList{u"P:💭问题"_s, u"Q1:甲"_s, u"P:───"_s, u"Q2:乙"_s} << QStringList();
    // An indented scroll line still ends the block, and its indentation is trimmed.
    QTest::newRow("indented scroll line ends the block")
        << u"💭问题\n1. 甲\n\u3000\u3000📜 经文"_s << true << QStringList()
        << QStringList{u"P:💭问题"_s, u"Q1:甲"_s} << QStringList{u"P:📜 经文"_s};
    QTest::newRow("prayer inside a line does not end it")
        << u"💭问题\n1. 甲 🙏\n2. 乙"_s << true << QStringList()
        << QStringList{u"P:💭问题"_s, u"Q1:甲 🙏"_s, u"Q2:乙"_s} << QStringList();
    // The first end mark wins, and everything after it goes to the after list.
    QTest::newRow("earliest end wins")
        << u"💭问题\n1. 甲\n📣 通知\n────\n🙏 祷告"_s << true << QStringList()
        << QStringList{u"P:💭问题"_s, u"Q1:甲"_s} << QStringList{u"P:📣 通知\n────\n🙏 祷告"_s};
    QTest::newRow("rule after 问题 on the heading line")
        << u"💭问题────\n1. 甲"_s << true << QStringList() << QStringList{u"P:💭问题"_s}
        << QStringList{u"P:────\n1. 甲"_s};
    // Only text after the heading match is searched for an end, so a rule between 💭 and 问题 is
    // kept.
    QTest::newRow("rule inside the heading match is not searched")
        << u"💭 ────问题\n1. 甲"_s << true << QStringList() << QStringList{u"P:💭 ────问题"_s, u"Q1:甲"_s}
        << QStringList();
    // Text before 💭 on the same line goes before, and the paragraphs before the first numbered
    // item join into one item.
    QTest::newRow("heading mid-line starts the block at 💭")
        << u"前言💭今天的问题：\n\n说明一\n\n说明二\n1. 甲"_s << true << QStringList{u"P:前言"_s}
        << QStringList{u"P:💭今天的问题：\n\n说明一\n\n说明二"_s, u"Q1:甲"_s} << QStringList();
    // Each line between TBLSTART and TBLEND is a row, split into cells at "|", and a blank line
    // gives an empty row.
    QTest::newRow("tables keep every line as a row")
        << u"前\n📊TBLSTART\na|b\n\n|c\n📊TBLEND\n💭问题\n1. 甲\n🙏\n📊TBLSTART\nx\n📊TBLEND"_s << true
        << QStringList{u"P:前"_s, u"T:a,b//,c"_s} << QStringList{u"P:💭问题"_s, u"Q1:甲"_s}
        << QStringList{u"P:🙏"_s, u"T:x"_s};
    // CR characters are dropped and blank lines give no items.
    QTest::newRow("CRLF") << u"💭 问题\r\n1. 甲\r\n\r\n🙏 阿们\r\n"_s << true << QStringList()
                          << QStringList{u"P:💭 问题"_s, u"Q1:甲"_s} << QStringList{u"P:🙏 阿们"_s};
    QTest::newRow("empty") << QString() << false << QStringList() << QStringList() << QStringList();
}

void TestStopoverMarkupParser::parse() {
    QFETCH(QString, content);
    QFETCH(bool, hasQuestions);
    QFETCH(QStringList, before);
    QFETCH(QStringList, questions);
    QFETCH(QStringList, after);
    const StopoverContent s = StopoverMarkupParser::parse(content);
    QCOMPARE(s.hasQuestionBlock, hasQuestions);
    QCOMPARE(describe(s.before), before);
    QCOMPARE(describe(s.questions), questions);
    QCOMPARE(describe(s.after), after);
}

QTEST_GUILESS_MAIN(TestStopoverMarkupParser)
#include "tst_stopover_markup_parser.moc"
