/*
 * Reads the packaged recordings manifest into RecordingEntry values and derives the file names
 * their audio is stored under. parse() requires a JSON object, then readEntry() reads each element
 * of "lessons" through the typed helpers. These helpers throw ManifestError on a wrong type or
 * range; parse() catches it, so one bad value fails the whole manifest and its message becomes the
 * error text. The RecordingEntry methods pick the lamp or full share of a parsed entry, and the
 * last three functions map a key to a file stem and a part index to a part name.
 */
#include "core/recording_manifest.h"

#include "core/json.h"

#include <cmath>
#include <cstdint>
#include <stdexcept>

namespace lumavo {

namespace {

// A type of its own, so parse() catches only the helpers' type and range errors and lets any other
// exception through.
struct ManifestError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const Json* member(const Json& obj, const char* key) {
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

// An absent member reads as empty text; a present member that is not a string, null included, is
// an error.
QString stringOf(const Json& obj, const char* key) {
    const Json* v = member(obj, key);
    if (!v)
        return {};
    if (!v->is_string())
        throw ManifestError(std::string("\"") + key + "\" is not a string");
    return toQString(v->get<std::string>());
}

// Whole numbers: a real counts by its whole part; values past the range of qint64 are refused.
qint64 numberOf(const Json& obj, const char* key) {
    const Json* v = member(obj, key);
    if (!v)
        return 0;
    // Unsigned JSON integers above INT64_MAX are refused rather than wrapped to a negative value.
    if (v->is_number_unsigned()) {
        if (v->get<quint64>() > quint64(INT64_MAX))
            throw ManifestError(std::string("\"") + key + "\" is out of range");
        return qint64(v->get<quint64>());
    }
    if (v->is_number_integer())
        return v->get<qint64>();
    if (v->is_number_float()) {
        // Reals are cut toward zero: 12.9 gives 12 and −12.9 gives −12. The bound 9.2e18 lies just
        // under 2^63 (about 9.223e18), so any value that passes fits qint64.
        const double d = std::trunc(v->get<double>());
        if (!std::isfinite(d) || d >= 9.2e18 || d <= -9.2e18)
            throw ManifestError(std::string("\"") + key + "\" is out of range");
        return qint64(d);
    }
    throw ManifestError(std::string("\"") + key + "\" is not a number");
}

bool boolOf(const Json& obj, const char* key) {
    const Json* v = member(obj, key);
    if (!v)
        return false;
    if (!v->is_boolean())
        throw ManifestError(std::string("\"") + key + "\" is not a boolean");
    return v->get<bool>();
}

const Json* listOf(const Json& obj, const char* key) {
    const Json* v = member(obj, key);
    if (v && !v->is_array())
        throw ManifestError(std::string("\"") + key + "\" is not a list");
    return v;
}

RecordingEntry readEntry(const Json& e) {
    if (!e.is_object())
        throw ManifestError("an entry is not an object");
    RecordingEntry entry;
    entry.key = stringOf(e, "key");
    // These members are not kept, but they are still type-checked, so a non-string value there
    // fails the manifest.
    for (const char* unused : {"title", "stage", "section", "folder", "base"})
        stringOf(e, unused);
    entry.bytes = numberOf(e, "bytes");
    if (const Json* segments = listOf(e, "segments")) {
        for (const Json& s : *segments) {
            if (!s.is_object())
                throw ManifestError("a segment is not an object");
            AudioSegment seg;
            seg.url = stringOf(s, "url");
            seg.bytes = numberOf(s, "bytes");
            stringOf(s, "name");
            seg.lamp = boolOf(s, "lamp");
            entry.segments << seg;
        }
    }
    entry.hasSource = boolOf(e, "has_original");
    if (const Json* kinds = listOf(e, "original_kinds"))
        for (const Json& k : *kinds)
            entry.sourceKinds << jsonValueText(k);
    entry.lampBytes = numberOf(e, "lamp_bytes");
    entry.lampSegments = numberOf(e, "lamp_segments");
    return entry;
}

bool isWordOrKept(char16_t c) {
    // Keeps ASCII letters, digits, "_", "." and "-" and the block U+4E00–U+9FFF; any other unit,
    // ideographs outside that block included, is replaced by the caller.
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' ||
           c == u'.' || c == u'-' || (c >= 0x4e00 && c <= 0x9fff);
}

} // namespace

QString audioModeLogName(AudioDownloadMode mode) {
    return mode == AudioDownloadMode::lamp ? QStringLiteral("AudioDownloadMode.lamp")
                                           : QStringLiteral("AudioDownloadMode.full");
}

qint64 RecordingEntry::bytesFor(AudioDownloadMode mode) const {
    return mode == AudioDownloadMode::lamp ? lampBytes : bytes;
}

QList<AudioSegment> RecordingEntry::segsFor(AudioDownloadMode mode) const {
    if (mode == AudioDownloadMode::full)
        return segments;
    // Lamp mode keeps only the lamp-flagged parts, in their manifest order.
    QList<AudioSegment> out;
    for (const AudioSegment& s : segments)
        if (s.lamp)
            out << s;
    return out;
}

std::optional<QList<RecordingEntry>> RecordingManifest::parse(const QByteArray& text, QString* error) {
    const std::optional<Json> doc = parseJsonObject(text);
    if (!doc) {
        if (error)
            *error = QStringLiteral("not a JSON object");
        return std::nullopt;
    }
    try {
        QList<RecordingEntry> entries;
        // A manifest without "lessons" gives an empty list of entries, not a failure.
        if (const Json* lessons = listOf(*doc, "lessons"))
            for (const Json& e : *lessons)
                entries << readEntry(e);
        return entries;
    } catch (const ManifestError& e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        return std::nullopt;
    }
}

QString RecordingManifest::safe(const QString& key) {
    // Unit by unit, as the pattern matches without its unicode flag: each half of a pair becomes "_".
    QString out = key;
    for (QChar& c : out)
        if (!isWordOrKept(c.unicode()))
            c = u'_';
    return out;
}

std::optional<QString> RecordingManifest::fileStem(const QString& key, AudioDownloadMode mode) {
    const QString stem = safe(key);
    // Separators are gone; these three would still name the folder itself or the one above it.
    if (stem.isEmpty() || stem == u"." || stem == u"..")
        return std::nullopt;
    // The suffix comes after the check, so a key such as "/" still gets the stem "_", or "__lamp"
    // in lamp mode.
    return mode == AudioDownloadMode::lamp ? stem + QStringLiteral("_lamp") : stem;
}

QString RecordingManifest::partFileName(int index) {
    // Zero-padded to width 3, so index 7 gives "007.mp3"; the width is a minimum, so from 1000 the
    // name has four digits.
    return QStringLiteral("%1.mp3").arg(index, 3, 10, QChar(u'0'));
}

} // namespace lumavo
