#include "services/backup_service.h"

#include "core/backup_text.h"
#include "core/insight_kind.h"
#include "core/record_version.h"
#include "core/text_util.h"
#include "core/trimmed_view.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "services/action_plan_service.h"
#include "services/insight_service.h"
#include "services/reflection_service.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace lumavo {

namespace {

const QString kPrayersKey = u"my_prayers_v1"_s;
const QString kNoteIndexKey = u"devotional_note_index"_s;

BackupData fromBlocks(QList<BackupBlock> blocks) {
    BackupData out;
    out.reserve(blocks.size());
    for (BackupBlock& b : blocks)
        out.append({std::move(b.key), PrefValue(std::move(b.value))});
    return out;
}

std::optional<Json> decodedText(const std::optional<PrefValue>& value) {
    if (!value || !std::holds_alternative<QString>(*value))
        return std::nullopt;
    return parseJson(std::get<QString>(*value).toUtf8());
}

QString compact(const Json& value) {
    return QString::fromUtf8(dumpCompact(value));
}

// A prayer's handle: its "id" as text, when it has one.
std::optional<QString> prayerId(const Json& item) {
    if (!item.is_object())
        return std::nullopt;
    const auto it = item.find("id");
    if (it == item.end() || !(it->is_string() || it->is_number()))
        return std::nullopt;
    return jsonValueText(*it);
}

QString createdAt(const Json& item) {
    return jsonString(item, "createdAt").value_or(QString());
}

// The backup's prayers in their order, with this device's other prayers put in by time (the list runs
// newest first: before the first prayer older than it; elements without a time are passed over); a device
// prayer with the id of a backup prayer, or equal to one, is the backup's.
std::optional<QString> mergedPrayers(const Json& backup, const Json& device) {
    if (!backup.is_array() || !device.is_array())
        return std::nullopt;
    Json merged = backup;
    QSet<QString> ids;
    for (const Json& item : backup)
        if (const auto id = prayerId(item))
            ids.insert(*id);
    for (const Json& item : device) {
        if (const auto id = prayerId(item);
            id ? ids.contains(*id) : std::find(backup.begin(), backup.end(), item) != backup.end())
            continue;
        const QString at = createdAt(item);
        auto pos = merged.end();
        if (!at.isEmpty())
            pos = std::find_if(merged.begin(), merged.end(), [&](const Json& m) {
                const QString t = createdAt(m);
                return !t.isEmpty() && t < at;
            });
        merged.insert(pos, item);
    }
    return compact(merged);
}

// The backup's note times, then the notes that only this device has.
std::optional<QString> mergedNoteIndex(const Json& backup, const Json& device) {
    if (!backup.is_object() || !device.is_object())
        return std::nullopt;
    Json merged = backup;
    for (auto it = device.begin(); it != device.end(); ++it)
        if (!merged.contains(it.key()))
            merged[it.key()] = it.value();
    return compact(merged);
}

// A version's handle: its "id" as text, when it has one.
std::optional<QString> versionId(const Json& version) {
    return prayerId(version);
}

// This device's versions with the backup's added, oldest first by "createdAt" (plain string order, as the
// tiles sort them); a backup version with the id of one here, or equal to one without an id, is not added.
// Elements that are no version stay behind the versions. None when this device holds no version.
std::optional<QString> mergedVersions(const Json& backup, const Json& device) {
    if (!backup.is_array() || !device.is_array())
        return std::nullopt;
    std::vector<Json> versions, others;
    QSet<QString> ids;
    for (const Json& item : device) {
        if (!item.is_object()) {
            others.push_back(item);
            continue;
        }
        if (const auto id = versionId(item))
            ids.insert(*id);
        versions.push_back(item);
    }
    if (versions.empty())
        return std::nullopt;
    const std::size_t own = versions.size();
    for (const Json& item : backup) {
        if (!item.is_object())
            continue;
        if (const auto id = versionId(item)) {
            if (ids.contains(*id))
                continue;
            ids.insert(*id);
        } else if (std::find(versions.begin(), versions.begin() + std::ptrdiff_t(own), item) !=
                   versions.begin() + std::ptrdiff_t(own)) {
            continue;
        }
        versions.push_back(item);
    }
    std::stable_sort(versions.begin(), versions.end(), [](const Json& a, const Json& b) {
        return RecordVersion::fromJson(a).createdAt < RecordVersion::fromJson(b).createdAt;
    });
    Json merged = Json::array();
    for (Json& v : versions)
        merged.push_back(std::move(v));
    for (Json& o : others)
        merged.push_back(std::move(o));
    return compact(merged);
}

// What a key's value is, where it is JSON: the prayer list and the version lists are arrays, the note
// index an object. Notes and plan cells are plain text.
enum class Shape { Text, Array, Object };

Shape shapeOf(const QString& key) {
    if (key == kNoteIndexKey)
        return Shape::Object;
    if (key == kPrayersKey || ReflectionService::isReflectionKey(key) || InsightService::isInsightKey(key) ||
        (ActionPlanService::isActionPlanKey(key) && !key.startsWith(u"actionplan_cell_"_s)))
        return Shape::Array;
    return Shape::Text;
}

// The backup's value decoded, when it is JSON of the key's shape.
std::optional<Json> decodedAs(Shape shape, const PrefValue& value) {
    auto decoded = decodedText(value);
    if (!decoded || (shape == Shape::Array ? !decoded->is_array() : !decoded->is_object()))
        return std::nullopt;
    return decoded;
}

// The value to write for a key: the backup's, merged with this device's where the key is a list; none
// when the backup's value should be JSON, is not, and this device holds a value there.
std::optional<PrefValue> valueToWrite(const QString& key, const PrefValue& value) {
    const Shape shape = shapeOf(key);
    if (shape == Shape::Text)
        return value;
    const std::optional<PrefValue> stored = Platform::prefs().get(key);
    const auto backup = decodedAs(shape, value);
    if (!backup)
        return stored ? std::nullopt : std::optional<PrefValue>(value);
    const auto device = decodedText(stored);
    if (!device)
        return value;
    const auto merged = key == kPrayersKey     ? mergedPrayers(*backup, *device)
                        : key == kNoteIndexKey ? mergedNoteIndex(*backup, *device)
                                               : mergedVersions(*backup, *device);
    if (!merged)
        return value;
    return PrefValue(*merged);
}

// The size of the text in UTF-8, counted without making it; stops once past `limit`.
qsizetype utf8Size(QStringView text, qsizetype limit) {
    if (text.size() > limit)
        return text.size();
    qsizetype n = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        n += u < 0x80 ? 1 : u < 0x800 ? 2 : QChar::isSurrogate(u) ? 2 : 3;
        if (n > limit)
            break;
    }
    return n;
}

} // namespace

bool BackupService::isPersonalKey(const QString& key) {
    return key.startsWith(u"devotional_note"_s) || key == kPrayersKey ||
           ReflectionService::isReflectionKey(key) || ActionPlanService::isActionPlanKey(key) ||
           InsightService::isInsightKey(key);
}

QCoro::Task<BackupData> BackupService::collectPersonalData() {
    BackupData out;
    PreferencesStore& prefs = Platform::prefs();
    for (const QString& key : prefs.keys()) {
        if (!isPersonalKey(key))
            continue;
        if (auto value = prefs.get(key))
            out.append({key, std::move(*value)});
    }
    co_return out;
}

QString BackupService::valueText(const PrefValue& value) {
    return std::visit(
        [](const auto& v) -> QString {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, QString>) {
                return v;
            } else if constexpr (std::is_same_v<T, qint64>) {
                return QString::number(v);
            } else if constexpr (std::is_same_v<T, double>) {
                return jsonValueText(Json(v)); // shortest round-trip form
            } else if constexpr (std::is_same_v<T, bool>) {
                return v ? u"true"_s : u"false"_s;
            } else {
                Json list = Json::array();
                for (const QString& s : v)
                    list.push_back(toStd(s));
                return compact(list);
            }
        },
        value);
}

QCoro::Task<BackupExport> BackupService::exportPersonal() {
    BackupData data = co_await collectPersonalData();
    // The store lists its keys in UTF-16 order already; sorted again so the text never depends on it.
    std::stable_sort(data.begin(), data.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    BackupExport out;
    QList<BackupBlock> blocks;
    blocks.reserve(data.size());
    for (const auto& [key, value] : data) {
        if (!BackupText::canStandOnMarker(key)) {
            ++out.leftOut;
            continue;
        }
        blocks.append({key, valueText(value)});
    }
    out.keys = int(blocks.size());
    out.text = BackupText::write(RecordVersion::stamp(Platform::clock().now()), blocks);
    co_return out;
}

QCoro::Task<QString> BackupService::exportPersonalText() {
    co_return (co_await exportPersonal()).text;
}

bool BackupService::looksLikeBackup(const QString& text) {
    return BackupText::looksLikeBackup(text);
}

std::optional<Json> BackupService::_tryDecodeJson(const QString& text) {
    return BackupText::decodeObject(text);
}

BackupData BackupService::_salvageTruncated(const QString& text) {
    return fromBlocks(BackupText::salvage(text, &BackupService::isPersonalKey));
}

PrefValue BackupService::valueOf(const Json& value) {
    switch (value.type()) {
    case Json::value_t::string:
        return toQString(value.get<std::string>());
    case Json::value_t::number_integer:
        return qint64(value.get<qint64>());
    case Json::value_t::number_unsigned: {
        const quint64 u = value.get<quint64>();
        if (u <= quint64(std::numeric_limits<qint64>::max()))
            return qint64(u);
        return double(u);
    }
    case Json::value_t::number_float:
        return value.get<double>();
    case Json::value_t::boolean:
        return value.get<bool>();
    default:
        return compact(value);
    }
}

BackupData BackupService::parseBackupText(const QString& text) {
    return parse(text).data;
}

BackupParse BackupService::parse(const QString& text) {
    if (utf8Size(text, kMaxTextBytes) > kMaxTextBytes)
        throw BackupFormatError(u"备份文本超过 "_s + QString::number(kMaxTextBytes / (1024 * 1024)) +
                                u" MB，不像是本应用导出的备份，没有导入"_s);
    const QStringView trimmed = text::trimmedView(text);
    if (trimmed.isEmpty())
        throw BackupFormatError(u"备份内容是空的"_s);
    if (trimmed.startsWith(u'{')) {
        const QString json = trimmed.toString();
        if (const auto decoded = _tryDecodeJson(json)) {
            const auto data = decoded->find("data");
            if (data == decoded->end() || !data->is_object())
                throw BackupFormatError(u"备份内容为空或格式不正确"_s);
            BackupParse out;
            for (auto it = data->begin(); it != data->end(); ++it)
                out.data.append({toQString(it.key()), valueOf(it.value())});
            return out;
        }
        BackupData salvaged = _salvageTruncated(json);
        if (salvaged.isEmpty())
            throw BackupFormatError(u"备份格式不正确"_s);
        return {std::move(salvaged), false};
    }
    BackupBlocks read = BackupText::readCounted(text);
    BackupParse out{fromBlocks(std::move(read.blocks)), read.cutOff()};
    if (out.data.isEmpty())
        throw BackupFormatError(u"没找到备份内容，请确认复制完整"_s);
    return out;
}

QCoro::Task<int> BackupService::importPersonalData(QString text) {
    co_return (co_await importPersonal(std::move(text))).written;
}

QCoro::Task<BackupImport> BackupService::importPersonal(QString text) {
    const BackupParse parsed = parse(text);
    const bool anyPersonal = std::any_of(parsed.data.begin(), parsed.data.end(),
                                         [](const auto& entry) { return isPersonalKey(entry.first); });
    if (!anyPersonal)
        throw BackupFormatError(u"备份内容为空或格式不正确"_s);
    BackupImport out = writeBack(parsed.data);
    out.cutOff = parsed.cutOff;
    co_return out;
}

int BackupService::_writeBack(const BackupData& data) {
    return writeBack(data).written;
}

BackupImport BackupService::writeBack(const BackupData& data) {
    BackupImport out;
    BackupData writes;
    writes.reserve(data.size());
    for (const auto& [key, value] : data) {
        if (!isPersonalKey(key))
            continue;
        if (auto toWrite = valueToWrite(key, value))
            writes.append({key, std::move(*toWrite)});
        else
            ++out.unreadable;
    }
    Platform::prefs().setMany(writes);
    out.written = int(writes.size());
    return out;
}

} // namespace lumavo
