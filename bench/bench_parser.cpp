// Section mark-up parsing on a long section holding every block kind.
#include "bench_util.h"

#include "core/lamp_verse_parser.h"
#include "core/markup_line_reader.h"
#include "core/section_markup_parser.h"
#include "core/stage_sections.h"

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// Length in UTF-16 units that generate pads to and then cuts to; QString::size counts UTF-16
// units, so each emoji here counts as two.
constexpr qsizetype kTargetUnits = 60000;
constexpr int kRuns = 41;

// Lines differ only by their number n.
QString paragraph(int n) {
    return u"\u3000\u3000第"_s + QString::number(n) +
           u"段：旷野里的等候不是空白，而是神亲自预备的功课。We wait, and He provides. 📍"_s;
}

// Returns one table block between the 📊TBLSTART and 📊TBLEND marks: a header row, then `rows` body
// rows whose third column is left empty.
QString table(int rows) {
    QString t = u"📊TBLSTART\n| 周次 | 目标 | 完成 |\n"_s;
    for (int r = 1; r <= rows; ++r)
        t += u"| 第"_s + QString::number(r) + u"周 | 每日读经十分钟 |  |\n"_s;
    return t + u"📊TBLEND\n"_s;
}

// Every kind once, each block `scale` times as long as a usual one; the ⚠️ block pads to the target
// length.
QString generate(int scale) {
    QString s =
        u"3.2 里 · 在旷野中等候\n（出埃及记 16 章）\n📍 西奈旷野\n\n\u3000\u3000这一里讲的是等候。\n\n"_s;
    s += u"🔦 核心视角\n"_s;
    for (int k = 0; k < 3 * scale; ++k)
        s += paragraph(k) + u'\n';
    s += u"\n💡【路上的灯】\n"_s;
    for (int k = 0; k < 3 * scale; ++k) {
        s += u"📖 出埃及记 16:"_s + QString::number(k + 4) +
             u"\n“我要将粮食从天降给你们，百姓可以出去，每天收每天的分。”\n【字源】吗哪的意思是“这是什么”。\n"
             u"【落地】今天留意一件被供应的小事。\n────────\n"_s;
        if (k % 3 == 2)
            s += table(3);
    }
    s += u"\n🚶 【同是路人】\n"_s;
    // Counts down from 12 × scale. The mark after the name cycles through twelve code points from
    // U+2460, so k = 13 and k = 1 both give U+2460.
    for (int k = 12 * scale; k >= 1; --k)
        s += u"🚶同是路人"_s + QChar(0x2460 + (k - 1) % 12) + u"：一位创业者在第"_s + QString::number(k) +
             u"年遇到资金断裂，他说：“那段日子我学会了每天只求今天的吗哪。”\n———\n"_s;
    s += u"\n👣 【过来人的脚印】\n"_s;
    for (int k = 1; k <= 6 * scale; ++k)
        s += u"👣过来人"_s + QChar(0x2460 + (k - 1) % 12) + u"：\n\u3000\u3000二十年前我也在旷野里。"_s +
             paragraph(k) + u"\n"_s;
    s += u"\n🌊 【井边叩问】\n"_s;
    for (int k = 1; k <= 6 * scale; ++k) {
        // Puts a 【回望】 heading before items 1, 4, 7 and so on.
        if (k % 3 == 1)
            s += u"【回望】\n"_s;
        s += QString::number(k) + u". 【等候】在这一周里，你在等候什么？你如何看待这份等候？\n"_s;
    }
    s += u"\n\U0001F5FA 【今日当行的路】\n引导语。\n"_s;
    for (int k = 1; k <= 4 * scale; ++k) {
        s += QString::number(k) + u". 记下一件今天蒙供应的事\n写在手机备忘录里。\n\n"_s;
        // Adds a four-row table after every fourth item.
        if (k % 4 == 0)
            s += table(4);
    }
    s += u"\n\u26A0\uFE0F 【行者须知】\n"_s;
    // Stops at the first length of at least kTargetUnits. The last paragraph can run past it, so
    // the return cuts the text back to exactly that length.
    for (int k = 0; s.size() < kTargetUnits; ++k)
        s += paragraph(k) + u'\n';
    return s.left(kTargetUnits);
}

} // namespace

int main() {
    // With scale 27 this writes 81 core paragraphs, 81 lamp entries, 324 路人 entries, 162 脚印
    // entries, 162 questions and 108 path items, then the padding.
    const QString content = generate(27);
    SectionParseResult result = SectionMarkupParser::parseAll(content); // also compiles the patterns
    // Seven headings are written: 🔦, 💡, 🚶, 👣, 🌊, 🗺 and ⚠️. Any other count means the text no
    // longer parses into the blocks the timings are meant to cover.
    if (result.sections.size() != 7) {
        std::fprintf(stderr, "expected seven blocks, got %lld\n", (long long)result.sections.size());
        return 1;
    }
    bench::report("parse 60k-unit section",
                  bench::medianMs(kRuns, [&] { result = SectionMarkupParser::parseAll(content); }), "ms");

    qsizetype items = 0;
    // Only blocks without cases go to readStretchesAndTables. Well and Path blocks use their own
    // readers.
    const auto readAll = [&] {
        items = 0;
        for (const BlockRecord& b : result.sections) {
            if (b.kind == BlockKind::Well)
                items += MarkupLineReader::readWellBlock(b.content).size();
            else if (b.kind == BlockKind::Path)
                items += MarkupLineReader::readPathBlock(b.content).size();
            else if (b.cases.isEmpty())
                items += MarkupLineReader::readStretchesAndTables(b.content).size();
        }
    };
    bench::report("read line forms of a 60k-unit section", bench::medianMs(kRuns, readAll), "ms");

    // A quote that never closes: every line after it joins the verse.
    QString unclosed = u"📖 诗篇 119:105 “你的话是我脚前的灯"_s;
    // Grows in whole-line steps until the text passes 1,000,000 units.
    while (unclosed.size() < 1000000)
        unclosed += u"\n是我路上的光，一行又一行"_s;
    qsizetype verseUnits = 0;
    // value(0) gives a default entry on an empty list, so a failed parse leaves verseUnits at 0.
    bench::report(
        "parse 1M-unit lamp text with an unclosed quote",
        bench::medianMs(5, [&] { verseUnits = parseLampVerseList(unclosed).value(0).verse.verse.size(); }),
        "ms");

    // A long line of "第" without "程驻足｜": the course's pattern would try each one to the line's end.
    const QString stopover = QString(100000, u'第') + u"\n驻足｜回望\n"_s;
    bool found = false;
    bench::report("find the stopover in a 100k-unit subject",
                  bench::medianMs(kRuns, [&] { found = StageSections::stopoverFrom(stopover).has_value(); }),
                  "ms");
    // Exits 0 only when every measured call returned something. A run that reads nothing fails
    // instead of reporting a fast time.
    return items > 0 && verseUnits > 0 && found ? 0 : 1;
}
