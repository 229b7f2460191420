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

// The value to write for a key: the backup's, merged with this device's list where the key is one.
PrefValue valueToWrite(const QString& key, const PrefValue& value) {
    if (key != kPrayersKey && key != kNoteIndexKey)
        return value;
    const auto backup = decodedText(value);
    const auto device = decodedText(Platform::prefs().get(key));
    if (!backup || !device)
        return value;
    const auto merged =
        key == kPrayersKey ? mergedPrayers(*backup, *device) : mergedNoteIndex(*backup, *device);
    if (!merged)
        return value;
    return *merged;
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
    const QStringView trimmed = text::trimmedView(text);
    if (trimmed.isEmpty())
        throw BackupFormatError(u"备份内容是空的"_s);
    if (trimmed.startsWith(u'{')) {
        const QString json = trimmed.toString();
        if (const auto decoded = _tryDecodeJson(json)) {
            const auto data = decoded->find("data");
            if (data == decoded->end() || !data->is_object())
                throw BackupFormatError(u"备份内容为空或格式不正确"_s);
            BackupData out;
            for (auto it = data->begin(); it != data->end(); ++it)
                out.append({toQString(it.key()), valueOf(it.value())});
            return out;
        }
        BackupData salvaged = _salvageTruncated(json);
        if (salvaged.isEmpty())
            throw BackupFormatError(u"备份格式不正确"_s);
        return salvaged;
    }
    BackupData out = fromBlocks(BackupText::readBlocks(text));
    if (out.isEmpty())
        throw BackupFormatError(u"没找到备份内容，请确认复制完整"_s);
    return out;
}

QCoro::Task<int> BackupService::importPersonalData(QString text) {
    const BackupData data = parseBackupText(text);
    const bool anyPersonal =
        std::any_of(data.begin(), data.end(), [](const auto& entry) { return isPersonalKey(entry.first); });
    if (!anyPersonal)
        throw BackupFormatError(u"备份内容为空或格式不正确"_s);
    co_return _writeBack(data);
}

int BackupService::_writeBack(const BackupData& data) {
    BackupData writes;
    writes.reserve(data.size());
    for (const auto& [key, value] : data) {
        if (!isPersonalKey(key))
            continue;
        writes.append({key, valueToWrite(key, value)});
    }
    Platform::prefs().setMany(writes);
    return int(writes.size());
}

} // namespace lumavo
