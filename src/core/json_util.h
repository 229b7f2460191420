#pragma once

#include <QByteArray>
#include <QString>
#include <nlohmann/json_fwd.hpp>
#include <optional>

namespace lumavo {

// The one JSON type for stored, sent and packaged data: keeps member order and integer/real apart.
using Json = nlohmann::ordered_json;

// How deep arrays and objects may nest, the outermost counting 1. Copying and writing a value recurse once
// per level, so a hostile text nested thousands deep (a reply, an import) would overflow the stack.
constexpr int kMaxJsonDepth = 256;

// Parses any JSON value; nullopt on malformed text (bad UTF-8 and raw control characters included), on text
// holding a NUL byte (the parser would stop there and take what came before) and on nesting past
// kMaxJsonDepth, refused before the deep part is built.
std::optional<Json> parseJson(const QByteArray& bytes);
// Parses and requires an object.
std::optional<Json> parseJsonObject(const QByteArray& bytes);
// Compact, with non-ASCII written as is. Never throws (invalid UTF-8 in strings is replaced); a value
// nested past kMaxJsonDepth is refused: empty bytes.
QByteArray dumpCompact(const Json& value);
// How deep the value nests (a scalar 0, [] 1), found without recursion.
int jsonDepth(const Json& value);
// A string as a JSON text, quotes included, escaped exactly as dumpCompact writes it.
void appendJsonString(std::string& out, const std::string& s);

// The events of a JSON text, for readers that keep only part of it. A handler returns false to stop.
class JsonEvents {
public:
    virtual ~JsonEvents() = default;
    virtual bool null() = 0;
    virtual bool boolean(bool value) = 0;
    virtual bool integer(qint64 value) = 0;
    virtual bool unsignedInteger(quint64 value) = 0;
    virtual bool real(double value) = 0;
    virtual bool string(std::string& value) = 0;
    virtual bool startObject() = 0;
    virtual bool key(std::string& name) = 0;
    virtual bool endObject() = 0;
    virtual bool startArray() = 0;
    virtual bool endArray() = 0;
};
// What a number beyond the range of a double (1e400) does: fail the text, or read as null.
enum class NumberOverflow { Fail, AsNull };
// Streams the text to `events`; false when parseJson would refuse it or a handler stopped.
bool streamJson(const QByteArray& bytes, JsonEvents& events, NumberOverflow overflow = NumberOverflow::Fail);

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
