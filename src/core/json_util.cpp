/*
 * Parses, streams and writes JSON with nlohmann's library and converts its values to Qt strings
 * and numbers. Both parse paths run nlohmann's SAX parser through DepthGuard, which stops the
 * parse as soon as nesting passes kMaxJsonDepth. parseJson feeds nlohmann's DOM builder, while
 * streamJson feeds a JsonEvents handler through EventsAdapter, after optionally rewriting numbers
 * beyond a double's range as null. Both refuse text that holds a NUL byte before parsing. On
 * output, dumpCompact refuses values deeper than the same limit, and strings taken from JSON pass
 * through toQString.
 */
#include "core/json_util.h"

#include "core/text_util.h"

#include "core/json.h"

#include <QStringDecoder>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace lumavo {

namespace {

bool holdsNul(const QByteArray& bytes) {
    return bytes.contains('\0');
}

// Forwards every event to `inner`, stopping the parse as soon as a container opens past kMaxJsonDepth, so
// nothing deeper is ever built.
template <typename Inner> class DepthGuard {
public:
    explicit DepthGuard(Inner& inner) : m_inner(inner) {}

    bool null() { return m_inner.null(); }
    bool boolean(bool v) { return m_inner.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_inner.number_integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_inner.number_unsigned(v); }
    bool number_float(Json::number_float_t v, const Json::string_t& s) { return m_inner.number_float(v, s); }
    bool string(Json::string_t& v) { return m_inner.string(v); }
    bool binary(Json::binary_t& v) { return m_inner.binary(v); }
    // The depth counts up before the inner handler sees the opening, and a false return ends
    // sax_parse. For example, "[[[1]]]" opens depths 1, 2 and 3, and the third opening fails
    // whenever kMaxJsonDepth is below 3.
    bool start_object(std::size_t n) { return deeper() && m_inner.start_object(n); }
    bool key(Json::string_t& v) { return m_inner.key(v); }
    // Each close matches an opening that was let through, because a refused opening stops the
    // parse before any close arrives.
    bool end_object() {
        --m_depth;
        return m_inner.end_object();
    }
    bool start_array(std::size_t n) { return deeper() && m_inner.start_array(n); }
    bool end_array() {
        --m_depth;
        return m_inner.end_array();
    }
    bool parse_error(std::size_t pos, const std::string& token, const Json::exception& e) {
        return m_inner.parse_error(pos, token, e);
    }

private:
    bool deeper() { return ++m_depth <= kMaxJsonDepth; }

    Inner& m_inner;
    int m_depth = 0;
};

// nlohmann's SAX interface in front of a JsonEvents handler.
class EventsAdapter {
public:
    explicit EventsAdapter(JsonEvents& events) : m_events(events) {}

    bool null() { return m_events.null(); }
    bool boolean(bool v) { return m_events.boolean(v); }
    bool number_integer(Json::number_integer_t v) { return m_events.integer(v); }
    bool number_unsigned(Json::number_unsigned_t v) { return m_events.unsignedInteger(v); }
    // The number's source text is dropped, so the handler sees only the double.
    bool number_float(Json::number_float_t v, const Json::string_t&) { return m_events.real(v); }
    bool string(Json::string_t& v) { return m_events.string(v); }
    bool binary(Json::binary_t&) { return false; }
    bool start_object(std::size_t) { return m_events.startObject(); }
    bool key(Json::string_t& v) { return m_events.key(v); }
    bool end_object() { return m_events.endObject(); }
    bool start_array(std::size_t) { return m_events.startArray(); }
    bool end_array() { return m_events.endArray(); }
    // A syntax error stops the parse without throwing, and streamJson returns false.
    bool parse_error(std::size_t, const std::string&, const Json::exception&) { return false; }

private:
    JsonEvents& m_events;
};

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Whether [p, end) is exactly one JSON number whose value lies beyond the range of a double (the parser
// fails the whole text on such a number; 1e-400 merely underflows to zero and is fine).
bool overflowingNumber(const char* p, const char* end) {
    const char* const start = p;
    if (p < end && *p == '-')
        ++p;
    if (p == end || !isDigit(*p))
        return false;
    const char* const mantissa = p;
    // JSON allows only a single leading zero, so "012" stops after the 0 and is then refused by
    // the p != end check.
    if (*p == '0')
        ++p;
    else
        while (p < end && isDigit(*p))
            ++p;
    const qsizetype intDigits = p - mantissa;
    const char* fractionEnd = p;
    if (p < end && *p == '.') {
        ++p;
        if (p == end || !isDigit(*p))
            return false;
        while (p < end && isDigit(*p))
            ++p;
        fractionEnd = p;
    }
    qint64 exponent = 0;
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        int sign = 1;
        if (p < end && (*p == '+' || *p == '-'))
            sign = *p++ == '-' ? -1 : 1;
        if (p == end || !isDigit(*p))
            return false;
        while (p < end && isDigit(*p)) {
            // Saturates: any exponent this large is far past either end of the range.
            exponent = std::min<qint64>(exponent * 10 + (*p - '0'), 1'000'000'000);
            ++p;
        }
        exponent *= sign;
    }
    // The run must be exactly one number: runs such as "1-2" or "1e5e5" are left for the parser to
    // judge.
    if (p != end)
        return false;
    // The power of ten of the first significant digit.
    qsizetype first = 0; // zeros before it
    bool significant = false;
    for (const char* q = mantissa; q < fractionEnd; ++q) {
        if (*q == '.')
            continue;
        if (*q != '0') {
            significant = true;
            break;
        }
        ++first;
    }
    if (!significant)
        return false; // zero, whatever the exponent
    // Example "0.00123e310": there is one integer digit and three zeros before the 1 (the leading
    // 0 counts), so power = 1 - 1 - 3 + 310 = 307, which is 1.23e307 and fits.
    const qint64 power = qint64(intDigits) - 1 - qint64(first) + exponent;
    if (power < 308)
        return false;
    // Only a first digit at 10^308 can go either way: 1.5e308 fits but 2e308 does not, so
    // from_chars decides that case alone.
    if (power > 308)
        return true;
    double value = 0;
    const auto r = std::from_chars(start, end, value);
    return r.ec == std::errc::result_out_of_range;
}

// The text with every number beyond the range of a double written as null; nullopt when it holds none.
std::optional<QByteArray> overflowsAsNull(const QByteArray& bytes) {
    // Stays empty until the first overflow, so text without one is never copied.
    std::optional<QByteArray> out;
    const char* const begin = bytes.constData();
    const char* const end = begin + bytes.size();
    qsizetype copied = 0; // bytes of the input already in `out`
    bool inString = false;
    bool escaped = false;
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        // A string is skipped whole, with backslash escapes tracked so that \" does not end it,
        // and digits inside it are never touched.
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
            continue;
        }
        if (c != '-' && !isDigit(c))
            continue;
        const char* q = p;
        // The run takes every character a number can hold, and overflowingNumber then decides
        // whether it is exactly one number.
        while (q < end && (isDigit(*q) || *q == '-' || *q == '+' || *q == '.' || *q == 'e' || *q == 'E'))
            ++q;
        if (overflowingNumber(p, q)) {
            if (!out)
                out.emplace().reserve(bytes.size());
            out->append(begin + copied, (p - begin) - copied);
            out->append("null");
            // Example: "[1e400,2]" becomes "[null,2]", and copying resumes after the run.
            copied = q - begin;
        }
        // Resumes after the run, because the loop's ++p lands on q.
        p = q - 1;
    }
    if (out)
        out->append(begin + copied, bytes.size() - copied);
    return out;
}

} // namespace

std::optional<Json> parseJson(const QByteArray& bytes) {
    if (holdsNul(bytes))
        return std::nullopt;
    try {
        Json result;
        // With allow_exceptions false, a syntax error sets is_errored instead of throwing, so both
        // it and the return value are checked.
        nlohmann::detail::json_sax_dom_parser<Json> dom(result, false);
        DepthGuard<nlohmann::detail::json_sax_dom_parser<Json>> guard(dom);
        // sax_parse returns false when the guard refuses a container, so text that is too deep
        // gives nullopt rather than a partial value.
        if (!Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &guard) || dom.is_errored())
            return std::nullopt;
        return result;
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

bool streamJson(const QByteArray& bytes, JsonEvents& events, NumberOverflow overflow) {
    if (holdsNul(bytes))
        return false;
    std::optional<QByteArray> patched;
    // Without AsNull, an out-of-range number fails the whole parse and the call returns false.
    if (overflow == NumberOverflow::AsNull)
        patched = overflowsAsNull(bytes);
    const QByteArray& text = patched ? *patched : bytes;
    try {
        EventsAdapter adapter(events);
        DepthGuard<EventsAdapter> guard(adapter);
        // A false return can come after the handler has already received part of the events.
        return Json::sax_parse(text.constBegin(), text.constEnd(), &guard);
    } catch (const Json::exception&) {
        return false;
    }
}

std::optional<Json> parseJsonObject(const QByteArray& bytes) {
    auto v = parseJson(bytes);
    if (!v || !v->is_object())
        return std::nullopt;
    return v;
}

// Walks the value with an explicit stack instead of recursion. A scalar is 0, [] is 1 and [[1],{}]
// is 2.
int jsonDepth(const Json& value) {
    int deepest = 0;
    std::vector<std::pair<const Json*, int>> pending{{&value, 0}};
    while (!pending.empty()) {
        const auto [v, above] = pending.back();
        pending.pop_back();
        // Only the root can be a scalar here, since a child is pushed only when it is structured.
        if (!v->is_structured())
            continue;
        const int depth = above + 1;
        deepest = std::max(deepest, depth);
        for (const Json& child : *v)
            if (child.is_structured())
                pending.emplace_back(&child, depth);
    }
    return deepest;
}

QByteArray dumpCompact(const Json& value) {
    // An empty result marks a refusal: a real dump is never empty, since the shortest JSON text is
    // one digit.
    if (jsonDepth(value) > kMaxJsonDepth)
        return QByteArray();
    // Indent -1 writes one line, ensure_ascii false keeps non-ASCII as UTF-8, and replace writes
    // U+FFFD for invalid UTF-8 instead of throwing.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

void appendJsonString(std::string& out, const std::string& s) {
    // Printable ASCII without quote or backslash is written as is; anything else goes through the
    // serializer, which escapes it and replaces bad UTF-8.
    const bool plain = std::all_of(s.begin(), s.end(),
                                   [](char c) { return c >= 0x20 && c < 0x7F && c != '"' && c != '\\'; });
    // A string holding a quote, a backslash, a control character or any non-ASCII byte goes to the
    // serializer, while "abc" is simply wrapped in quotes.
    if (!plain) {
        out += Json(s).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += s;
    out += '"';
}

QString toQString(const std::string& s) {
    // QString::fromUtf8 drops a leading U+FEFF as a byte-order mark; in a JSON string it is a character.
    if (s.compare(0, 3, "\xEF\xBB\xBF") != 0)
        return text::repairSurrogates(QString::fromUtf8(s.data(), qsizetype(s.size())));
    // Stateless decodes this call on its own, and ConvertInitialBom keeps the leading U+FEFF as a
    // character.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString out = decoder(QByteArrayView(s.data(), qsizetype(s.size())));
    // Both paths end in repairSurrogates, the repair that the ecma helpers need their subjects to
    // have.
    return text::repairSurrogates(out);
}

std::string toStd(const QString& s) {
    const QByteArray b = s.toUtf8();
    return std::string(b.constData(), size_t(b.size()));
}

QString jsonValueText(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return toQString(value.get<std::string>());
    case Json::value_t::number_integer:
        return QString::number(value.get<qint64>());
    // Kept apart from the signed case so that values above the qint64 maximum print in full.
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float: {
        // nlohmann writes the shortest round-trip form; "1.0" stays a real.
        return toQString(value.dump());
    }
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
        // Null gives the same empty text as an empty string.
        return QString();
    default:
        // Objects and arrays become compact JSON text, and one nested too deeply gives an empty
        // string through dumpCompact.
        return QString::fromUtf8(dumpCompact(value));
    }
}

std::optional<QString> jsonString(const Json& obj, const char* key) {
    if (!obj.is_object())
        return std::nullopt;
    auto it = obj.find(key);
    // Only a real string counts here: unlike jsonValueText, a number gives nullopt.
    if (it == obj.end() || !it->is_string())
        return std::nullopt;
    return toQString(it->get<std::string>());
}

std::optional<qint64> jsonInt(const Json& obj, const char* key, bool acceptIntegralReal) {
    if (!obj.is_object())
        return std::nullopt;
    auto it = obj.find(key);
    if (it == obj.end())
        return std::nullopt;
    if (it->is_number_integer()) {
        // is_number_integer is also true for unsigned values, so one above the qint64 maximum is
        // refused rather than wrapped.
        if (it->is_number_unsigned() && it->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return it->get<qint64>();
    }
    if (acceptIntegralReal && it->is_number_float()) {
        const double d = it->get<double>();
        // A real counts only when it is finite, whole and below 9.2e18 in size, which keeps the
        // cast inside qint64. For example, 3.0 gives 3, while 3.5 and 1e19 give nullopt.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.2e18)
            return qint64(d);
    }
    return std::nullopt;
}

} // namespace lumavo
