/*
 * Cleans page text line by line and cuts it into language-tagged pieces for the voices.
 * buildSpeechPieces runs each line through cleanLine, splits the result by script with
 * splitByScript, and then folds languages that have no voice into their neighbours with
 * mergePieces. splitSpeechPieces afterwards cuts each piece into sentence-bounded chunks with
 * splitForSpeech. The only shared state is the pattern table in re(), which is built on first use
 * and only read after that.
 */
#include "core/speech_text.h"

#include "core/ecma_regex.h"
#include "core/speech_regex.h"
#include "core/spoken_forms.h"
#include "core/text_util.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace lumavo::speech {

namespace {

constexpr qsizetype kChunkLimit = 160;
constexpr qsizetype kLabelLimit = 60;

// The patterns are compiled once, on the first call, and are looked up by index, so which must be
// 0 to 11 and matches the number in each trailing comment.
const QRegularExpression& re(int which) {
    static const QRegularExpression patterns[] = {
        regex(u"[─━═_=－—]{3,}$"),                                                  // 0 trailing rule
        regex(u"^[─━═_=－—]{3,}"),                                                  // 1 leading rule
        regex(u"^[\\s─━═_=－—\\-·•>]+$"),                                           // 2 rule line
        regex(u"^\\s*\\|[\\s:\\-\\|]+\\|\\s*$"),                                    // 3 table rule
        regex(u"[─━═]{2,}"),                                                        // 4 inner rule
        regex(u"([\\u4e00-\\u9fff])\\(([a-zA-Zāáǎàēéěèīíǐìōóǒòūúǔùǖǘǚǜ]{1,6})\\)"), // 5 pinyin note
        regex(u"^[•·✦▪□●○◇>\\-\\s]+"),                                              // 6 leading bullets
        regex(u"【([^】]{0,60})】"),                                                // 7 label
        regex(u"\\s{2,}"),                                                          // 8 runs of space
        regex(u"[。！？；，、：,.!?;:…）”』」】]$"),                                // 9 end punctuation
        regex(u"[^。！？；\\n]+[。！？；]*"),                                       // 10 sentence
        regex(u"^[，。、；：！？）」』】)》]+"), // 11 leading marks of a chunk
    };
    return patterns[which];
}

// Walks the code points of s: a high surrogate followed by a low one is one code point, an unpaired
// surrogate one of its own.
template <typename F> void forEachCodePoint(const QString& s, F&& f) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate() && i + 1 < s.size() && s[i + 1].isLowSurrogate()) {
            f(QChar::surrogateToUcs4(c, s[i + 1]), QStringView(s).sliced(i, 2));
            ++i;
        } else {
            f(char32_t(c.unicode()), QStringView(s).sliced(i, 1));
        }
    }
}

bool isHebrew(char32_t cp) {
    return cp >= 0x0590 && cp <= 0x05FF;
}

bool isGreek(char32_t cp) {
    return (cp >= 0x0370 && cp <= 0x03FF) || (cp >= 0x1F00 && cp <= 0x1FFF);
}

QString langOf(ScriptKind kind) {
    switch (kind) {
    case ScriptKind::Hebrew:
        return u"he"_s;
    case ScriptKind::Greek:
        return u"el"_s;
    case ScriptKind::Han:
        return u"zh"_s;
    case ScriptKind::Latin:
        return u"en"_s;
    case ScriptKind::Other:
        break;
    }
    return {};
}

// Every "【label】" of at most 60 UTF-16 units replaced by its inner text. The pattern counts code points,
// so a label too long in UTF-16 units is refused here and the search goes on after its "【", as it would
// where the bound counts units.
QString unwrapLabels(const QString& s) {
    QString out;
    qsizetype copied = 0, from = 0;
    // Example: "【注】好" matches with group 1 "注" of 1 unit, so "注" replaces the bracketed label,
    // copied moves to 3, and the tail then gives "注好".
    while (from < s.size()) {
        const QRegularExpressionMatch m = re(7).match(s, from);
        if (!m.hasMatch())
            break;
        if (m.capturedLength(1) > kLabelLimit) {
            from = m.capturedStart(0) + 1;
            continue;
        }
        out += QStringView(s).sliced(copied, m.capturedStart(0) - copied);
        out += m.capturedView(1);
        copied = from = m.capturedEnd(0);
    }
    // copied stays 0 only when no label was replaced, and then the input is returned without
    // building a copy.
    if (copied == 0)
        return s;
    out += QStringView(s).sliced(copied);
    return out;
}

QString removeAll(const QString& s, const QRegularExpression& pattern) {
    return ecma::replaceAll(s, pattern, [](const QRegularExpressionMatch&) { return QString(); });
}

// Trim, drop the leading marks, trim; again until nothing changes, so a finished chunk stays as it is.
QString finishChunk(QString chunk) {
    // The loop is needed because trimming can expose more marks. "，  。好" loses "，" and trims to
    // "。好", only the second pass reaches "好", and the third pass changes nothing and returns it.
    for (;;) {
        const QString next = text::trimmed(removeAll(text::trimmed(chunk), re(11)));
        if (next == chunk)
            return next;
        chunk = next;
    }
}

} // namespace

// The ranges take in the emoji and pictograph blocks from U+1F000, the symbol, arrow and dingbat
// blocks, enclosed numbers such as ①, and the variation selector U+FE0F.
bool isDecoration(char32_t cp) {
    return (cp >= 0x1F000 && cp <= 0x1FAFF) || (cp >= 0x2600 && cp <= 0x27BF) ||
           (cp >= 0x2B00 && cp <= 0x2BFF) || (cp >= 0x2460 && cp <= 0x24FF) ||
           (cp >= 0x2776 && cp <= 0x2793) || cp == 0xFE0F ||
           cp == 0xFFFD; // a repaired lone surrogate: voices read it as noise
}

// Digits, punctuation, spaces and kana fall to Other, so splitByScript leaves them in whatever run
// is open.
ScriptKind scriptOf(char32_t cp) {
    if (isHebrew(cp))
        return ScriptKind::Hebrew;
    if (isGreek(cp))
        return ScriptKind::Greek;
    if ((cp >= 0x3400 && cp <= 0x9FFF) || (cp >= 0xF900 && cp <= 0xFAFF))
        return ScriptKind::Han;
    if ((cp >= u'A' && cp <= u'Z') || (cp >= u'a' && cp <= u'z') || (cp >= 0x00C0 && cp <= 0x024F))
        return ScriptKind::Latin;
    return ScriptKind::Other;
}

// A dropped run takes with it one space before it, if the output ends in one, and every space
// after it. "a 😀 b" gives "ab", and so does "a😀b".
QString stripRunes(const QString& s, const std::function<bool(char32_t)>& test) {
    QString out;
    out.reserve(s.size());
    bool dropping = false;
    forEachCodePoint(s, [&](char32_t cp, QStringView units) {
        if (test(cp)) {
            if (!dropping && out.endsWith(u' '))
                out.chop(1);
            dropping = true;
            return;
        }
        if (dropping && cp == u' ')
            return;
        dropping = false;
        out += units;
    });
    return out;
}

// The steps run in this order: rule runs are cut from both ends, and lines that are only a rule or
// a table separator are refused. Inner rules become "、"; pinyin notes, decoration and "**" are
// removed; table cells are joined; spoken forms are applied. Then bullets, label brackets,
// unvoiced Hebrew or Greek and extra spaces are removed, and "。" is added when no closing mark
// ends the line.
QString cleanLine(const QString& line, bool hasGreekVoice, bool hasHebrewVoice) {
    QString s = text::trimmed(line);
    if (s.isEmpty())
        return {};
    s = text::trimmed(removeAll(s, re(0)));
    s = text::trimmed(removeAll(s, re(1)));
    if (s.isEmpty())
        return {};
    if (re(2).match(s).hasMatch() || re(3).match(s).hasMatch())
        return {};
    s = ecma::replaceAll(s, re(4), [](const QRegularExpressionMatch&) { return u"、"_s; });
    s = ecma::replaceAll(s, re(5), [](const QRegularExpressionMatch& m) { return m.captured(1); });
    s = stripRunes(s, isDecoration);
    s.remove(u"**"_s);
    // "| 甲 | 乙 |" splits into four cells, two of them empty, and becomes "甲，乙".
    if (s.contains(u'|')) {
        QStringList cells;
        for (const QString& cell : s.split(u'|')) {
            const QString t = text::trimmed(cell);
            if (!t.isEmpty())
                cells << t;
        }
        s = cells.join(u'，');
    }
    s = applySpokenForms(s);
    if (const QRegularExpressionMatch m = re(6).match(s); m.hasMatch())
        s.remove(m.capturedStart(0), m.capturedLength(0));
    s = unwrapLabels(s);
    s = stripRunes(s, [hasGreekVoice, hasHebrewVoice](char32_t cp) {
        return (isHebrew(cp) && !hasHebrewVoice) || (isGreek(cp) && !hasGreekVoice);
    });
    s = text::trimmed(ecma::replaceAll(s, re(8), [](const QRegularExpressionMatch&) { return u" "_s; }));
    if (s.isEmpty())
        return {};
    if (!re(9).match(s).hasMatch())
        s += u'。';
    return s;
}

// Example: "你好 Hello 世界" gives ("你好","zh"), ("Hello","en"), ("世界","zh"). The spaces stay in the
// open run and are trimmed when it is flushed. A line starting in Latin switches to "en" without
// producing an empty piece.
QList<SpeechPiece> splitByScript(const QString& line) {
    QList<SpeechPiece> pieces;
    QString current = u"zh"_s;
    QString buffer;
    forEachCodePoint(line, [&](char32_t cp, QStringView units) {
        const ScriptKind kind = scriptOf(cp);
        if (kind != ScriptKind::Other) {
            const QString lang = langOf(kind);
            if (lang != current) {
                const QString t = text::trimmed(buffer);
                if (!t.isEmpty()) {
                    pieces.append({t, current});
                    buffer.clear();
                }
                current = lang;
            }
        }
        buffer += units;
    });
    const QString t = text::trimmed(buffer);
    if (!t.isEmpty())
        pieces.append({t, current});
    return pieces;
}

// Pieces in a language that is not kept wait in pending and are glued before the next kept piece,
// taking its language. A kept piece joins the previous one only when nothing is waiting and the
// languages match. With keep {"zh"}, ("你好","zh"), ("Hello","en"), ("世界","zh") gives ("你好","zh")
// and ("Hello世界","zh"). Text still pending at the end joins the last piece, or becomes a "zh"
// piece when there is none.
QList<SpeechPiece> mergePieces(const QList<SpeechPiece>& pieces, const QSet<QString>& keepLangs) {
    QList<SpeechPiece> result;
    QString pending;
    for (const SpeechPiece& p : pieces) {
        if (!keepLangs.contains(p.lang)) {
            pending += p.text;
        } else if (!pending.isEmpty()) {
            result.append({pending + p.text, p.lang});
            pending.clear();
        } else if (!result.isEmpty() && result.last().lang == p.lang) {
            result.last().text += p.text;
        } else {
            result.append(p);
        }
    }
    if (!pending.isEmpty()) {
        if (result.isEmpty())
            result.append({pending, u"zh"_s});
        else
            result.last().text += pending;
    }
    return result;
}

QList<SpeechPiece> buildSpeechPieces(const QString& text, const QSet<QString>& voiceLangs) {
    // "zh" is always kept; of the other keys only en, el and he are looked at. The Greek and
    // Hebrew flags also reach cleanLine, which removes those letters when their voice is missing,
    // so they never form pieces.
    const bool hasHebrew = voiceLangs.contains(u"he"_s);
    const bool hasGreek = voiceLangs.contains(u"el"_s);
    QSet<QString> keep{u"zh"_s};
    for (const QString& k : {u"en"_s, u"el"_s, u"he"_s})
        if (voiceLangs.contains(k))
            keep.insert(k);
    QList<SpeechPiece> runs;
    const QString repaired = text::repairSurrogates(text);
    for (const QString& line : repaired.split(u'\n')) {
        const QString cleaned = cleanLine(line, hasGreek, hasHebrew);
        if (!cleaned.isEmpty())
            runs += splitByScript(cleaned);
    }
    return mergePieces(runs, keep);
}

// A line of at most 160 units stays whole. A longer line is rebuilt from its sentences, and the
// buffer is flushed before a sentence that would take it past 160. Example: sentences of 100, 50
// and 40 units give chunks of 150 and 40. Every chunk passes through finishChunk and is dropped if
// that leaves it empty.
QStringList splitForSpeech(const QString& text) {
    QStringList chunks;
    const auto add = [&chunks](const QString& chunk) {
        const QString done = finishChunk(chunk);
        if (!done.isEmpty())
            chunks << done;
    };
    for (const QString& raw : text.split(u'\n')) {
        const QString line = text::trimmed(raw);
        if (line.isEmpty())
            continue;
        if (line.size() <= kChunkLimit) {
            add(line);
            continue;
        }
        QString buffer;
        auto it = re(10).globalMatch(line);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // A sentence goes into an empty buffer whatever its length, so no sentence is cut
            // inside.
            if (!buffer.isEmpty() && buffer.size() + m.capturedLength(0) > kChunkLimit) {
                add(buffer);
                buffer.clear();
            }
            buffer += m.capturedView(0);
        }
        add(buffer);
    }
    return chunks;
}

QList<SpeechPiece> splitSpeechPieces(const QList<SpeechPiece>& pieces) {
    QList<SpeechPiece> out;
    for (const SpeechPiece& p : pieces)
        for (const QString& chunk : splitForSpeech(p.text))
            out.append({chunk, p.lang});
    return out;
}

} // namespace lumavo::speech
