#include "core/json_util.h"

#include "core/text_util.h"

#include <cmath>
#include <limits>

namespace lumavo {

std::optional<Json> parseJson(const QByteArray& bytes) {
    try {
        return Json::parse(bytes.constBegin(), bytes.constEnd());
    } catch (const Json::exception&) {
        return std::nullopt;
    }
}

std::optional<Json> parseJsonObject(const QByteArray& bytes) {
    auto v = parseJson(bytes);
    if (!v || !v->is_object())
        return std::nullopt;
    return v;
}

QByteArray dumpCompact(const Json& value) {
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString toQString(const std::string& s) {
    return text::repairSurrogates(QString::fromUtf8(s.data(), qsizetype(s.size())));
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
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float: {
        // nlohmann writes the shortest round-trip form; "1.0" stays a real.
        return toQString(value.dump());
    }
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::null:
        return QString();
    default:
        return QString::fromUtf8(dumpCompact(value));
    }
}

std::optional<QString> jsonString(const Json& obj, const char* key) {
    if (!obj.is_object())
        return std::nullopt;
    auto it = obj.find(key);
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
        if (it->is_number_unsigned() && it->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::nullopt;
        return it->get<qint64>();
    }
    if (acceptIntegralReal && it->is_number_float()) {
        const double d = it->get<double>();
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.2e18)
            return qint64(d);
    }
    return std::nullopt;
}

} // namespace lumavo
