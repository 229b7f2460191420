/*
 * Generates a synthetic course of any size for measurements: an index, plus one stage file per
 * stage with sections of a requested length. filler cycles a sentence pool from a seed, item
 * shapes each block's entries, and buildSection lays out a preamble and seven headed blocks,
 * sharing the free length among them by percent. syntheticSectionContent then trims or pads the
 * result to the exact length. Seeds come only from stage and section numbers, so repeated calls
 * give the same text, which writeSyntheticCourse puts on disk and SyntheticCourseAssets serves
 * from memory.
 */
#include "support/synthetic_course.h"

#include "core/json.h"

#include <QDir>
#include <QFile>
#include <QStringList>
#include <array>

using namespace Qt::StringLiterals;

namespace lumavo::test {

namespace {

// Plain sentences without mark-up: no brackets, digits, emoji, pipes or heading words, so that cutting or
// joining them never forms a heading or a line form by accident. All in the BMP: one unit per character.
const QStringList& sentencePool() {
    // There are twelve sentences, and filler's step of 5 shares no factor with 12, so every
    // sentence is visited before any repeats.
    static const QStringList pool = {
        u"路还很长，我们一步一步地走。"_s,
        u"早晨的光从窗外照进来，桌上的茶还是热的。"_s,
        u"他停下来，回头看了看走过的山路。"_s,
        u"小组里有人分享了这一周的难处，大家安静地听完。"_s,
        u"她把今天读到的一句话抄在卡片上，放进口袋。"_s,
        u"风从旷野吹过来，带着沙子，也带着远处的声音。"_s,
        u"我们不急着找答案，先把问题放在心里。"_s,
        u"傍晚的时候，几个人一起吃了一顿简单的饭。"_s,
        u"有些路要等，有些门还没有开，可是灯一直亮着。"_s,
        u"他记下了三件值得感谢的小事，然后关灯睡觉。"_s,
        u"雨停了，街上的人又多了起来，孩子们跑向公园。"_s,
        u"老人说，年轻时走过的弯路，后来都成了可以讲给别人听的故事。"_s,
    };
    return pool;
}

// Exactly n units of plain text, chosen by the seed.
QString filler(int n, quint32 seed) {
    QString out;
    out.reserve(n + 64);
    const QStringList& pool = sentencePool();
    // The seed picks the starting sentence and every fifth one follows; seed 2111 starts at 2111 %
    // 12 = 11, then 4, 9, 2. The text is cut to exactly n units, so an n of 0 gives an empty
    // string.
    int i = int(seed % quint32(pool.size()));
    while (out.size() < n) {
        out += pool[i];
        i = (i + 5) % int(pool.size());
    }
    out.truncate(n);
    return out;
}

struct Scripture {
    QString ref;
    QString verse;
};

// Chinese Union Version.
const std::array<Scripture, 6>& scriptures() {
    static const std::array<Scripture, 6> list = {{
        {u"诗篇 119:105"_s, u"你的话是我脚前的灯，是我路上的光。"_s},
        {u"马太福音 11:28"_s, u"凡劳苦担重担的人，可以到我这里来，我就使你们得安息。"_s},
        {u"以赛亚书 40:31"_s,
         u"但那等候耶和华的必从新得力。他们必如鹰展翅上腾；他们奔跑却不困倦，行走却不疲乏。"_s},
        {u"传道书 3:1"_s, u"凡事都有定期，天下万务都有定时。"_s},
        {u"加拉太书 6:2"_s, u"你们各人的重担要互相担当，如此，就完全了基督的律法。"_s},
        {u"约翰福音 15:5"_s,
         u"我是葡萄树，你们是枝子。常在我里面的，我也常在他里面，这人就多结果子；因为离了我，你们就不能做什么。"_s},
    }};
    return list;
}

// Twelve circled numbers, one for each of item numbers 0 to 11 in the Ambrel and Footprint blocks.
const QString kCircled = u"①②③④⑤⑥⑦⑧⑨⑩⑪⑫"_s;

enum Block { Core, Lamp, Ambrel, Footprint, Well, Path, Notice, BlockCount };

// Share of the free length per block, in percent (Notice takes what is left).
constexpr std::array<int, BlockCount> kShare = {10, 28, 12, 12, 12, 14, 12};

const std::array<QString, BlockCount>& headings() {
    static const std::array<QString, BlockCount> h = {
        u"🔦【核心视角】"_s,
        u"💡【路上的灯】"_s,
        u"🚶 【同是路人】"_s,
        u"👣 【过来人的脚印】"_s,
        u"🌊 【井边叩问】"_s,
        u"\U0001F5FA 【今日当行的路】"_s,
        u"\u26A0\uFE0F 【行者须知】"_s,
    };
    return h;
}

// The i-th item of a block. Its length depends only on the block and i, never on the seed, so that the
// mandatory first items have the same size in every section.
QString item(Block block, int i, quint32 seed) {
    // Mixing the seed with i gives each item its own text, while its length stays fixed by block
    // and i.
    const quint32 s = seed * 7919u + quint32(i) * 104729u;
    switch (block) {
    case Core:
        return filler(90 + (i % 3) * 20, s) + u"\n\n"_s;
    case Lamp: {
        const Scripture& sc = scriptures()[size_t(i) % scriptures().size()];
        switch (i % 5) {
        case 0:
            return u"📖 "_s + sc.ref + u" “"_s + sc.verse + u"”\n【字源】"_s + filler(50, s) +
                   u"\n【落地】"_s + filler(50, s + 1) + u"\n\n"_s;
        case 1:
            return u"📖 "_s + sc.ref + u"\n「"_s + sc.verse + u"」\n【处境】"_s + filler(60, s) + u"\n1. "_s +
                   filler(30, s + 1) + u"\n"_s + filler(20, s + 2) + u"\n\n"_s;
        case 2:
            return u"📖 "_s + sc.ref + u" \""_s + sc.verse +
                   u"\"\n【原文解读】希腊文 λόγος（logos），希伯来文 דָּבָר（davar）。"_s + filler(40, s) +
                   u"\n⚠ "_s + filler(30, s + 1) + u"\n\n"_s;
        case 3:
            return u"📖 ────────\n\n📖 "_s + sc.ref + u"\n『"_s + sc.verse + u"』\n【解读】"_s + filler(70, s) +
                   u"\n\n"_s;
        default:
            return u"📊TBLSTART\n经文 | 要点\n"_s + sc.ref + u" | "_s + filler(24, s) + u"\n📊TBLEND\n\n"_s;
        }
    }
    case Ambrel:
    case Footprint: {
        const QString head = block == Ambrel ? u"同是路人"_s : u"过来人"_s;
        const QString emoji = block == Ambrel ? u"🚶"_s : u"👣"_s;
        const int n = i % 13;
        // n runs from 0 to 12; 0 to 11 take a circled number, and 12 takes a doubled emoji
        // instead, since there are only twelve circled numbers.
        const QString line = n == 12 ? emoji + emoji + head + u"："_s : emoji + head + kCircled[n] + u"："_s;
        return line + filler(100 + (i % 4) * 20, s) + u"\n"_s + filler(40, s + 1) + u"\n"_s;
    }
    case Well: {
        QString out;
        // Every fourth item opens a numbered group padded to three digits (i = 4 gives 002); the
        // others open with a 33-unit line.
        if (i % 4 == 0)
            out += u"【第"_s + QString::number(i / 4 + 1).rightJustified(3, u'0') + u"组】\n"_s;
        else
            out += filler(33, s + 2) + u"\n"_s;
        // Even items carry a question tag numbered by i % 10, and odd ones a fixed tag.
        const QString tag = i % 2 == 0 ? u"【叩问"_s + QString::number(i % 10) + u"】"_s : u"【想一想】"_s;
        out += QString::number(i % 10 + 1) + u". "_s + tag + filler(40, s) + u"？\n"_s;
        return out;
    }
    case Path: {
        QString out =
            QString::number(i % 10 + 1) + u". "_s + filler(40, s) + u"\n"_s + filler(30, s + 1) + u"\n"_s;
        if (i % 3 == 2) {
            out += u"\n📊TBLSTART\n计划 | 周一 | 周三 | 周五\n"_s;
            for (int r = 1; r <= 3; ++r)
                out += u"第"_s + QString::number(r) + u"项 | | |\n"_s;
            out += u"📊TBLEND\n\n"_s;
        }
        return out;
    }
    case Notice:
    default:
        return filler(80 + (i % 2) * 30, s) + u"\n\n"_s;
    }
}

QString preamble(int stage, int section, quint32 seed) {
    // Numbers padded to two digits, so that every section below 100 has the same minimum length.
    const QString st = QString::number(stage).rightJustified(2, u'0');
    const QString se = QString::number(section).rightJustified(2, u'0');
    // The same padded numbers fill both %1 places, and the preamble ends with 80 filler units and
    // a blank line.
    return u"第%1程 第%2里 · 合成路段\n（为测量而生成的长文本）\n📍 地点：第%1程的测试路段\n\n"_s.arg(st, se) +
           filler(80, seed) + u"\n\n"_s;
}

// The content with `extra` units of free length spread over the blocks (0: only the first item of each).
QString buildSection(int stage, int section, int extra) {
    // Uses the same seed formula as syntheticSectionContent: stage 2, section 3 gives 2000 + 111 =
    // 2111.
    const quint32 seed = quint32(stage) * 1000u + quint32(section) * 37u;
    QString out = preamble(stage, section, seed);
    int sharedSoFar = 0;
    for (int b = 0; b < BlockCount; ++b) {
        const Block block = Block(b);
        out += headings()[size_t(b)] + u"\n"_s;
        // Every block but Notice gets its percent of `extra`, rounded down, and Notice takes the
        // rest, so rounding loses nothing. For extra = 1000 that is 100, 280, 120, 120, 120, 140,
        // and Notice 1000 - 880 = 120.
        int share = b == Notice ? extra - sharedSoFar : extra * kShare[size_t(b)] / 100;
        sharedSoFar += share;
        // The first item is added whatever its size, so an extra of 0 still gives one item per
        // block.
        QString first = item(block, 0, seed);
        const qsizetype limit = out.size() + first.size() + share;
        out += first;
        // Items are added while they fit; the first one that would pass the block's limit ends the
        // block, even if a later, shorter item would fit.
        for (int i = 1;; ++i) {
            const QString next = item(block, i, seed);
            if (out.size() + next.size() > limit)
                break;
            out += next;
        }
        // Each block ends with a blank line before the next heading; Notice is last and needs
        // none.
        if (b != Notice && !out.endsWith(u"\n\n"_s))
            out += u"\n"_s;
    }
    return out;
}

// Computed once, from stage 1 section 1 with no extra; other sections below 100 have the same
// size, since padded numbers and seed-free item lengths fix it.
int minimumLength() {
    static const int minimum = int(buildSection(1, 1, 0).size());
    return minimum;
}

std::string s(const QString& q) {
    return toStd(q);
}

} // namespace

int syntheticSectionMinimumLength() {
    return minimumLength();
}

QString syntheticSectionContent(int stage, int section, int length) {
    const quint32 seed = quint32(stage) * 1000u + quint32(section) * 37u;
    // Below the minimum a plain filler of that length is returned, and a negative length gives an
    // empty string.
    if (length < minimumLength())
        return filler(std::max(length, 0), seed);
    // The blank lines between blocks make the size a little less predictable than the items: build with the
    // free length, then fill the rest into the last paragraph of the notice block.
    int extra = length - minimumLength();
    QString out = buildSection(stage, section, extra);
    while (out.size() > length) { // a block's closing blank line can go over by a unit or two
        // Shrinks the free length by the overshoot and rebuilds; 1003 units for a 1000 target
        // retries with 3 fewer.
        extra -= int(out.size() - length);
        out = buildSection(stage, section, std::max(extra, 0));
    }
    // Trailing newlines are dropped first, so the padding joins the last notice paragraph rather
    // than following a blank line.
    while (out.endsWith(u'\n'))
        out.chop(1);
    // Any shortfall is filled from another seed, which leaves exactly `length` units.
    if (out.size() < length)
        out += filler(int(length - out.size()), seed + 3);
    return out;
}

// Builds a stopover: a fixed review table and three questions, set in the middle of filler that
// takes up the remaining length.
QString syntheticStopoverContent(int stage, int length) {
    const quint32 seed = quint32(stage) * 977u + 11u;
    const QString table = u"\n\n📊TBLSTART\n程 | 回顾\n第%1程 | 一程一里\n📊TBLEND\n\n"_s.arg(stage);
    const QString questions = u"💭 驻足问题\n1. "_s + filler(20, seed) + u"？\n2. "_s + filler(24, seed + 1) +
                              u"？\n3. "_s + filler(18, seed + 2) + u"？\n\n🙏 祷告："_s;
    const qsizetype fixed = table.size() + questions.size();
    // Lengths under the fixed part plus 40 give filler only. Otherwise the free units are split,
    // so a free length of 101 puts 50 before the table and 51 after the questions.
    if (length < fixed + 40)
        return filler(std::max(length, 0), seed);
    const int free = int(length - fixed);
    return filler(free / 2, seed + 3) + table + questions + filler(free - free / 2, seed + 4);
}

// Stage 3 gives assets/data/stage_03.json, while stages from 100 on keep all three digits.
QString syntheticStagePath(int stage) {
    return u"assets/data/stage_"_s + QString::number(stage).rightJustified(2, u'0') + u".json"_s;
}

// Sections are numbered 1 to sectionsPerStage with ids "stage.k", and a stopover with id "zhu"
// comes last.
Json syntheticStageFile(int stage, const SyntheticCourseShape& shape) {
    Json sections = Json::array();
    for (int k = 1; k <= shape.sectionsPerStage; ++k) {
        Json sec = Json::object();
        sec["id"] = s(u"%1.%2"_s.arg(stage).arg(k));
        sec["title"] = s(u"合成路段%1"_s.arg(k));
        sec["subtitle"] = s(u"第%1程的第%2里"_s.arg(stage).arg(k));
        sec["location"] = s(u"测试路段"_s);
        sec["content"] = s(syntheticSectionContent(stage, k, shape.sectionLength));
        sections.push_back(std::move(sec));
    }
    Json stop = Json::object();
    stop["id"] = "zhu";
    stop["title"] = s(u"驻足 · 合成回望"_s);
    stop["subtitle"] = s(u"停一停"_s);
    stop["content"] = s(syntheticStopoverContent(stage, shape.stopoverLength));
    sections.push_back(std::move(stop));
    Json file = Json::object();
    file["sections"] = std::move(sections);
    return file;
}

Json syntheticIndex(const SyntheticCourseShape& shape) {
    Json stages = Json::array();
    for (int n = 1; n <= shape.stages; ++n) {
        Json e = Json::object();
        e["id"] = s(u"stage_"_s + QString::number(n).rightJustified(2, u'0'));
        e["number"] = n;
        e["title"] = s(u"合成第%1程"_s.arg(n));
        e["subtitle"] = s(u"为测量而生成"_s);
        e["stage_persp"] = s(u"一程一里，慢慢前行"_s);
        e["theme"] = s(u"合成"_s);
        // The count includes the stopover, hence the + 1.
        e["section_count"] = shape.sectionsPerStage + 1;
        // The intro's filler seed is the stage number, so each stage gets its own intro.
        e["intro"] = s(filler(120, quint32(n)));
        stages.push_back(std::move(e));
    }
    Json index = Json::object();
    index["title"] = s(u"合成课程"_s);
    index["subtitle"] = s(u"%1程，每程%2里"_s.arg(shape.stages).arg(shape.sectionsPerStage));
    index["stages"] = std::move(stages);
    return index;
}

// Writes index.json, then each stage file under root, indented. The first failed folder or write
// returns false and leaves the files already written in place.
bool writeSyntheticCourse(const QString& root, const SyntheticCourseShape& shape) {
    QDir dir(root);
    if (!dir.mkpath(u"assets/data"_s))
        return false;
    auto write = [&](const QString& path, const Json& value) {
        QFile f(dir.filePath(path));
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
        const std::string text = value.dump(2) + "\n";
        return f.write(text.data(), qint64(text.size())) == qint64(text.size());
    };
    if (!write(u"assets/data/index.json"_s, syntheticIndex(shape)))
        return false;
    for (int n = 1; n <= shape.stages; ++n)
        if (!write(syntheticStagePath(n), syntheticStageFile(n, shape)))
            return false;
    return true;
}

// Builds every file in memory as compact JSON at construction, keyed by the same paths
// writeSyntheticCourse uses.
SyntheticCourseAssets::SyntheticCourseAssets(const SyntheticCourseShape& shape) {
    files_.insert(u"assets/data/index.json"_s, dumpCompact(syntheticIndex(shape)));
    for (int n = 1; n <= shape.stages; ++n)
        files_.insert(syntheticStagePath(n), dumpCompact(syntheticStageFile(n, shape)));
}

// Synthetic files shadow packaged ones at the same path, and every other path goes to packaged_.
std::optional<QByteArray> SyntheticCourseAssets::read(const QString& path) const {
    const auto it = files_.constFind(path);
    if (it != files_.constEnd())
        return *it;
    return packaged_.read(path);
}

// Counts only the synthetic files, not anything packaged_ could serve.
qint64 SyntheticCourseAssets::totalBytes() const {
    qint64 total = 0;
    for (const QByteArray& b : files_)
        total += b.size();
    return total;
}

} // namespace lumavo::test
