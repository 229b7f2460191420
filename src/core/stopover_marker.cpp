#include "core/stopover_marker.h"

#include <vector>

namespace lumavo {

namespace {

// "." of the course's patterns matches anything but these.
bool isLineEnd(char16_t c) {
    return c == u'\n' || c == u'\r' || c == u'\u2028' || c == u'\u2029';
}

// "\s" of the course's patterns (not text::isSpace: that one also takes U+0085).
bool isPatternSpace(char16_t c) {
    switch (c) {
    case u'\t':
    case u'\n':
    case u'\v':
    case u'\f':
    case u'\r':
    case u' ':
    case u'\u00A0':
    case u'\u1680':
    case u'\u2028':
    case u'\u2029':
    case u'\u202F':
    case u'\u205F':
    case u'\u3000':
    case u'\uFEFF':
        return true;
    default:
        return c >= u'\u2000' && c <= u'\u200A';
    }
}

bool isBar(char16_t c) {
    return c == u'\uFF5C' || c == u'|';
}

// "驻足" and a bar at i.
bool zhuBarAt(const QString& s, qsizetype i) {
    return i + 2 < s.size() && s[i] == u'驻' && s[i + 1] == u'足' && isBar(s[i + 2].unicode());
}

// "程驻足" and a bar at i.
bool chengZhuBarAt(const QString& s, qsizetype i) {
    return s[i] == u'程' && zhuBarAt(s, i + 1);
}

// The leftmost match of (?:第.+程)?驻足[｜|] whose end passes `accept`. Line by line: the first "第" of a
// line is the earliest start a "第…程" can have there, and the greedy ".+" takes the last accepted
// "程驻足｜" of the line that lies at least two units after it; a plain "驻足｜" wins when it comes first.
template <typename Accept> std::optional<StopoverMarker::Match> leftmost(const QString& s, Accept accept) {
    const qsizetype n = s.size();
    qsizetype lineStart = 0;
    while (lineStart <= n) {
        qsizetype lineEnd = lineStart;
        while (lineEnd < n && !isLineEnd(s[lineEnd].unicode()))
            ++lineEnd;
        qsizetype di = -1, lastCheng = -1, zhu = -1;
        for (qsizetype i = lineStart; i < lineEnd; ++i) {
            if (di < 0 && s[i] == u'第')
                di = i;
            // The bar is never a line end, so a marker starting on this line ends on it too.
            if (chengZhuBarAt(s, i) && accept(i + 4))
                lastCheng = i;
            if (zhu < 0 && zhuBarAt(s, i) && accept(i + 3))
                zhu = i;
        }
        const bool longForm = di >= 0 && lastCheng >= di + 2;
        if (longForm && (zhu < 0 || di < zhu))
            return StopoverMarker::Match{di, lastCheng + 4};
        if (zhu >= 0)
            return StopoverMarker::Match{zhu, zhu + 3};
        lineStart = lineEnd + 1;
    }
    return std::nullopt;
}

} // namespace

std::optional<StopoverMarker::Match> StopoverMarker::find(const QString& text) {
    return leftmost(text, [](qsizetype) { return true; });
}

std::optional<QString> StopoverMarker::title(const QString& s) {
    // What \s*(.+?)(?:\n|$) does after a marker ending at e: "\s*" eats blanks and line ends greedily,
    // then "(.+?)" needs at least one unit that is not a line end and runs to the first line end, which
    // must be "\n" or the end of the text. So the title starts at the last j of the blank run after e
    // whose run of non-line-end units ends that way; startAt[e] is that j, or -1. Worked out from the
    // right in one pass.
    const qsizetype n = s.size();
    std::vector<qsizetype> startAt(size_t(n) + 1, -1);
    bool runEndsWell = true; // the first line end at or after the unit is "\n" or the end of the text
    for (qsizetype j = n - 1; j >= 0; --j) {
        const char16_t c = s[j].unicode();
        if (isLineEnd(c))
            runEndsWell = c == u'\n';
        const bool canStart = !isLineEnd(c) && runEndsWell;
        if (isPatternSpace(c) && startAt[size_t(j) + 1] >= 0)
            startAt[size_t(j)] = startAt[size_t(j) + 1];
        else
            startAt[size_t(j)] = canStart ? j : -1;
    }
    const auto m = leftmost(s, [&](qsizetype e) { return startAt[size_t(e)] >= 0; });
    if (!m)
        return std::nullopt;
    const qsizetype from = startAt[size_t(m->end)];
    qsizetype to = from;
    while (to < n && !isLineEnd(s[to].unicode()))
        ++to;
    return s.mid(from, to - from);
}

} // namespace lumavo
