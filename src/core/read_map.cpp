#include "core/read_map.h"

#include "core/json.h"
#include "core/read_key.h"
#include "core/time_member_reader.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace lumavo {

namespace {

// The key in read-key form, or a null text when it is dropped. With or without "stage_", the stage part
// ends at the first "."; a key without a section part ("abc", "stage_03", "stage_03.") names nothing that
// can be read. A key already in that form is returned as it is, without building it again.
QString normalKey(const QString& key) {
    const qsizetype dot = key.indexOf(u'.');
    if (dot < 0 || dot == key.size() - 1)
        return QString();
    static const QString kPrefix = QStringLiteral("stage_");
    const qsizetype digits = dot - kPrefix.size();
    if (digits >= 2 && key.startsWith(kPrefix) && (digits == 2 || key[kPrefix.size()] != u'0')) {
        bool allDigits = true;
        for (qsizetype i = kPrefix.size(); i < dot && allDigits; ++i)
            allDigits = key[i] >= u'0' && key[i] <= u'9';
        if (allDigits)
            return key;
    }
    return ReadKey::make(key.left(dot), key.mid(dot + 1));
}

} // namespace

std::optional<qint64> ReadMap::value(const QString& key) const {
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd())
        return std::nullopt;
    return m_entries[*it].second;
}

QStringList ReadMap::keys() const {
    QStringList out;
    out.reserve(m_entries.size());
    for (const auto& e : m_entries)
        out << e.first;
    return out;
}

bool ReadMap::keepEarliest(const QString& key, qint64 ms) {
    const auto it = m_index.constFind(key);
    if (it == m_index.constEnd()) {
        m_index.insert(key, m_entries.size());
        m_entries.append({key, ms});
        return true;
    }
    qint64& stored = m_entries[*it].second;
    if (ms >= stored)
        return false;
    stored = ms;
    return true;
}

ReadMap ReadMap::decode(const QString& text) {
    if (auto fast = decodePlain(text))
        return std::move(*fast);
    ReadMap out;
    TimeMemberReader reader(TimeMemberReader::Texts::Dropped);
    // A number beyond a double's range is dropped like any other member that is not a time.
    if (!streamJson(text.toUtf8(), reader, NumberOverflow::AsNull))
        return out;
    // The members go straight into normal form: the same as normalising a map of them, in one pass.
    out.m_entries.reserve(qsizetype(reader.members.size()));
    out.m_index.reserve(qsizetype(reader.members.size()));
    for (const auto& member : reader.members) {
        if (!member.ms)
            continue;
        const QString key = normalKey(member.key);
        if (!key.isNull())
            out.keepEarliest(key, *member.ms);
    }
    return out;
}

std::optional<ReadMap> ReadMap::decodePlain(QStringView s) {
    // The form this map writes, read without the general parser: an object of plain keys and integers.
    // Anything else (escapes, surrogates, other values, a key met twice after normalising, a number too
    // long for qint64, malformed text) gives nullopt, and the general reader decides.
    qsizetype i = 0;
    const qsizetype n = s.size();
    const auto skipBlanks = [&] {
        while (i < n && (s[i] == u' ' || s[i] == u'\t' || s[i] == u'\n' || s[i] == u'\r'))
            ++i;
    };
    ReadMap out;
    // A stored member takes some 30 characters.
    out.m_entries.reserve(n / 30);
    out.m_index.reserve(n / 30);
    skipBlanks();
    if (i == n || s[i] != u'{')
        return std::nullopt;
    ++i;
    skipBlanks();
    if (i < n && s[i] == u'}') {
        ++i;
    } else {
        for (;;) {
            if (i == n || s[i] != u'"')
                return std::nullopt;
            const qsizetype keyStart = ++i;
            while (i < n) {
                const char16_t c = s[i].unicode();
                if (c == u'"')
                    break;
                if (c < 0x20 || c == u'\\' || QChar::isSurrogate(c))
                    return std::nullopt;
                ++i;
            }
            if (i == n)
                return std::nullopt;
            const QStringView key = s.sliced(keyStart, i - keyStart);
            ++i;
            skipBlanks();
            if (i == n || s[i] != u':')
                return std::nullopt;
            ++i;
            skipBlanks();
            const qsizetype numStart = i;
            if (i < n && s[i] == u'-')
                ++i;
            const qsizetype digitStart = i;
            while (i < n && s[i] >= u'0' && s[i] <= u'9')
                ++i;
            const qsizetype digits = i - digitStart;
            // JSON integers only: no leading zero, at most 18 digits so the value surely fits.
            if (digits == 0 || digits > 18 || (digits > 1 && s[digitStart] == u'0'))
                return std::nullopt;
            if (i < n && (s[i] == u'.' || s[i] == u'e' || s[i] == u'E'))
                return std::nullopt;
            qint64 ms = 0;
            for (qsizetype k = digitStart; k < i; ++k)
                ms = ms * 10 + (s[k].unicode() - u'0');
            if (digitStart != numStart)
                ms = -ms;
            skipBlanks();
            const QString raw = key.toString();
            const QString normal = normalKey(raw);
            if (!normal.isNull()) {
                const qsizetype before = out.m_index.size();
                out.m_index.emplace(normal, out.m_entries.size());
                if (out.m_index.size() == before)
                    return std::nullopt;
                out.m_entries.append({normal, ms});
            }
            if (i < n && s[i] == u',') {
                ++i;
                skipBlanks();
                continue;
            }
            if (i < n && s[i] == u'}') {
                ++i;
                break;
            }
            return std::nullopt;
        }
    }
    skipBlanks();
    if (i != n)
        return std::nullopt;
    return out;
}

ReadMap ReadMap::normalized() const {
    ReadMap out;
    for (const auto& [key, ms] : m_entries) {
        const QString normal = normalKey(key);
        if (!normal.isNull())
            out.keepEarliest(normal, ms);
    }
    return out;
}

void ReadMap::appendMember(QString& out, const QString& key, qint64 ms) {
    // The same escaping a JSON object dump gives: a key of characters that need no escape is copied, any
    // other goes through the JSON string writer.
    const bool plain = std::all_of(key.begin(), key.end(), [](QChar c) {
        return c.unicode() >= 0x20 && c != u'"' && c != u'\\' && !c.isSurrogate();
    });
    if (plain) {
        out += u'"';
        out += key;
        out += u'"';
    } else {
        std::string quoted;
        appendJsonString(quoted, toStd(key));
        out += QString::fromUtf8(quoted.data(), qsizetype(quoted.size()));
    }
    out += u':';
    out += QString::number(ms);
}

QString ReadMap::encode() const {
    // Written directly, in map order.
    QString out;
    out.reserve(m_entries.size() * 32 + 2);
    out += u'{';
    for (const auto& [key, ms] : m_entries) {
        if (out.size() > 1)
            out += u',';
        appendMember(out, key, ms);
    }
    out += u'}';
    return out;
}

QString ReadMap::encodeAppended(const QString& encoded, const QString& key, qint64 ms) {
    QString out;
    out.reserve(encoded.size() + key.size() + 24);
    out += QStringView(encoded).chopped(1);
    if (encoded.size() > 2)
        out += u',';
    appendMember(out, key, ms);
    out += u'}';
    return out;
}

} // namespace lumavo
