#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>
#include <optional>

namespace lumavo {

// The one JSON type for stored, sent and packaged data: keeps member order and integer/real apart.
using Json = nlohmann::ordered_json;

// Parses any JSON value; nullopt on malformed text (bad UTF-8 and raw control characters included).
std::optional<Json> parseJson(const QByteArray& bytes);
// Parses and requires an object.
std::optional<Json> parseJsonObject(const QByteArray& bytes);
// Compact, with non-ASCII written as is. Never throws (invalid UTF-8 in strings is replaced).
QByteArray dumpCompact(const Json& value);

QString toQString(const std::string& s);
std::string toStd(const QString& s);

// A value turned into text: string as is, integer as digits, real in its shortest round-trip form,
// bool as true/false, null as empty; arrays and objects as compact JSON.
QString jsonValueText(const Json& value);

// The member as a text when it is a string.
std::optional<QString> jsonString(const Json& obj, const char* key);
// The member as an integer when it is an integer number (a real with no fraction counts too when asked).
std::optional<qint64> jsonInt(const Json& obj, const char* key, bool acceptIntegralReal = false);

} // namespace lumavo
