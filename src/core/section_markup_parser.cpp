/*
 * Splits a section's raw markup into typed blocks. A static table of seven kinds gives each kind's
 * icon, title, colour and the heading variants that mark it. HeadingIndex finds the first
 * occurrence of each kind in one pass, and parseAll() cuts the content at those positions. It
 * splits what comes before the first heading into header lines and intro text, and turns each
 * range into a BlockRecord. Footprint and Ambrel blocks are further cut into numbered cases by
 * readCases(), rewritten with caseLineText(), and stored as CaseRecords through buildCaseList()
 * and stripTrailingRule().
 */
#include "core/section_markup_parser.h"

#include "core/section_markup_patterns.h"
#include "core/text_util.h"
#include "core/trimmed_view.h"

#include <QRegularExpression>
#include <algorithm>
#include <bitset>
#include <memory>

using namespace Qt::StringLiterals;

namespace lumavo {

namespace {

constexpr int kKindCount = 7;

// "⚠️" is U+26A0 U+FE0F, "⚠" alone U+26A0, "🗺" U+1F5FA without U+FE0F: spelt out so no editor
// changes them.
const std::array<BlockKindInfo, kKindCount>& kinds() {
    // kindInfo() indexes this table by the BlockKind value, and parseAll() looks a kind up here by
    // its rank, so each row has to sit at the index of its own kind.
    static const std::array<BlockKindInfo, kKindCount> table = {{
        {BlockKind::CoreView,
         u"🔦"_s,
         u"核心视角"_s,
         0xFFD4A574,
         {u"🔦核心视角"_s, u"🔦 核心视角"_s, u"🔦【核心视角】"_s, u"核心视角："_s, u"【核心视角】"_s}},
        {BlockKind::Lamp,
         u"💡"_s,
         u"路上的灯"_s,
         0xFF7AAD6A,
         {u"💡【路上的灯】"_s, u"💡 路上的灯"_s, u"💡路上的灯"_s, u"💡  【路上的灯】"_s, u"【路上的灯】"_s,
          u"季度复盘模板"_s}},
        {BlockKind::Ambrel,
         u"🚶"_s,
         u"同是路人"_s,
         0xFF6A8FC8,
         {u"🚶 【同是路人】"_s, u"🚶🚶同是路人"_s, u"🚶【同是路人】"_s, u"🚶 同是路人"_s, u"🚶同是路人"_s}},
        {BlockKind::Footprint,
         u"👣"_s,
         u"过来人的脚印"_s,
         0xFFC87070,
         {u"👣 【过来人的脚印】"_s, u"👣👣过来人"_s, u"👣👣"_s, u"👣 过来人的脚印"_s, u"👣【过来人的脚印】"_s,
          u"👣过来人的脚印"_s, u"👣过来人"_s}},
        {BlockKind::Well,
         u"🌊"_s,
         u"井边叩问"_s,
         0xFF9A7DC8,
         {u"🌊 【井边叩问】"_s, u"🌊【井边叩问】"_s, u"🌊 井边叩问"_s, u"🌊  【井边叩问】"_s, u"🌊井边叩问"_s}},
        {BlockKind::Path,
         u"\U0001F5FA"_s,
         u"今日当行的路"_s,
         0xFF5AADAD,
         {u"\U0001F5FA 【今日当行的路】"_s, u"\U0001F5FA【今日当行的路】"_s, u"\U0001F5FA 今日当行的路"_s,
          u"\U0001F5FA  【今日当行的路】"_s, u"\U0001F5FA今日当行的路"_s}},
        {BlockKind::Notice,
         u"\u26A0\uFE0F"_s,
         u"行者须知"_s,
         0xFFB8A060,
         {u"\u26A0\uFE0F 【行者须知"_s, u"\u26A0\uFE0F【行者须知"_s, u"\u26A0\uFE0F 行者须知"_s,
          u"\u26A0\uFE0F  【行者须知"_s, u"\u26A0\uFE0F行者须知"_s, u"\u26A0【行者须知"_s,
          u"\u26A0 行者须知"_s, u"\u26A0  【行者须知"_s, u"\u26A0行者须知"_s, u"行者须知】"_s,
          u"【行者须知】"_s, u"\u26A0\uFE0F 文化敏感提示"_s, u"\u26A0\uFE0F 领路人实用指引"_s,
          u"\u26A0\uFE0F 心理安全机制"_s, u"\u26A0\uFE0F 原则层面的讨论"_s, u"\u26A0\uFE0F 危机识别与处理"_s,
          u"\u26A0\uFE0F 注意事项"_s}},
    }};
    return table;
}

// Returns `end` moved back past any spaces; 0 when everything before it is space.
qsizetype rightTrimmedEnd(QStringView s, qsizetype end) {
    while (end > 0 && text::isSpace(s[end - 1]))
        --end;
    return end;
}

// The patterns grouped by their first code unit, so one pass over the content finds every heading.
struct HeadingIndex {
    struct Candidate {
        QString pattern;
        int rank;
    };
    // One bit per UTF-16 unit lets find() pass over a character that starts no pattern with a
    // single test; a pattern that begins with a surrogate pair is keyed by its high surrogate.
    std::bitset<0x10000> firstUnits;
    // Built once and searched linearly; each distinct first unit gets exactly one bucket, and its
    // patterns keep table order.
    QList<std::pair<char16_t, QList<Candidate>>> byFirstUnit;

    HeadingIndex() {
        for (const BlockKindInfo& kind : kinds()) {
            for (const QString& pattern : kind.patterns) {
                const char16_t first = pattern.front().unicode();
                firstUnits.set(first);
                auto it = std::find_if(byFirstUnit.begin(), byFirstUnit.end(),
                                       [first](const auto& entry) { return entry.first == first; });
                if (it == byFirstUnit.end()) {
                    byFirstUnit.append(std::pair<char16_t, QList<Candidate>>(first, {}));
                    it = byFirstUnit.end() - 1;
                }
                it->second.append({pattern, int(kind.kind)});
            }
        }
    }

    // For each rank, the position of the first occurrence of any of its patterns, or -1.
    std::array<qsizetype, kKindCount> find(QStringView content) const {
        std::array<qsizetype, kKindCount> found;
        found.fill(-1);
        int missing = kKindCount;
        const char16_t* data = content.utf16();
        const qsizetype n = content.size();
        // Stops as soon as every kind has been found, since only first occurrences matter.
        for (qsizetype i = 0; i < n && missing > 0; ++i) {
            const char16_t c = data[i];
            if (!firstUnits.test(c))
                continue;
            const QStringView rest = content.sliced(i);
            for (const auto& [first, candidates] : byFirstUnit) {
                if (first != c)
                    continue;
                for (const Candidate& candidate : candidates) {
                    // Only the earliest position of each kind is kept, so a repeated heading is no
                    // block boundary and stays inside the text of the block around it.
                    if (found[candidate.rank] < 0 && rest.startsWith(candidate.pattern)) {
                        found[candidate.rank] = i;
                        --missing;
                    }
                }
                // A first unit has one bucket only, so the search ends once that bucket has been
                // tried.
                break;
            }
        }
        return found;
    }
};

const HeadingIndex& headingIndex() {
    // Built on first call and reused for every later parse.
    static const HeadingIndex index;
    return index;
}

bool isHeaderLine(QStringView line) {
    // A header line holds the "里 ·" marker or the pin emoji, or opens with a full-width
    // parenthesis.
    return line.contains(u"里 \u00B7") || line.startsWith(u'（') || line.contains(u"📍");
}

// A 👣 or 🚶 heading line that opens the first case stays in the block text.
bool keepsHeadingLine(BlockKind kind, QStringView firstLine) {
    if (kind == BlockKind::Footprint)
        return firstLine.startsWith(u"👣👣") || firstLine.startsWith(u"👣过来人");
    if (kind == BlockKind::Ambrel)
        return firstLine.startsWith(u"🚶🚶") || firstLine.startsWith(u"🚶同是路人");
    return false;
}

int circledNumberOrder(const QString& num) {
    // ① gives 1 and ② gives 2; an empty number gives 0 and so sorts before every numbered case.
    return num.isEmpty() ? 0 : int(num.front().unicode()) - 0x2460 + 1; // ① is U+2460
}

// The case rule: the cases of a 👣 or 🚶 block text, in case order; empty when there are none.
QList<CaseLine> readCases(BlockKind kind, const QString& text) {
    const SectionMarkupPatterns& patterns = SectionMarkupPatterns::instance();
    const QRegularExpression& re =
        kind == BlockKind::Footprint ? patterns.footprintCase : patterns.ambrelCase;
    struct Heading {
        qsizetype start, end;
        QString num;
    };
    QList<Heading> headings;
    for (auto it = re.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        headings.append({m.capturedStart(0), m.capturedEnd(0), m.captured(2)});
    }
    QList<CaseLine> cases;
    const QStringView view(text);
    for (qsizetype k = 0; k < headings.size(); ++k) {
        // A case runs from the end of its heading to the start of the next heading or the end of
        // the text; text before the first heading belongs to no case.
        const qsizetype end = k + 1 < headings.size() ? headings[k + 1].start : text.size();
        const QStringView caseText = text::trimmedView(view.sliced(headings[k].end, end - headings[k].end));
        // A heading with nothing after it gives no case.
        if (!caseText.isEmpty())
            cases.append({headings[k].num, caseText.toString()});
    }
    // The stable sort keeps source order among equal numbers, so two ② cases stay as written.
    std::stable_sort(cases.begin(), cases.end(), [](const CaseLine& a, const CaseLine& b) {
        return circledNumberOrder(a.num) < circledNumberOrder(b.num);
    });
    return cases;
}

} // namespace

const std::array<BlockKindInfo, 7>& SectionMarkupParser::blockKinds() {
    return kinds();
}

const BlockKindInfo& SectionMarkupParser::kindInfo(BlockKind kind) {
    return kinds()[std::size_t(kind)];
}

SectionParseResult SectionMarkupParser::parseAll(const QString& raw) {
    SectionParseResult result;
    if (raw.isEmpty())
        return result;
    // Same length: positions stay, and the patterns can match again.
    const QString content = text::repairSurrogates(raw);
    const QStringView view(content);

    struct Heading {
        qsizetype pos;
        int rank;
    };
    QList<Heading> headings;
    const auto found = headingIndex().find(view);
    // Walking by rank gives the list at most one heading per kind.
    for (int rank = 0; rank < kKindCount; ++rank)
        if (found[rank] >= 0)
            headings.append({found[rank], rank});
    if (headings.isEmpty())
        return result;
    // When two kinds match at one position, the lower rank sorts first and gets an empty range,
    // which is skipped below, so the higher rank takes the block.
    std::sort(headings.begin(), headings.end(), [](const Heading& a, const Heading& b) {
        return a.pos != b.pos ? a.pos < b.pos : a.rank < b.rank;
    });

    QString intro;
    // The lines before the first heading become the body (header lines) or the intro paragraphs;
    // the intro is later put in front of the CoreView block only, and goes unused when there is
    // none.
    if (headings.front().pos > 0) {
        QStringList header, introLines;
        for (QStringView line : text::trimmedView(view.left(headings.front().pos)).split(u'\n')) {
            line = text::trimmedView(line);
            if (line.isEmpty())
                continue;
            (isHeaderLine(line) ? header : introLines).append(line.toString());
        }
        result.body = header.join(u'\n');
        intro = introLines.join(u"\n\n");
    }

    for (qsizetype k = 0; k < headings.size(); ++k) {
        const qsizetype start = headings[k].pos;
        const qsizetype end = k + 1 < headings.size() ? headings[k + 1].pos : content.size();
        if (end <= start)
            continue;
        const BlockKindInfo& kind = kinds()[headings[k].rank];
        const QStringView range = text::trimmedView(view.sliced(start, end - start));
        // The first line is the heading and is dropped unless keepsHeadingLine() keeps it; a block
        // made of one heading line has no rest and is skipped.
        const qsizetype newline = range.indexOf(u'\n');
        const QStringView firstLine = newline < 0 ? range : range.left(newline);
        QStringView rest;
        if (keepsHeadingLine(kind.kind, firstLine))
            rest = range;
        else if (newline >= 0)
            rest = range.sliced(newline + 1);
        QString text = text::trimmedView(rest).toString();
        if (text.isEmpty())
            continue;

        BlockRecord block{kind.kind, kind.icon, kind.title, {}, kind.color, {}};
        if (kind.kind == BlockKind::Footprint || kind.kind == BlockKind::Ambrel) {
            const QList<CaseLine> cases = readCases(kind.kind, text);
            // Without case headings the block keeps its text as written. With them, text before
            // the first case heading is lost and every case is rewritten in one heading form.
            if (!cases.isEmpty()) {
                QStringList lines;
                for (const CaseLine& c : cases)
                    lines.append(caseLineText(kind.kind, c));
                text = lines.join(u'\n');
                block.cases = buildCaseList(cases);
            }
        }
        if (kind.kind == BlockKind::CoreView && !intro.isEmpty())
            text = intro + u"\n\n"_s + text;
        block.content = std::move(text);
        result.sections.append(std::move(block));
    }
    return result;
}

QList<CaseRecord> SectionMarkupParser::buildCaseList(const QList<CaseLine>& lines) {
    QList<CaseRecord> records;
    records.reserve(lines.size());
    for (const CaseLine& line : lines)
        records.append({line.num, stripTrailingRule(line.text)});
    return records;
}

QString SectionMarkupParser::caseLineText(BlockKind kind, const CaseLine& line) {
    // Every case is written with the doubled icon and short name, whatever form its heading had in
    // the source.
    QString out = kind == BlockKind::Ambrel ? u"🚶🚶 同是路人"_s : u"👣👣 过来人"_s;
    out += line.num;
    out += u'：';
    out += line.text;
    return out;
}

QString SectionMarkupParser::stripTrailingRule(const QString& raw) {
    const QString text = text::repairSurrogates(raw);
    const QStringView view(text);
    const QRegularExpression& rule = SectionMarkupPatterns::instance().ruleLine;
    // After the right trim the last line is never blank, so it is the last non-empty line.
    qsizetype end = rightTrimmedEnd(view, view.size());
    while (end > 0) {
        // lastIndexOf gives −1 when there is no newline, so lineStart is 0 on the first line.
        const qsizetype lineStart = view.left(end).lastIndexOf(u'\n') + 1;
        if (!rule.match(text::trimmedView(view.sliced(lineStart, end - lineStart))).hasMatch())
            break;
        // Stepping back over the newline and the spaces before it makes the next pass test the
        // line above, so consecutive rule lines are removed until a line that is not a rule.
        end = lineStart == 0 ? 0 : rightTrimmedEnd(view, lineStart - 1);
    }
    return text::trimmedView(view.left(end)).toString();
}

} // namespace lumavo
