#include "core/backup_text.h"

#include "core/ecma_regex.h"
#include "core/json.h"
#include "core/text_util.h"
#include "core/trimmed_view.h"

#include <QHash>
#include <QRegularExpression>
#include <algorithm>

using namespace Qt::StringLiterals;

namespace lumavo {

namespace {

constexpr char16_t kDash = u'\u2500';
constexpr char16_t kKey = u'\u952E'; // 键

// ECMAScript's \s: white space and line terminators (U+0085 is neither there).
bool isEcmaSpace(QChar c) {
    const char16_t u = c.unicode();
    switch (u) {
    case 0x09:
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x20:
    case 0xA0:
    case 0x1680:
    case 0x2028:
    case 0x2029:
    case 0x202F:
    case 0x205F:
    case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return u >= 0x2000 && u <= 0x200A;
    }
}

// What ECMAScript's "." does not match.
bool isLineTerminator(QChar c) {
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0D || u == 0x2028 || u == 0x2029;
}

// Reads as a marker line once its leading backslashes are gone and it is trimmed: such a value line is
// written with one more backslash.
bool escapedOnWrite(QStringView line) {
    qsizetype i = 0;
    while (i < line.size() && line[i] == u'\\')
        ++i;
    return BackupText::markerKey(text::trimmedView(line.mid(i))).has_value();
}

// Keys in their first position, later values replacing earlier ones.
class OrderedBlocks {
public:
    void put(const QString& key, QString value) {
        const auto it = m_index.constFind(key);
        if (it != m_index.constEnd()) {
            m_blocks[*it].value = std::move(value);
            return;
        }
        m_index.insert(key, m_blocks.size());
        m_blocks.append({key, std::move(value)});
    }
    QList<BackupBlock> take() { return std::move(m_blocks); }

private:
    QList<BackupBlock> m_blocks;
    QHash<QString, qsizetype> m_index;
};

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The code unit of a \uXXXX escape at `p` (pointing at the backslash); -1 when there is none.
int escapedUnit(const QByteArray& s, qsizetype p) {
    if (p + 6 > s.size() || s[p] != '\\' || s[p + 1] != 'u')
        return -1;
    int v = 0;
    for (qsizetype i = p + 2; i < p + 6; ++i) {
        const int h = hexValue(s[i]);
        if (h < 0)
            return -1;
        v = v * 16 + h;
    }
    return v;
}

} // namespace

QString BackupText::title() {
    return u"Lumavo·个人内容备份 v2"_s;
}

QString BackupText::markerLine(const QString& key) {
    return u"── 键 "_s + key + u" ──"_s;
}

std::optional<QStringView> BackupText::markerKey(QStringView l) {
    // The pattern read by hand: the "\s*" before "键" and the one before the closing "──" each have one
    // way to match, so only the lazy group's start (inside the blanks after "键") and its end remain; the
    // first of those that the regex's backtracking would reach is found with one pass over the line.
    const qsizetype n = l.size();
    if (n < 2 || l[0] != kDash || l[1] != kDash)
        return std::nullopt;
    qsizetype p = 2;
    while (p < n && isEcmaSpace(l[p]))
        ++p;
    if (p >= n || l[p] != kKey)
        return std::nullopt;
    const qsizetype q = p + 1; // the blanks of "\s+" start here
    qsizetype blanksEnd = q;
    while (blanksEnd < n && isEcmaSpace(l[blanksEnd]))
        ++blanksEnd;
    if (blanksEnd == q)
        return std::nullopt;
    // The tail "\s*──\s*$": the closing dashes stand right before the trailing blanks.
    qsizetype end = n;
    while (end > 0 && isEcmaSpace(l[end - 1]))
        --end;
    if (end < 2 || l[end - 1] != kDash || l[end - 2] != kDash)
        return std::nullopt;
    const qsizetype closing = end - 2;
    qsizetype blanksBefore = closing; // the group may end anywhere in the blanks before the closing dashes
    while (blanksBefore > 0 && isEcmaSpace(l[blanksBefore - 1]))
        --blanksBefore;
    // The first line terminator at or after the group's start: the group holds none.
    qsizetype terminator = n;
    for (qsizetype i = n - 1; i >= blanksEnd; --i)
        if (isLineTerminator(l[i]))
            terminator = i;
    // "\s+" greedy first: the group starts after all the blanks, then one blank earlier each time.
    for (qsizetype j = blanksEnd; j > q; --j) {
        if (j < blanksEnd && isLineTerminator(l[j]))
            terminator = j;
        const qsizetype e = std::max(j + 1, blanksBefore); // the lazy group's shortest end
        if (e > closing || terminator < e)
            continue;
        return l.mid(j, e - j);
    }
    return std::nullopt;
}

bool BackupText::canStandOnMarker(const QString& key) {
    // White space at the ends in the Unicode sense (U+0085 too, which the pattern's \s leaves alone but
    // editors and chat apps may turn into a line break).
    if (key.isEmpty() || text::trimmedView(key).size() != key.size())
        return false;
    for (QChar c : key)
        if (c == u'\n' || c == u'\r')
            return false;
    const QString line = markerLine(key);
    const auto read = markerKey(text::trimmedView(line));
    return read && *read == key;
}

QString BackupText::write(const QString& exportedAt, const QList<BackupBlock>& blocks) {
    qsizetype size = 64;
    for (const BackupBlock& b : blocks)
        size += b.key.size() + b.value.size() + 12;
    QString out;
    out.reserve(size);
    out += title();
    out += u'\n';
    out += u"导出于 "_s + exportedAt + u" · 共 "_s + QString::number(blocks.size()) + u" 条\n"_s;
    for (const BackupBlock& b : blocks) {
        out += markerLine(b.key);
        out += u'\n';
        // Line by line as the reader splits them ("\n", "\r\n" or "\r"), each break kept as it is.
        const QStringView v(b.value);
        qsizetype start = 0;
        while (start <= v.size()) {
            qsizetype stop = start;
            while (stop < v.size() && v[stop] != u'\n' && v[stop] != u'\r')
                ++stop;
            const QStringView line = v.mid(start, stop - start);
            if (escapedOnWrite(line))
                out += u'\\';
            out += line;
            if (stop == v.size())
                break;
            qsizetype next = stop + 1;
            if (v[stop] == u'\r' && next < v.size() && v[next] == u'\n')
                ++next;
            out += v.mid(stop, next - stop);
            start = next;
        }
        out += u'\n';
    }
    return out;
}

bool BackupText::looksLikeBackup(const QString& text) {
    const QStringView t = text::trimmedView(text);
    if (t.isEmpty())
        return false;
    if (t.startsWith(u'{') || t.startsWith(u'['))
        return true;
    if (t.contains(u"Lumavo·个人内容备份"))
        return true;
    return t.contains(u"── 键 ");
}

QList<BackupBlock> BackupText::readBlocks(QStringView text) {
    OrderedBlocks blocks;
    std::optional<QString> key;
    QList<QStringView> lines;
    auto flush = [&] {
        if (key) {
            // Blank lines at the block's ends go (the writer ends every value with a line feed); the
            // white space inside its first and last lines stays.
            qsizetype b = 0, e = lines.size();
            while (b < e && text::trimmedView(lines[b]).isEmpty())
                ++b;
            while (e > b && text::trimmedView(lines[e - 1]).isEmpty())
                --e;
            if (b < e) {
                qsizetype size = e - b - 1;
                for (qsizetype i = b; i < e; ++i)
                    size += lines[i].size();
                QString value;
                value.reserve(size);
                for (qsizetype i = b; i < e; ++i) {
                    if (i > b)
                        value += u'\n';
                    value += lines[i];
                }
                blocks.put(*key, std::move(value));
            }
        }
        key.reset();
        lines.clear();
    };
    qsizetype start = 0;
    while (start <= text.size()) {
        qsizetype stop = start;
        while (stop < text.size() && text[stop] != u'\n' && text[stop] != u'\r')
            ++stop;
        const QStringView line = text.mid(start, stop - start);
        if (const auto marker = markerKey(text::trimmedView(line))) {
            flush();
            key = marker->toString();
        } else if (key) {
            lines.append(line.startsWith(u'\\') && escapedOnWrite(line) ? line.mid(1) : line);
        }
        if (stop == text.size())
            break;
        start = stop + 1;
        if (text[stop] == u'\r' && start < text.size() && text[start] == u'\n')
            ++start;
    }
    flush();
    return blocks.take();
}

QByteArray BackupText::repairSurrogateEscapes(const QByteArray& json) {
    QByteArray out;
    qsizetype copied = 0;
    bool inString = false;
    auto replace = [&](qsizetype at) {
        if (out.isEmpty())
            out.reserve(json.size());
        out.append(json.constData() + copied, at - copied);
        out.append("\\uFFFD");
        copied = at + 6;
    };
    for (qsizetype i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (!inString) {
            if (c == '"')
                inString = true;
            continue;
        }
        if (c == '"') {
            inString = false;
            continue;
        }
        if (c != '\\')
            continue;
        const int unit = escapedUnit(json, i);
        if (unit < 0) {
            ++i; // any other escape: skip the escaped character
            continue;
        }
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            const int low = escapedUnit(json, i + 6);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                i += 11;
                continue;
            }
            replace(i);
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            replace(i);
        }
        i += 5;
    }
    if (copied == 0)
        return json;
    out.append(json.constData() + copied, json.size() - copied);
    return out;
}

std::optional<Json> BackupText::decodeObject(const QString& text) {
    return parseJsonObject(repairSurrogateEscapes(text::repairSurrogates(text).toUtf8()));
}

QString BackupText::salvagePattern() {
    // The members whose value is a complete JSON string; the string's body possessive, so a long member
    // cannot run the matcher out of its backtracking limit.
    static const QString plain =
        uR"~("((?:devotional_note|my_prayers_v1|reflection_|actionplan_|insight_|insightw_|insightf_)[^"]*)"\s*:\s*("(?:[^"\\]|\\.)*"))~"_s;
    QString possessive = plain;
    possessive.replace(uR"((?:[^"\\]|\\.)*)"_s, uR"((?:[^"\\]++|\\.)*+)"_s);
    return possessive;
}

QList<BackupBlock> BackupText::salvage(const QString& text,
                                       const std::function<bool(const QString&)>& accepts) {
    static const QRegularExpression re = ecma::regex(salvagePattern());
    OrderedBlocks blocks;
    const QString subject = text::repairSurrogates(text);
    auto it = re.globalMatch(subject);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        const QString key = m.captured(1);
        if (!accepts(key))
            continue;
        const QString literal = m.captured(2);
        QString value = literal;
        if (const auto decoded = parseJson(repairSurrogateEscapes(literal.toUtf8()));
            decoded && decoded->is_string())
            value = toQString(decoded->get<std::string>());
        blocks.put(key, std::move(value));
    }
    return blocks.take();
}

} // namespace lumavo
