#include "services/backup_service.h"

#include "core/async.h"
#include "core/backup_merge.h"
#include "core/backup_text.h"
#include "core/insight_kind.h"
#include "core/record_version.h"
#include "core/run_aside.h"
#include "core/text_util.h"
#include "core/trimmed_view.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "services/action_plan_service.h"
#include "services/insight_service.h"
#include "services/reflection_service.h"

#include <QCoreApplication>
#include <QThreadPool>
#include <algorithm>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>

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

// What an import does with one entry.
struct Decision {
    enum Kind { Write, Unreadable, Kept } kind = Write;
    PrefValue value;
};

// The entry against what this device stores under its key (`stored`): the backup's value, merged with
// this device's where the key is a list; left out when the backup's value should be JSON, is not, and the
// device holds a value there; and from a cut text, a plain value the device holds otherwise stays.
Decision decide(const QString& key, const PrefValue& value, const std::optional<PrefValue>& stored,
                bool cut) {
    const Shape shape = shapeOf(key);
    if (shape == Shape::Text) {
        // A text that lost its middle can splice two values into one block.
        if (cut && stored && *stored != value)
            return {Decision::Kept, {}};
        return {Decision::Write, value};
    }
    const auto backup = decodedAs(shape, value);
    if (!backup)
        return stored ? Decision{Decision::Unreadable, {}} : Decision{Decision::Write, value};
    const auto device = decodedText(stored);
    if (!device)
        return {Decision::Write, value};
    const auto merged = key == kPrayersKey     ? BackupMerge::prayers(*backup, *device)
                        : key == kNoteIndexKey ? BackupMerge::noteIndex(*backup, *device)
                                               : BackupMerge::versions(*backup, *device);
    if (!merged)
        return {Decision::Write, value};
    return {Decision::Write, PrefValue(*merged)};
}

// The personal entries' values as stored now, none for the others.
QList<std::optional<PrefValue>> storedValues(const BackupData& data) {
    PreferencesStore& prefs = Platform::prefs();
    QList<std::optional<PrefValue>> out;
    out.reserve(data.size());
    for (const auto& [key, value] : data)
        out.append(BackupService::isPersonalKey(key) ? prefs.get(key) : std::nullopt);
    return out;
}

QList<std::optional<Decision>> decideAll(const BackupData& data,
                                         const QList<std::optional<PrefValue>>& stored, bool cut) {
    QList<std::optional<Decision>> out;
    out.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        const auto& [key, value] = data[i];
        if (BackupService::isPersonalKey(key))
            out.append(decide(key, value, stored[i], cut));
        else
            out.append(std::nullopt);
    }
    return out;
}

// Writes the decided entries in one commit and counts them.
BackupImport commit(const BackupData& data, const QList<std::optional<Decision>>& plan) {
    BackupImport out;
    BackupData writes;
    writes.reserve(data.size());
    for (qsizetype i = 0; i < data.size(); ++i) {
        if (!plan[i])
            continue;
        switch (plan[i]->kind) {
        case Decision::Write:
            writes.append({data[i].first, plan[i]->value});
            break;
        case Decision::Unreadable:
            ++out.unreadable;
            break;
        case Decision::Kept:
            ++out.kept;
            break;
        }
    }
    Platform::prefs().setMany(writes);
    out.written = int(writes.size());
    return out;
}

struct BackupState {
    // Gone with the platform context: an import whose worker answers after that touches nothing.
    LifeToken life;
};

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
        return {std::move(salvaged)};
    }
    BackupBlocks read = BackupText::readCounted(text);
    BackupParse out{fromBlocks(std::move(read.blocks)), read.cutOff(), read.declared.value_or(0),
                    read.markers};
    if (out.data.isEmpty())
        throw BackupFormatError(u"没找到备份内容，请确认复制完整"_s);
    return out;
}

QCoro::Task<int> BackupService::importPersonalData(QString text) {
    co_return (co_await importPersonal(std::move(text))).written;
}

QCoro::Task<BackupImport> BackupService::importPersonal(QString text) {
    const LifeToken::Watch life = Platform::state<BackupState>().life.watch();
    // Reading a large paste and merging its lists take long: both run on a worker, and the UI thread only
    // gathers what is stored, checks it again when the merge comes back and writes in one commit.
    struct Read {
        std::optional<BackupParse> parsed;
        QString error;
    };
    // Each task is made outside its co_await: g++ 12 destroys a closure temporary of an awaited call
    // twice.
    RunAside<Read> reading(QThreadPool::globalInstance(), QCoreApplication::instance(), [text] {
        Read out;
        try {
            out.parsed = parse(text);
        } catch (const BackupFormatError& e) {
            out.error = e.message();
        }
        return out;
    });
    auto read = co_await reading;
    if (!life.alive())
        throw std::runtime_error("the preferences went away during an import");
    if (!read)
        throw std::runtime_error("the backup could not be read");
    if (!read->parsed)
        throw BackupFormatError(read->error);
    const BackupParse parsed = std::move(*read->parsed);
    const bool anyPersonal = std::any_of(parsed.data.begin(), parsed.data.end(),
                                         [](const auto& entry) { return isPersonalKey(entry.first); });
    if (!anyPersonal)
        throw BackupFormatError(u"备份内容为空或格式不正确"_s);

    const QList<std::optional<PrefValue>> stored = storedValues(parsed.data);
    RunAside<QList<std::optional<Decision>>> planning(
        QThreadPool::globalInstance(), QCoreApplication::instance(),
        [data = parsed.data, stored, cut = parsed.cutOff] { return decideAll(data, stored, cut); });
    auto planned = co_await planning;
    if (!life.alive())
        throw std::runtime_error("the preferences went away during an import");
    if (!planned)
        throw std::runtime_error("the backup could not be merged");
    QList<std::optional<Decision>> plan = std::move(*planned);
    // A key written meanwhile is decided again against what it holds now, with no wait before the write.
    const QList<std::optional<PrefValue>> now = storedValues(parsed.data);
    for (qsizetype i = 0; i < parsed.data.size(); ++i)
        if (plan[i] && now[i] != stored[i])
            plan[i] = decide(parsed.data[i].first, parsed.data[i].second, now[i], parsed.cutOff);
    BackupImport out = commit(parsed.data, plan);
    out.cutOff = parsed.cutOff;
    out.declared = parsed.declared;
    out.arrived = parsed.arrived;
    co_return out;
}

int BackupService::_writeBack(const BackupData& data) {
    return writeBack(data).written;
}

BackupImport BackupService::writeBack(const BackupData& data) {
    return commit(data, decideAll(data, storedValues(data), false));
}

} // namespace lumavo
