/*
 * Tests MarkupLineReader, which reads marked-up text into items and tables. splitTables cuts text
 * into plain and table segments at 📊TBLSTART and 📊TBLEND marker lines. blockTableRows and
 * stopoverTableRows turn a table body into rows under two different rules, and numberedItem
 * recognises "N." and "N、" lines. readStretchesAndTables, readWellBlock and readPathBlock build
 * item lists from these pieces. describe and describeSegments flatten the results into tagged
 * strings so that each data row can state its expected output as plain text.
 */
#include "core/markup_line_reader.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

using Kind = MarkupItem::Kind;

// Items as short lines: "P:text", "H:text", "Q1[tag]:text", "C1:text", "T0:a,b/c,d".
QStringList describe(const QList<MarkupItem>& items) {
    // Each item becomes one string whose prefix shows its kind and number; table cells are joined
    // with ',' and rows with '/'.
    QStringList out;
    for (const MarkupItem& item : items) {
        switch (item.kind) {
        case Kind::Paragraph:
            out.append(u"P:"_s + item.text);
            break;
        case Kind::SubHeading:
            out.append(u"H:"_s + item.text);
            break;
        case Kind::Question:
            // A question shows its tag in brackets only when it has one, as in "Q1[身份]:我是谁？".
            out.append(u"Q"_s + QString::number(item.number) +
                       (item.tag.isEmpty() ? QString() : u'[' + item.tag + u']') + u':' + item.text);
            break;
        case Kind::Challenge:
            out.append(u"C"_s + QString::number(item.number) + u':' + item.text);
            break;
        case Kind::Table: {
            QStringList rows;
            for (const QStringList& row : item.rows)
                rows.append(row.join(u','));
            out.append(u"T"_s + QString::number(item.number) + u':' + rows.join(u'/'));
            break;
        }
        }
    }
    return out;
}

// Table segments are tagged "T:" and plain ones "S:", so empty segments stay visible as a bare
// prefix.
QStringList describeSegments(const QList<MarkupSegment>& segments) {
    QStringList out;
    for (const MarkupSegment& s : segments)
        out.append((s.isTable ? u"T:"_s : u"S:"_s) + s.text);
    return out;
}

} // namespace

class TestMarkupLineReader : public QObject {
    Q_OBJECT
private slots:
    void splitTables_data();
    void splitTables();
    void blockTableRows_data();
    void blockTableRows();
    void stopoverTableRowsKeepEveryLine();
    void numberedItem_data();
    void numberedItem();
    void stretchesAndTables_data();
    void stretchesAndTables();
    void wellBlock_data();
    void wellBlock();
    void pathBlock_data();
    void pathBlock();
};

void TestMarkupLineReader::splitTables_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("segments");
    // Without markers the whole text is one plain segment.
    QTest::newRow("no table") << u"甲\n乙"_s << QStringList{u"S:甲\n乙"_s};
    // The newlines next to the markers stay with the plain segments ("前\n" and "\n后"), while the
    // table body has none.
    QTest::newRow("one table") << u"前\n📊TBLSTART\na|b\n📊TBLEND\n后"_s
                               << QStringList{u"S:前\n"_s, u"T:a|b"_s, u"S:\n后"_s};
    // Blanks, tabs and a CR may follow the start marker or come before the end marker. Text may
    // follow the end marker on its own line, as "尾" does here.
    QTest::newRow("blanks, tabs and CRLF around the markers")
        << u"📊TBLSTART  \t\r\na|b\r\nc|d\r\n \t📊TBLEND尾"_s
        << QStringList{u"S:"_s, u"T:a|b\r\nc|d"_s, u"S:尾"_s};
    // A start marker with text after it on its line is no marker, so nothing is split.
    QTest::newRow("start marker must end its line")
        << u"📊TBLSTART 表\na\n📊TBLEND"_s << QStringList{u"S:📊TBLSTART 表\na\n📊TBLEND"_s};
    QTest::newRow("end marker must open its line")
        << u"📊TBLSTART\na\n注📊TBLEND"_s << QStringList{u"S:📊TBLSTART\na\n注📊TBLEND"_s};
    // Each table ends at the nearest end marker, and empty plain segments are kept at both ends
    // and between tables.
    QTest::newRow("body ends at the first end marker")
        << u"📊TBLSTART\na\n📊TBLEND\n📊TBLSTART\nb\n📊TBLEND"_s
        << QStringList{u"S:"_s, u"T:a"_s, u"S:\n"_s, u"T:b"_s, u"S:"_s};
    // A body made only of the line break between the markers gives an empty table segment.
    QTest::newRow("empty body") << u"📊TBLSTART\n\n📊TBLEND"_s << QStringList{u"S:"_s, u"T:"_s, u"S:"_s};
    QTest::newRow("multi-line body") << u"📊TBLSTART\na\n\nb\n📊TBLEND"_s
                                     << QStringList{u"S:"_s, u"T:a\n\nb"_s, u"S:"_s};
}

void TestMarkupLineReader::splitTables() {
    QFETCH(QString, text);
    QFETCH(QStringList, segments);
    QCOMPARE(describeSegments(MarkupLineReader::splitTables(text)), segments);
}

void TestMarkupLineReader::blockTableRows_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<TableRows>("rows");
    // Every '|' splits cells, so leading and trailing bars add empty cells at the row ends.
    QTest::newRow("outer bars give empty cells")
        << u"|甲|乙|"_s << TableRows{{u""_s, u"甲"_s, u"乙"_s, u""_s}};
    // Cells are trimmed, U+3000 and a trailing CR included, and rows whose cells are all empty are
    // dropped.
    QTest::newRow("blank lines and empty rows dropped")
        << u" a | b \n\n \u3000\n|  |\u3000|\nc|d\r"_s << TableRows{{u"a"_s, u"b"_s}, {u"c"_s, u"d"_s}};
    QTest::newRow("only blank lines") << u"\n \n\t"_s << TableRows{};
    QTest::newRow("one cell") << u"\u3000单独\u3000"_s << TableRows{{u"单独"_s}};
    // Rows are not padded to a common width.
    QTest::newRow("ragged rows stay ragged")
        << u"a|b|c\nd"_s << TableRows{{u"a"_s, u"b"_s, u"c"_s}, {u"d"_s}};
}

void TestMarkupLineReader::blockTableRows() {
    QFETCH(QString, body);
    QFETCH(TableRows, rows);
    QCOMPARE(MarkupLineReader::blockTableRows(body), rows);
}

void TestMarkupLineReader::stopoverTableRowsKeepEveryLine() {
    // The stopover rule keeps every line: a blank line becomes one empty cell, and " | " becomes
    // two empty cells.
    const TableRows expected = {{u"a"_s, u"b"_s}, {u""_s}, {u""_s, u"c"_s, u""_s}, {u""_s, u""_s}};
    QCOMPARE(MarkupLineReader::stopoverTableRows(u"a | b\n\n|c|\r\n | "_s), expected);
}

void TestMarkupLineReader::numberedItem_data() {
    QTest::addColumn<QString>("line");
    // A null expected string marks a line that is not a numbered item.
    QTest::addColumn<QString>("item"); // null: not an item
    QTest::newRow("point") << u"1. 文字"_s << u"文字"_s;
    QTest::newRow("ideographic comma") << u"12、 文字"_s << u"文字"_s;
    QTest::newRow("ideographic spaces") << u"\u30003.\u3000\u3000文字 "_s << u"文字"_s;
    // The number may be longer than any integer type, since only its digits are checked.
    QTest::newRow("long number") << u"99999999999999999999. 大数"_s << u"大数"_s;
    // Lines with no blank after the mark, with full-width digits, letters, a ')' mark, no text, or
    // a CR inside are all rejected.
    QTest::newRow("no white space") << u"1.文字"_s << QString();
    QTest::newRow("full-width digit") << u"１. 文字"_s << QString();
    QTest::newRow("letter") << u"a. 文字"_s << QString();
    QTest::newRow("no text") << u"1.  "_s << QString();
    QTest::newRow("parenthesis") << u"1) 文字"_s << QString();
    QTest::newRow("line break inside") << u"1. 文字\r续"_s << QString();
}

void TestMarkupLineReader::numberedItem() {
    QFETCH(QString, line);
    QFETCH(QString, item);
    const std::optional<QString> got = MarkupLineReader::numberedItem(line);
    // Presence is checked first, so a wrong text is reported only for real items.
    QCOMPARE(got.has_value(), !item.isNull());
    if (got)
        QCOMPARE(*got, item);
}

void TestMarkupLineReader::stretchesAndTables_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stopover");
    QTest::addColumn<QStringList>("items");
    // Stretches are trimmed and become paragraphs, and tables here read number 0.
    QTest::newRow("stretches around a table") << u"\u3000甲\n📊TBLSTART\n|a|b|\n📊TBLEND\n乙\n"_s << false
                                              << QStringList{u"P:甲"_s, u"T0:,a,b,"_s, u"P:乙"_s};
    const QString blanks = u"📊TBLSTART\n \n📊TBLEND\n\u3000\n📊TBLSTART\nx\n\n📊TBLEND"_s;
    // Under the Block rule the blank table and the U+3000 stretch vanish, and the second table
    // keeps only row "x".
    QTest::newRow("empty stretches and tables without rows dropped")
        << blanks << false << QStringList{u"T0:x"_s};
    // Under the Stopover rule both tables stay: the first has one empty row, and the second gets
    // an empty row after "x".
    QTest::newRow("stopover rows keep blank lines") << blanks << true << QStringList{u"T0:"_s, u"T0:x/"_s};
    QTest::newRow("no table") << u"\n 只有文字 \n"_s << false << QStringList{u"P:只有文字"_s};
}

void TestMarkupLineReader::stretchesAndTables() {
    QFETCH(QString, text);
    QFETCH(bool, stopover);
    QFETCH(QStringList, items);
    const auto rule =
        stopover ? MarkupLineReader::TableRowRule::Stopover : MarkupLineReader::TableRowRule::Block;
    QCOMPARE(describe(MarkupLineReader::readStretchesAndTables(text, rule)), items);
}

void TestMarkupLineReader::wellBlock_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    // Blank lines inside a paragraph are kept and U+3000 is trimmed. A line made only of 【…】 is a
    // sub-heading, and numbered lines become questions numbered 1, 2, 3 whatever their source
    // numbers. A leading 【…】 is trimmed into the tag, even when the question text is empty.
    QTest::newRow("paragraphs, sub-headings and questions")
        << u"引导语一\n\n\n\u3000引导语二\n【第一部分】\n1. 【身份】我是谁？\n5、 "
           u"没有标签的问题\n\n【第二部分】\n"
           u"3. 【 处境 】  \n结语\r\n"_s
        << QStringList{u"P:引导语一\n\n\n引导语二"_s,
                       u"H:第一部分"_s,
                       u"Q1[身份]:我是谁？"_s,
                       u"Q2:没有标签的问题"_s,
                       u"H:第二部分"_s,
                       u"Q3[处境]:"_s,
                       u"P:结语"_s};
    // The tag may hold up to 12 UTF-16 units; at 13 there is no tag, and the brackets stay in the
    // question text.
    QTest::newRow("twelve units tag")
        << u"1. 【一二三四五六七八九十甲乙】问"_s << QStringList{u"Q1[一二三四五六七八九十甲乙]:问"_s};
    QTest::newRow("thirteen units: no tag")
        << u"1. 【一二三四五六七八九十甲乙丙】问"_s << QStringList{u"Q1:【一二三四五六七八九十甲乙丙】问"_s};
    // Each emoji takes two UTF-16 units, so six fit and seven do not.
    QTest::newRow("six emoji are twelve units") << u"1. 【😀😀😀😀😀😀】问"_s << QStringList{u"Q1[😀😀😀😀😀😀]:问"_s};
    QTest::newRow("seven emoji are fourteen units")
        << u"1. 【😀😀😀😀😀😀😀】问"_s << QStringList{u"Q1:【😀😀😀😀😀😀😀】问"_s};
    // Empty brackets, text after the bracket or text before it keep these lines as one paragraph.
    QTest::newRow("not sub-headings")
        << u"【】\n【甲】乙\n前【乙】"_s << QStringList{u"P:【】\n【甲】乙\n前【乙】"_s};
    // The heading runs from the first 【 to the last 】, so an inner 】 stays in its text.
    QTest::newRow("sub-heading takes up to the last bracket")
        << u"【甲】乙】"_s << QStringList{u"H:甲】乙"_s};
    // Well blocks do not look for tables, so the marker lines join a paragraph.
    QTest::newRow("table markers are ordinary lines")
        << u"📊TBLSTART\na|b\n📊TBLEND\n1. 问"_s << QStringList{u"P:📊TBLSTART\na|b\n📊TBLEND"_s, u"Q1:问"_s};
    QTest::newRow("empty") << u"\n\u3000\n"_s << QStringList();
}

void TestMarkupLineReader::wellBlock() {
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(describe(MarkupLineReader::readWellBlock(text)), items);
}

void TestMarkupLineReader::pathBlock_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("items");
    // Inside a challenge, continuation lines join with a newline and blank lines are dropped.
    QTest::newRow("empty line inside a challenge is ignored")
        << u"1. 甲\n乙\n\n2. 丙"_s << QStringList{u"C1:甲\n乙"_s, u"C2:丙"_s};
    // Text before the first challenge keeps its blank lines but loses the U+3000 indent.
    QTest::newRow("pending text before challenges")
        << u"导语\n\n\u3000续\n1. 甲"_s << QStringList{u"P:导语\n\n续"_s, u"C1:甲"_s};
    // An empty table still takes a number, so the next one is T1, and challenge numbering runs on
    // across tables to C3.
    QTest::newRow("empty table keeps its number")
        << u"1. 甲\n2. 乙\n📊TBLSTART\n \n\n📊TBLEND\n📊TBLSTART\n周|目标\n一|读经\n📊TBLEND\n3. 丙"_s
        << QStringList{u"C1:甲"_s, u"C2:乙"_s, u"T0:"_s, u"T1:周,目标/一,读经"_s, u"C3:丙"_s};
    // The table ends challenge 1, text after its end marker starts a paragraph, and the next
    // challenge is renumbered C2.
    QTest::newRow("a table closes the open challenge")
        << u"1. 甲\n📊TBLSTART\na\n📊TBLEND 表后说明\n续行\n1. 乙"_s
        << QStringList{u"C1:甲"_s, u"T0:a"_s, u"P:表后说明\n续行"_s, u"C2:乙"_s};
    QTest::newRow("no challenges") << u"只是\n\n文字"_s << QStringList{u"P:只是\n\n文字"_s};
}

void TestMarkupLineReader::pathBlock() {
    QFETCH(QString, text);
    QFETCH(QStringList, items);
    QCOMPARE(describe(MarkupLineReader::readPathBlock(text)), items);
}

// Run without a GUI application.
QTEST_GUILESS_MAIN(TestMarkupLineReader)
#include "tst_markup_line_reader.moc"
