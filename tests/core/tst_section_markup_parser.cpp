/*
 * Checks how section markup is split into typed blocks. Heading patterns found in the text open at
 * most one block per kind, in text order. Header lines before the first heading become the body,
 * while intro paragraphs join the core block. Footprint and Ambrel blocks are broken into numbered
 * cases and rebuilt in sorted order, and trailing rule lines are stripped. Further tests pin the
 * kind table and the compiled regular expressions. They also cover table, numbered-item,
 * well-block and stopover readers, including subjects of about 100 K characters that must not make
 * a pattern give up.
 */
#include "core/markup_line_reader.h"
#include "core/section_markup_parser.h"
#include "core/section_markup_patterns.h"
#include "core/stopover_markup_parser.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// A block as "icon|content", so whole results compare in one line.
QString blk(const QString& icon, const QString& content) {
    // Joins icon and content with '|' so a whole block list compares as one string list.
    return icon + u'|' + content;
}

QStringList describe(const SectionParseResult& result) {
    QStringList out;
    for (const BlockRecord& b : result.sections)
        out.append(blk(b.icon, b.content));
    return out;
}

QStringList describeCases(const QList<CaseRecord>& cases) {
    QStringList out;
    // An unnumbered case gives an empty number, so it reads "|text".
    for (const CaseRecord& c : cases)
        out.append(c.num + u'|' + c.text);
    return out;
}

const QString kLens = u"🔦"_s;
const QString kLamp = u"💡"_s;
const QString kAmbrel = u"🚶"_s;
const QString kFoot = u"👣"_s;
const QString kWell = u"🌊"_s;
// The map icon is written without U+FE0F; a map with the selector is no heading (see parseAll).
const QString kPath = u"\U0001F5FA"_s;
// The Notice icon includes the variation selector U+FE0F.
const QString kNotice = u"\u26A0\uFE0F"_s;

} // namespace

class TestSectionMarkupParser : public QObject {
    Q_OBJECT
private slots:
    void kindTableIsExact();
    void everyHeadingPatternOpensItsBlock_data();
    void everyHeadingPatternOpensItsBlock();
    void parseAll_data();
    void parseAll();
    void courseFixture_data();
    void courseFixture();
    void blockRecordCarriesItsKind();
    void caseRule_data();
    void caseRule();
    void stripTrailingRule_data();
    void stripTrailingRule();
    void unpairedSurrogatesDoNotHideMarkup();
    void everyPatternIsValid();
    void patternsHoldOnLongSubjects();
};

// Pins the seven kinds in rank order: each kind's enum value equals its index, and kindInfo
// returns a reference into this same table. There are 50 patterns in all, exactly five contain a
// double space, and U+FE0F appears only in Notice patterns. Notice patterns 9 and 10 start with
// neither form of the warning sign.
void TestSectionMarkupParser::kindTableIsExact() {
    const auto& kinds = SectionMarkupParser::blockKinds();
    const QList<qsizetype> counts = {5, 6, 5, 7, 5, 5, 17};
    const QStringList titles = {u"核心视角"_s, u"路上的灯"_s,     u"同是路人"_s, u"过来人的脚印"_s,
                                u"井边叩问"_s, u"今日当行的路"_s, u"行者须知"_s};
    const QList<quint32> colors = {0xFFD4A574, 0xFF7AAD6A, 0xFF6A8FC8, 0xFFC87070,
                                   0xFF9A7DC8, 0xFF5AADAD, 0xFFB8A060};
    const QList<QList<uint>> icons = {{0x1F526}, {0x1F4A1}, {0x1F6B6},       {0x1F463},
                                      {0x1F30A}, {0x1F5FA}, {0x26A0, 0xFE0F}};
    int total = 0, doubleBlanks = 0;
    for (int rank = 0; rank < 7; ++rank) {
        const BlockKindInfo& kind = kinds[rank];
        QCOMPARE(int(kind.kind), rank);
        QCOMPARE(&SectionMarkupParser::kindInfo(kind.kind), &kind);
        QCOMPARE(kind.patterns.size(), counts[rank]);
        QCOMPARE(kind.title, titles[rank]);
        QCOMPARE(kind.color, colors[rank]);
        QCOMPARE(kind.icon.toUcs4(), icons[rank]);
        total += int(kind.patterns.size());
        for (const QString& p : kind.patterns) {
            doubleBlanks += p.contains(u"  ") ? 1 : 0;
            if (kind.kind != BlockKind::Notice)
                QVERIFY2(!p.contains(QChar(0xFE0F)), qPrintable(p));
        }
    }
    QCOMPARE(total, 50);
    QCOMPARE(doubleBlanks, 5);
    for (const QString& p : kinds[int(BlockKind::Path)].patterns)
        QVERIFY(p.startsWith(u"\U0001F5FA"));
    // ⚠️ (with U+FE0F) opens the first five and the last six, ⚠ alone the sixth to the ninth.
    const QStringList& notice = kinds[int(BlockKind::Notice)].patterns;
    for (int k = 0; k < notice.size(); ++k) {
        const bool selector = notice[k].startsWith(u"\u26A0\uFE0F");
        const bool bare = notice[k].startsWith(u'\u26A0') && !selector;
        QCOMPARE(selector, k < 5 || k >= 11);
        QCOMPARE(bare, k >= 5 && k <= 8);
    }
}

// Makes one row per heading pattern, named after the pattern text.
void TestSectionMarkupParser::everyHeadingPatternOpensItsBlock_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("rank");
    for (const BlockKindInfo& kind : SectionMarkupParser::blockKinds())
        for (const QString& p : kind.patterns)
            QTest::newRow(qPrintable(p)) << p << int(kind.kind);
}

// The preamble line is not a header line, so the body stays empty. The check is endsWith because
// text before the heading can be folded into the block's content.
void TestSectionMarkupParser::everyHeadingPatternOpensItsBlock() {
    QFETCH(QString, pattern);
    QFETCH(int, rank);
    const SectionParseResult r = SectionMarkupParser::parseAll(u"开场白\n"_s + pattern + u"\n正文"_s);
    QCOMPARE(r.sections.size(), 1);
    QCOMPARE(r.sections[0].rank(), rank);
    QVERIFY(r.sections[0].content.endsWith(u"正文"));
    QCOMPARE(r.body, QString());
}

void TestSectionMarkupParser::parseAll_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QStringList>("blocks");

    // The body is only filled when a heading is found, so header-like lines without one give
    // nothing.
    QTest::newRow("empty") << QString() << QString() << QStringList();
    QTest::newRow("no heading") << u"（副标题）\n只是文字\n📍 地点"_s << QString() << QStringList();
    QTest::newRow("heading at start: no preamble") << u"🔦核心视角\n（不是页眉）\n正文"_s << QString()
                                                   << QStringList{blk(kLens, u"（不是页眉）\n正文"_s)};
    // Parenthesised text before a heading ten characters in becomes the body. Plain text at the
    // same place is intro instead and goes into the core block, followed by a blank line.
    QTest::newRow("heading at 10: header preamble")
        << u"（一二三四五六七八）🔦核心视角\n正文"_s << u"（一二三四五六七八）"_s
        << QStringList{blk(kLens, u"正文"_s)};
    QTest::newRow("heading at 10: intro preamble")
        << u"0123456789🔦核心视角\n正文"_s << QString() << QStringList{blk(kLens, u"0123456789\n\n正文"_s)};
    // Leading ideographic spaces are trimmed. The "里 ·" line, the parenthesised line and the 📍
    // line form the body. Each intro paragraph, then a blank line, goes in front of the core text.
    QTest::newRow("header lines and intro paragraphs")
        << u"3.2 里 · 起点\n\u3000（出埃及记）\n📍 西奈\n\n\u3000\u3000第一段。\n\n第二段。\n🔦核心视角\n一行正文。"_s
        << u"3.2 里 · 起点\n（出埃及记）\n📍 西奈"_s
        << QStringList{blk(kLens, u"第一段。\n\n第二段。\n\n一行正文。"_s)};
    QTest::newRow("里· without the blank is intro")
        << u"3.2里·起点\n🔦核心视角\n正文"_s << QString() << QStringList{blk(kLens, u"3.2里·起点\n\n正文"_s)};
    // The core heading has only white space after it, so no core block is made and the intro is
    // dropped.
    QTest::newRow("intro without a core block is lost")
        << u"开场白\n🔦核心视角\n\u3000\n💡路上的灯\n灯"_s << QString() << QStringList{blk(kLamp, u"灯"_s)};
    QTest::newRow("heading line dropped whole")
        << u"核心视角：这句话在标题行上。\n第二行"_s << QString() << QStringList{blk(kLens, u"第二行"_s)};
    QTest::newRow("heading alone gives no block")
        << u"前\n\u26A0\uFE0F 注意事项   \n\u3000"_s << QString() << QStringList();
    // Text before a heading on its line stays in the previous block ("看哪"); the heading and the
    // rest of that line are dropped.
    QTest::newRow("core heading inside the lamp text")
        << u"💡路上的灯\n📖 经文\n看哪核心视角：这一行\n更多"_s << QString()
        << QStringList{blk(kLamp, u"📖 经文\n看哪"_s), blk(kLens, u"更多"_s)};
    // "季度复盘模板" opens the lamp block, so the later 💡 heading of that kind stays as plain text.
    QTest::newRow("quarterly template opens the lamp block")
        << u"前文\n季度复盘模板\n内容一\n💡路上的灯\n内容二"_s << QString()
        << QStringList{blk(kLamp, u"内容一\n💡路上的灯\n内容二"_s)};
    QTest::newRow("notice heading gives the kind's title")
        << u"\u26A0\uFE0F 文化敏感提示\n请留意。"_s << QString() << QStringList{blk(kNotice, u"请留意。"_s)};
    QTest::newRow("bare warning sign")
        << u"\u26A0行者须知\n请留意。"_s << QString() << QStringList{blk(kNotice, u"请留意。"_s)};
    QTest::newRow("map with U+FE0F is no heading")
        << u"\U0001F5FA\uFE0F 今日当行的路\n1. 挑战"_s << QString() << QStringList();
    QTest::newRow("blocks in text order, not rank order")
        << u"\U0001F5FA今日当行的路\n路\n🔦核心视角\n核"_s << QString()
        << QStringList{blk(kPath, u"路"_s), blk(kLens, u"核"_s)};
    QTest::newRow("a kind's second heading stays in the text")
        << u"💡路上的灯\n一\n🌊井边叩问\n问\n💡路上的灯\n二"_s << QString()
        << QStringList{blk(kLamp, u"一"_s), blk(kWell, u"问\n💡路上的灯\n二"_s)};
    // For Footprint the matched line is kept in the block, doubled emoji included.
    QTest::newRow("heading in the middle of a line")
        << u"🔦核心视角\n看👣👣这里\n续"_s << QString()
        << QStringList{blk(kLens, u"看"_s), blk(kFoot, u"👣👣这里\n续"_s)};
    // The first match of any Notice pattern opens the block; the later "⚠️ 行者须知" line stays in its
    // content.
    QTest::newRow("earliest pattern of a kind wins")
        << u"【行者须知】一\n\u26A0\uFE0F 行者须知\n二"_s << QString()
        << QStringList{blk(kNotice, u"\u26A0\uFE0F 行者须知\n二"_s)};
}

void TestSectionMarkupParser::parseAll() {
    QFETCH(QString, content);
    QFETCH(QString, body);
    QFETCH(QStringList, blocks);
    const SectionParseResult r = SectionMarkupParser::parseAll(content);
    QCOMPARE(r.body, body);
    QCOMPARE(describe(r), blocks);
    // Blocks with empty content are never returned, and a block's title is always its kind's
    // title, whatever heading opened it.
    for (const BlockRecord& b : r.sections) {
        QVERIFY(!b.content.isEmpty());
        QCOMPARE(b.title, SectionMarkupParser::kindInfo(b.kind).title);
    }
}

void TestSectionMarkupParser::courseFixture_data() {
    QTest::addColumn<QString>("newline");
    QTest::newRow("LF") << u"\n"_s;
    QTest::newRow("CRLF") << u"\r\n"_s;
}

// A whole section written as the course writes it: ideographic indents, emoji headings, every kind.
void TestSectionMarkupParser::courseFixture() {
    QFETCH(QString, newline);
    const QStringList lines = {
        u"3.2 里 · 在旷野中等候"_s,
        u"（出埃及记 16 章）"_s,
        u"📍 西奈旷野"_s,
        QString(),
        u"\u3000\u3000这一里讲的是等候。"_s,
        QString(),
        u"🔦 核心视角"_s,
        u"\u3000\u3000神在旷野中供应吗哪。"_s,
        QString(),
        u"💡【路上的灯】"_s,
        u"📖 出埃及记 16:4"_s,
        u"“我要将粮食从天降给你们”"_s,
        QString(),
        u"🚶 【同是路人】"_s,
        u"🚶同是路人②：老王……"_s,
        u"🚶同是路人①：小李在创业第一年……"_s,
        QString(),
        u"👣 【过来人的脚印】"_s,
        u"👣过来人：我也曾……"_s,
        u"———"_s,
        QString(),
        u"🌊 【井边叩问】"_s,
        u"1. 【等候】你在等什么？"_s,
        QString(),
        u"\U0001F5FA 【今日当行的路】"_s,
        u"1. 今天记下一件蒙供应的事"_s,
        QString(),
        u"\u26A0\uFE0F 【行者须知】"_s,
        u"\u3000\u3000本里不涉及医疗建议。"_s,
        QString(),
    };
    const SectionParseResult r = SectionMarkupParser::parseAll(lines.join(newline));
    QCOMPARE(r.body, u"3.2 里 · 在旷野中等候\n（出埃及记 16 章）\n📍 西奈旷野"_s);
    const QStringList expected = {
        blk(kLens, u"这一里讲的是等候。\n\n神在旷野中供应吗哪。"_s),
        // Inner lines are kept as written; the cards trim them.
        blk(kLamp, u"📖 出埃及记 16:4"_s + newline + u"“我要将粮食从天降给你们”"_s),
        blk(kAmbrel, u"🚶🚶 同是路人①：小李在创业第一年……\n🚶🚶 同是路人②：老王……"_s),
        blk(kFoot, u"👣👣 过来人：我也曾……"_s + newline + u"———"_s),
        blk(kWell, u"1. 【等候】你在等什么？"_s),
        blk(kPath, u"1. 今天记下一件蒙供应的事"_s),
        blk(kNotice, u"本里不涉及医疗建议。"_s),
    };
    QCOMPARE(describe(r), expected);
    QCOMPARE(describeCases(r.sections[2].cases), (QStringList{u"①|小李在创业第一年……"_s, u"②|老王……"_s}));
    // The footprint case text leaves out the trailing "———" that its content keeps.
    QCOMPARE(describeCases(r.sections[3].cases), QStringList{u"|我也曾……"_s});
    for (int k : {0, 1, 4, 5, 6})
        QVERIFY(r.sections[k].cases.isEmpty());
}

void TestSectionMarkupParser::blockRecordCarriesItsKind() {
    const SectionParseResult r = SectionMarkupParser::parseAll(u"\u26A0 行者须知\n正文"_s);
    QCOMPARE(r.sections.size(), 1);
    const BlockRecord& b = r.sections[0];
    QCOMPARE(b.kind, BlockKind::Notice);
    // Notice is rank 6, the last of the seven kinds.
    QCOMPARE(b.rank(), 6);
    QCOMPARE(b.icon, u"\u26A0\uFE0F"_s); // the kind's icon, not the heading's bare sign
    QCOMPARE(b.title, u"行者须知"_s);
    QCOMPARE(b.color, 0xFFB8A060u);
}

// A case heading is the emoji directly followed by the name, with an optional ①-style number, a
// separator and text. The content is rebuilt with unnumbered cases first in given order, then
// numbered ones by number, with duplicate numbers kept in order. Empty cases are dropped, and so
// is text before the first case.
void TestSectionMarkupParser::caseRule_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("blockContent");
    QTest::addColumn<QStringList>("cases");

    QTest::newRow("first line opens the first case")
        << u"👣过来人①：故事一\n👣过来人②：故事二"_s << u"👣👣 过来人①：故事一\n👣👣 过来人②：故事二"_s
        << QStringList{u"①|故事一"_s, u"②|故事二"_s};
    QTest::newRow("double emoji first line is kept")
        << u"👣👣过来人：故事"_s << u"👣👣 过来人：故事"_s << QStringList{u"|故事"_s};
    QTest::newRow("title line is dropped")
        << u"👣 【过来人的脚印】\n👣过来人①：故事一"_s << u"👣👣 过来人①：故事一"_s << QStringList{u"①|故事一"_s};
    QTest::newRow("numbered cases sorted, unnumbered first")
        << u"👣 【过来人的脚印】\n👣过来人②：二\n👣过来人①：一\n👣过来人：无号甲\n👣过来人②：又二\n👣过来人：无号乙"_s
        << u"👣👣 过来人：无号甲\n👣👣 过来人：无号乙\n👣👣 过来人①：一\n👣👣 过来人②：二\n👣👣 过来人②：又二"_s
        << QStringList{u"|无号甲"_s, u"|无号乙"_s, u"①|一"_s, u"②|二"_s, u"②|又二"_s};
    // A blank after the emoji, or the number ⑬, makes no heading; such lines stay in the text of
    // the case before them.
    QTest::newRow("blank before 过来人 and ⑬ are no headings")
        << u"👣过来人①：一\n👣 过来人②：二\n👣过来人⑬：三"_s << u"👣👣 过来人①：一\n👣 过来人②：二\n👣过来人⑬：三"_s
        << QStringList{u"①|一\n👣 过来人②：二\n👣过来人⑬：三"_s};
    QTest::newRow("no case heading keeps the text")
        << u"👣 【过来人的脚印】\n一段没有案例的文字\n———"_s << u"一段没有案例的文字\n———"_s << QStringList();
    QTest::newRow("empty case text gives no case")
        << u"👣过来人①：\n\u3000\n👣过来人②：二"_s << u"👣👣 过来人②：二"_s << QStringList{u"②|二"_s};
    // When every case is empty, the content is the written text without the title line.
    QTest::newRow("only empty cases keep the text")
        << u"👣 【过来人的脚印】\n👣过来人①："_s << u"👣过来人①："_s << QStringList();
    QTest::newRow("text before the first case is dropped")
        << u"👣 【过来人的脚印】\n引言\n👣过来人①：一"_s << u"👣👣 过来人①：一"_s << QStringList{u"①|一"_s};
    QTest::newRow("trailing rule leaves the record, stays in the line")
        << u"👣过来人①：一\n\n———\n👣过来人②：二\n━━━━"_s << u"👣👣 过来人①：一\n\n———\n👣👣 过来人②：二\n━━━━"_s
        << QStringList{u"①|一"_s, u"②|二"_s};
    // Separators ：, : and · all work, with white space around them. A heading with no text on its
    // line takes the following lines, trimmed, as its text.
    QTest::newRow("separators and white space around them")
        << u"👣过来人③ ： 甲\n👣过来人·乙\n👣过来人:\n\u3000\u3000丙一\n丙二"_s
        << u"👣👣 过来人：乙\n👣👣 过来人：丙一\n丙二\n👣👣 过来人③：甲"_s
        << QStringList{u"|乙"_s, u"|丙一\n丙二"_s, u"③|甲"_s};
    QTest::newRow("heading inside a line")
        << u"👣 【过来人的脚印】\n他说👣过来人①：一"_s << u"👣👣 过来人①：一"_s << QStringList{u"①|一"_s};
    QTest::newRow("ambrel cases") << u"🚶 【同是路人】\n🚶同是路人②：二\n🚶🚶同是路人①：一"_s
                                  << u"🚶🚶 同是路人①：一\n🚶🚶 同是路人②：二"_s
                                  << QStringList{u"①|一"_s, u"②|二"_s};
    QTest::newRow("ambrel first line kept")
        << u"🚶同是路人：故事"_s << u"🚶🚶 同是路人：故事"_s << QStringList{u"|故事"_s};
}

void TestSectionMarkupParser::caseRule() {
    QFETCH(QString, content);
    QFETCH(QString, blockContent);
    QFETCH(QStringList, cases);
    const SectionParseResult r = SectionMarkupParser::parseAll(content);
    QVERIFY(!r.sections.isEmpty());
    // The last block is checked, since earlier rows may open other blocks first.
    const BlockRecord& b = r.sections.back();
    QVERIFY(b.kind == BlockKind::Footprint || b.kind == BlockKind::Ambrel);
    if (!blockContent.isEmpty())
        QCOMPARE(b.content, blockContent);
    QCOMPARE(describeCases(b.cases), cases);
}

// A rule line is three or more of —, -, ═, ━ or ─ in any mix, with only white space around them.
// Rule lines and blank lines are removed from the end over and over, and the result is trimmed at
// both ends, BOM and ideographic space included.
void TestSectionMarkupParser::stripTrailingRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("em dashes and the empty line before") << u"正文\n\n———"_s << u"正文"_s;
    QTest::newRow("rule lines only") << u"———\n-----\n═══"_s << QString();
    QTest::newRow("two dashes are no rule") << u"正文\n--"_s << u"正文\n--"_s;
    QTest::newRow("two box rules are no rule") << u"正文\n──"_s << u"正文\n──"_s;
    QTest::newRow("several rules with blank lines") << u"正文\n———\n  \n━━━\u3000\n\n"_s << u"正文"_s;
    QTest::newRow("mixed rule characters") << u"正文\n—-═━─"_s << u"正文"_s;
    QTest::newRow("CRLF") << u"正文\r\n———\r\n"_s << u"正文"_s;
    QTest::newRow("rule with text is no rule") << u"正文\n———x"_s << u"正文\n———x"_s;
    QTest::newRow("spaced dashes are no rule") << u"正文\n— — —"_s << u"正文\n— — —"_s;
    QTest::newRow("underscores are no rule") << u"正文\n___"_s << u"正文\n___"_s;
    QTest::newRow("leading rule stays") << u"———\n正文"_s << u"———\n正文"_s;
    QTest::newRow("rule inside stays") << u"甲\n———\n乙\n———"_s << u"甲\n———\n乙"_s;
    QTest::newRow("trimmed at both ends") << u"\uFEFF\u3000正文\u3000\n"_s << u"正文"_s;
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("blank") << u" \n\u3000\n"_s << QString();
}

void TestSectionMarkupParser::stripTrailingRule() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(SectionMarkupParser::stripTrailingRule(text), expected);
}

// The lone surrogates come back as U+FFFD, so matching still finds the case after the leading one.
void TestSectionMarkupParser::unpairedSurrogatesDoNotHideMarkup() {
    // A lone surrogate makes every regular expression fail; it must not cost the cases.
    const QString content = u"👣 【过来人的脚印】\n"_s + QChar(0xD800) + u"👣过来人①：故事"_s + QChar(0xDC00);
    const SectionParseResult r = SectionMarkupParser::parseAll(content);
    QCOMPARE(r.sections.size(), 1);
    QCOMPARE(describeCases(r.sections[0].cases), QStringList{u"①|故事\uFFFD"_s});
    QCOMPARE(SectionMarkupParser::stripTrailingRule(u"正文"_s + QChar(0xD800) + u"\n———"_s), u"正文\uFFFD"_s);
}

void TestSectionMarkupParser::everyPatternIsValid() {
    const auto entries = SectionMarkupPatterns::instance().all();
    // Twelve shared expressions, none compiled with pattern options.
    QCOMPARE(entries.size(), 12);
    for (const auto& entry : entries) {
        QVERIFY2(entry.re->isValid(), qPrintable(entry.source + u" : "_s + entry.re->errorString()));
        QCOMPARE(entry.re->patternOptions(), QRegularExpression::NoPatternOption);
    }
}

// PCRE2 gives up silently (no match) when backtracking runs away; 100 kB subjects must still match.
void TestSectionMarkupParser::patternsHoldOnLongSubjects() {
    // n is 102 400, the roughly 100 K-character subjects named above.
    const qsizetype n = 100 * 1024;
    const QString spaces(n, QChar(0x3000));
    const QString words(n, u'字');

    // Case heading with a long run of white space before and after its separator.
    SectionParseResult r =
        SectionMarkupParser::parseAll(u"👣过来人②"_s + spaces + u"："_s + spaces + u"故事"_s);
    QCOMPARE(describeCases(r.sections[0].cases), QStringList{u"②|故事"_s});
    // Many case headings in one block.
    QString many;
    for (int k = 0; k < 5000; ++k)
        many += u"👣过来人：故事\n"_s;
    r = SectionMarkupParser::parseAll(many);
    QCOMPARE(r.sections[0].cases.size(), 5000);

    QCOMPARE(SectionMarkupParser::stripTrailingRule(u"正文\n"_s + QString(n, u'—')), u"正文"_s);

    // Table with a long body, and a table that never closes.
    const QList<MarkupSegment> table =
        MarkupLineReader::splitTables(u"📊TBLSTART"_s + QString(n, u' ') + u"\n"_s + words + u"\n📊TBLEND"_s);
    // The middle segment holds exactly the n-character body, so the spaces after TBLSTART are not
    // part of it.
    QCOMPARE(table.size(), 3);
    QCOMPARE(table[1].text.size(), n);
    const QString open = u"📊TBLSTART\n"_s + words + u"\n"_s + words;
    // A table with no TBLEND gives back the whole text as one non-table segment.
    QCOMPARE(MarkupLineReader::splitTables(open), (QList<MarkupSegment>{MarkupSegment{false, open}}));

    QCOMPARE(MarkupLineReader::numberedItem(u"1."_s + spaces + words), std::optional<QString>(words));
    // A carriage return inside the item text means the line is not a numbered item.
    QCOMPARE(MarkupLineReader::numberedItem(u"1."_s + spaces + u"a\r"_s + words), std::nullopt);

    const QList<MarkupItem> well =
        MarkupLineReader::readWellBlock(u"1. 【标签】"_s + spaces + words + u"\n【"_s + words + u"】"_s);
    // A numbered line with 【tag】 gives a tag and text; a line made only of 【…】 is a sub-heading.
    QCOMPARE(well.size(), 2);
    QCOMPARE(well[0].tag, u"标签"_s);
    QCOMPARE(well[0].text, words);
    QCOMPARE(well[1].kind, MarkupItem::Kind::SubHeading);

    // Stopover: a long heading line, and a long run of blank lines before the closing 🙏.
    const StopoverContent s = StopoverMarkupParser::parse(u"💭"_s + words + u"问题\n1. 问"_s +
                                                          QString(n, u'\n') + u"\u3000🙏 祷告"_s);
    QVERIFY(s.hasQuestionBlock);
    QCOMPARE(s.questions.size(), 2);
    QCOMPARE(s.after.size(), 1);
    QCOMPARE(s.after[0].text, u"🙏 祷告"_s);
    // Once blank lines stand between 💭 and "问题", there is no question block.
    const StopoverContent none = StopoverMarkupParser::parse(u"💭"_s + words + QString(n, u'\n') + u"问题"_s);
    QVERIFY(!none.hasQuestionBlock);
}

QTEST_GUILESS_MAIN(TestSectionMarkupParser)
#include "tst_section_markup_parser.moc"
