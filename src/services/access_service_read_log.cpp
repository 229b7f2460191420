#include "services/access_service.h"

#include "core/course_index.h"
#include "core/discard_aside.h"
#include "core/json.h"
#include "core/read_history.h"
#include "core/read_key.h"
#include "core/run_aside.h"
#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/api_request.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <algorithm>
#include <functional>
#include <limits>
#include <utility>

// The read log half of AccessService: the read map, its exchange with the service, the section counts and
// the forced-update gate.

namespace lumavo {

namespace {

// Ordinary sections per stage, for stages the course index does not list.
constexpr std::pair<const char*, int> kBuiltInCounts[] = {
    {"stage_01", 13}, {"stage_02", 6},  {"stage_03", 8},  {"stage_04", 8}, {"stage_05", 7},  {"stage_06", 8},
    {"stage_07", 7},  {"stage_08", 16}, {"stage_09", 11}, {"stage_10", 8}, {"stage_11", 13}, {"stage_12", 9},
    {"stage_13", 16}, {"stage_14", 5},  {"stage_15", 9},  {"stage_16", 6}, {"stage_17", 6},  {"stage_18", 11},
    {"stage_19", 7},  {"stage_20", 10}, {"stage_21", 15}, {"stage_22", 6}, {"stage_23", 5},  {"stage_24", 13},
};
constexpr int kDefaultSectionCount = 6;
// Stages never offered as the next read.
constexpr qint64 kSkippedStages[] = {9, 20, 22, 24};

AccessService::ReadLogState& readLog() {
    return Platform::state<AccessService::ReadLogState>();
}

// Writers that keep coming in between get the last merge on the UI thread, so a pull always ends.
constexpr int kRemergeRounds = 3;

} // namespace

QString AccessService::_normStage(const QString& text) {
    return ReadKey::normStage(text);
}

QString AccessService::_readKey(const QString& stage, const QString& section) {
    return ReadKey::make(stage, section);
}

qint64 AccessService::_stageNum(const QString& text) {
    return ReadKey::stageNum(text);
}

qint64 AccessService::_sectionNum(const QString& text) {
    return ReadKey::sectionNum(text);
}

ReadMap AccessService::_decodeReadMap(const QString& text) {
    return ReadMap::decode(text);
}

ReadMap AccessService::_normalizeReadMapKeys(const ReadMap& map) {
    return map.normalized();
}

namespace {

// Below this size a stored map is decoded where it is asked for: a worker's round trip costs more.
constexpr qsizetype kDecodeHereChars = 64 * 1024;
// Below this many entries a map is freed where it is dropped.
constexpr qsizetype kFreeHereEntries = 2000;

using DecodedMap = AccessService::ReadLogState::DecodedMap;

// The same stored text: one that is shared with the cache is found without comparing it.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (!a || !b)
        return !a && !b;
    return (a->constData() == b->constData() && a->size() == b->size()) || *a == *b;
}

DecodedMap decodeText(const std::optional<QString>& text) {
    DecodedMap out;
    out.text = text;
    out.map = ReadMap::decode(text.value_or(QStringLiteral("{}")));
    out.canonical = text && out.map.encode() == *text;
    return out;
}

// Puts `next` in the cache; the map it replaces is freed on a worker when nothing else holds it.
void keepDecoded(DecodedMap next) {
    std::optional<DecodedMap> old = std::exchange(readLog().decoded, std::move(next));
    if (old && old->map.size() > kFreeHereEntries)
        discardAside(QThreadPool::globalInstance(), std::move(*old));
}

// The decoded map of the stored text, when the cache holds it.
DecodedMap* cachedFor(const std::optional<QString>& stored) {
    auto& decoded = readLog().decoded;
    return decoded && sameText(decoded->text, stored) ? &*decoded : nullptr;
}

// The stored text `base` (decoded as `start` when the cache had it) with the entries merged in.
DecodedMap mergedWith(const std::optional<QString>& base, std::optional<ReadMap> start,
                      const QList<ReadMap::Entry>& entries) {
    DecodedMap out;
    out.map = start ? std::move(*start) : ReadMap::decode(base.value_or(QStringLiteral("{}")));
    for (const auto& [key, ms] : entries)
        out.map.keepEarliest(key, ms);
    out.text = out.map.encode();
    out.canonical = true;
    return out;
}

} // namespace

ReadMap AccessService::_readMapNow() {
    const std::optional<QString> stored = Platform::prefs().getString(kReadMapKey);
    if (DecodedMap* hit = cachedFor(stored))
        return hit->map;
    keepDecoded(decodeText(stored));
    return readLog().decoded->map;
}

QCoro::Task<ReadMap> AccessService::_readMap() {
    const LifeToken::Watch life = readLog().life.watch();
    for (int round = 0;; ++round) {
        const std::optional<QString> stored = Platform::prefs().getString(kReadMapKey);
        if (DecodedMap* hit = cachedFor(stored)) {
            ReadMap out = hit->map;
            co_return out;
        }
        if (!stored || stored->size() <= kDecodeHereChars || round == kRemergeRounds) {
            ReadMap out = _readMapNow();
            co_return out;
        }
        // A long history leaves a map of megabytes: it is decoded once per text, on a worker.
        RunAside<DecodedMap> decoding(QThreadPool::globalInstance(), QCoreApplication::instance(),
                                      [stored] { return decodeText(stored); });
        auto decoded = co_await decoding;
        if (!life.alive())
            throw StoreError(QStringLiteral("the preferences went away"));
        if (!decoded)
            throw StoreError(QStringLiteral("the read map could not be decoded"));
        // Kept only while the store still holds that text; otherwise read again.
        if (sameText(Platform::prefs().getString(kReadMapKey), stored)) {
            keepDecoded(std::move(*decoded));
            ReadMap out = readLog().decoded->map;
            co_return out;
        }
    }
}

void AccessService::_writeReadMap(const ReadMap& map) {
    const QString text = map.encode();
    Platform::prefs().setString(kReadMapKey, text);
    keepDecoded(DecodedMap{text, map, true});
}

void AccessService::_storeReadMap(DecodedMap decoded) {
    Platform::prefs().setString(kReadMapKey, decoded.text.value_or(QStringLiteral("{}")));
    if (!decoded.text)
        decoded = decodeText(QStringLiteral("{}"));
    keepDecoded(std::move(decoded));
}

QCoro::Task<bool> AccessService::_replaceReadMap(std::function<QString(std::optional<QString>)> merge,
                                                 std::function<bool()> cancelled, qsizetype incomingChars) {
    const LifeToken::Watch life = readLog().life.watch();
    for (int round = 0;; ++round) {
        const std::optional<QString> local = Platform::prefs().getString(kReadMapKey);
        // The merge and the decoding of what it gives run on a worker unless the map is small (or
        // writers keep coming in between); the write checks that the map is still the one merged.
        std::optional<DecodedMap> merged;
        const qsizetype chars = std::max(local ? local->size() : 0, incomingChars);
        if (chars <= kDecodeHereChars || round == kRemergeRounds) {
            merged = decodeText(merge(local));
        } else {
            RunAside<DecodedMap> merging(QThreadPool::globalInstance(), QCoreApplication::instance(),
                                         [merge, local] { return decodeText(merge(local)); });
            auto done = co_await merging;
            if (!life.alive() || cancelled())
                co_return false;
            if (!done)
                throw StoreError(QStringLiteral("the read map could not be merged"));
            if (!sameText(Platform::prefs().getString(kReadMapKey), local))
                continue;
            merged = std::move(*done);
        }
        _storeReadMap(std::move(*merged));
        co_return true;
    }
}

QCoro::Task<void> AccessService::_markReadLocal(QString stage, QString section) {
    // Fills the cache with the map stored now; from here to the write nothing waits. The copy it gives
    // goes at once, so that a new key changes the cached map in place rather than a copy of it.
    (void)co_await _readMap();
    DecodedMap& stored = *readLog().decoded;
    const QString key = _readKey(stage, section);
    const qint64 now = Platform::clock().epochMs();
    const std::optional<qint64> before = stored.map.value(key);
    if (before && *before <= now && stored.canonical)
        co_return; // the stored text already says so
    if (!before && stored.canonical) {
        // The new key goes at the end of the text as written: no need to write every member again.
        const QString text = ReadMap::encodeAppended(*stored.text, key, now);
        Platform::prefs().setString(kReadMapKey, text);
        stored.text = text;
        stored.map.keepEarliest(key, now);
        co_return;
    }
    ReadMap map = stored.map;
    map.keepEarliest(key, now);
    _writeReadMap(map);
}

QCoro::Task<void> AccessService::markRead(QString stage, QString section) {
    co_await _markReadLocal(stage, section);
    try {
        const QString origin = co_await getApiBase();
        if (origin.isEmpty())
            co_return;
        const auto token = co_await _ensureToken(origin);
        // The service gets the two texts as the reader passed them, not normalised.
        Json body = Json::object();
        body["stage"] = toStd(stage);
        body["section"] = toStd(section);
        // Same origin only even without a token: the mark is the user's own.
        co_await Platform::http().send(
            ApiRequest::sameOriginOnly(ApiRequest::post(origin + QStringLiteral("/api/v1/content/read"), body,
                                                        token.value_or(QString()), kReadMarkLimit)));
    } catch (const std::exception&) {
        // The mark is kept locally; the next pull or sync brings the two sides together.
    }
}

QCoro::Task<bool> AccessService::pullReadHistory() {
    try {
        const LifeToken::Watch life = readLog().life.watch();
        const quint64 epoch = readLog().storeEpoch;
        const auto wiped = [&life, epoch] { return !life.alive() || readLog().storeEpoch != epoch; };
        const QString origin = co_await getApiBase();
        if (origin.isEmpty())
            co_return false;
        const auto token = co_await _ensureToken(origin);
        if (!token || token->isEmpty())
            co_return false;
        const HttpResponse r = co_await Platform::http().send(ApiRequest::get(
            origin + QStringLiteral("/api/v1/content/read-history"), *token, kReadHistoryLimit));
        if (!r.isOk() || wiped())
            co_return false;

        // A long history takes seconds to read and merge: that runs on a worker, against the map as stored
        // now (its decoded form when the cache holds it), and the UI thread only checks that the map is
        // still the one merged before it writes.
        std::optional<QString> base = Platform::prefs().getString(kReadMapKey);
        const auto startOf = [](const std::optional<QString>& text) {
            const DecodedMap* hit = cachedFor(text);
            return hit ? std::optional<ReadMap>(hit->map) : std::nullopt;
        };
        const QByteArray body = r.body;
        // Each task is made outside its co_await: g++ 12 destroys a closure temporary of an awaited call
        // twice.
        RunAside<std::optional<std::pair<ReadHistory::Items, DecodedMap>>> reading(
            QThreadPool::globalInstance(), QCoreApplication::instance(), [body, base, start = startOf(base)] {
                std::optional<std::pair<ReadHistory::Items, DecodedMap>> out;
                if (auto items = ReadHistory::parse(body))
                    out.emplace(*items, items->none ? DecodedMap{} : mergedWith(base, start, items->entries));
                return out;
            });
        auto read = co_await reading;
        // Empty when the reading threw, empty inside when the reply was not a history.
        auto first = read ? std::move(*read) : std::nullopt;
        if (wiped() || !first)
            co_return false;
        ReadHistory::Items items = std::move(first->first);
        if (items.none)
            co_return true;
        DecodedMap merged = std::move(first->second);
        // A read mark or a sync wrote the map meanwhile: merge again against what is stored now.
        for (int round = 0; !sameText(Platform::prefs().getString(kReadMapKey), base); ++round) {
            base = Platform::prefs().getString(kReadMapKey);
            if (round == kRemergeRounds) {
                merged = mergedWith(base, startOf(base), items.entries);
                break;
            }
            RunAside<DecodedMap> merging(QThreadPool::globalInstance(), QCoreApplication::instance(),
                                         [entries = items.entries, base, start = startOf(base)] {
                                             return mergedWith(base, start, entries);
                                         });
            auto again = co_await merging;
            if (wiped() || !again)
                co_return false;
            merged = std::move(*again);
        }
        _storeReadMap(std::move(merged));
        if (items.entries.size() > kFreeHereEntries)
            discardAside(QThreadPool::globalInstance(), std::move(items));
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

void AccessService::resetReadLog() {
    ReadLogState& state = readLog();
    state.updateGateCode = 0;
    ++state.storeEpoch;
}

std::optional<qint64> AccessService::lastHistoryPull() {
    return readLog().lastHistoryPull;
}

QCoro::Task<ReadSnapshot> AccessService::localSnapshot() {
    const LifeToken::Watch life = readLog().life.watch();
    // Named first: g++ 12 destroys a co_await's value twice inside a braced initialiser.
    ReadMap map = co_await _readMap();
    ReadSnapshot snap{std::move(map)};
    if (!life.alive())
        co_return snap;
    // Measured on the monotonic clock, so setting the system clock neither starts nor stops pulls.
    const qint64 now = Platform::clock().monotonicMs();
    auto& last = readLog().lastHistoryPull;
    if (last && now - *last <= kHistoryPullIntervalMs)
        co_return snap;
    // Set before pulling: a second call meanwhile returns the map as it stands.
    last = now;
    const bool pulled = co_await pullReadHistory();
    if (pulled && life.alive()) {
        ReadMap after = co_await _readMap();
        snap.readMap = std::move(after);
    }
    co_return snap;
}

QCoro::Task<QSet<QString>> AccessService::readEverSections(QString stage) {
    const QString prefix = _normStage(stage) + u'.';
    QSet<QString> out;
    const ReadMap map = co_await _readMap();
    for (const auto& [key, ms] : map.entries()) {
        if (key.size() > prefix.size() && key.startsWith(prefix))
            out.insert(key.mid(prefix.size()));
    }
    co_return out;
}

QCoro::Task<bool> AccessService::_wasReadEver(QString stage, QString section) {
    const ReadMap map = co_await _readMap();
    co_return map.contains(_readKey(stage, section));
}

bool AccessService::_wasRead(const ReadMap& readMap, const QString& stage, const QString& section) {
    if (section == QLatin1String("zhu"))
        return true;
    return readMap.contains(stage + u'.' + section) || readMap.contains(_readKey(stage, section));
}

qint64 AccessService::updateGateCode() {
    return readLog().updateGateCode;
}

bool AccessService::isUpdateGateLocked(const ReadMap& readMap, const QString& stage, const QString& section) {
    // A gate at or below this build's own code is already satisfied: the update it asked for is installed.
    const qint64 gate = updateGateCode();
    if (gate <= 0 || gate <= Platform::config().versionCode)
        return false;
    return !_wasRead(readMap, stage, section);
}

bool AccessService::isSectionUnlockedSync(const ReadMap& readMap, const QString& stage,
                                          const QString& section) {
    return !isUpdateGateLocked(readMap, _normStage(stage), section);
}

QCoro::Task<void> AccessService::loadUpdateGate() {
    qint64 code = 0;
    try {
        code = Platform::prefs().getInt(kUpdateGateKey).value_or(0);
    } catch (const std::exception&) {
        code = 0;
    }
    readLog().updateGateCode = code;
    co_return;
}

QCoro::Task<void> AccessService::ensureSectionCounts() {
    auto& counts = readLog()._runtimeSectionCount;
    try {
        const auto bytes = Platform::assets().read(CourseIndex::path());
        if (!bytes)
            co_return;
        const auto index = parseJsonObject(*bytes);
        if (!index)
            co_return;
        const auto stages = index->find("stages");
        if (stages == index->end() || !stages->is_array())
            co_return;
        for (const Json& stage : *stages) {
            if (!stage.is_object())
                continue;
            const auto id = stage.find("id");
            const auto count = jsonInt(stage, "section_count");
            if (id == stage.end() || id->is_null() || !count || *count == std::numeric_limits<qint64>::min())
                continue;
            // The index counts the stage's first page as a section too.
            counts.insert(_normStage(QStringLiteral("stage_") + jsonValueText(*id)), *count - 1);
        }
    } catch (const std::exception&) {
        // Whatever was filled stays; the rest falls back to the built-in counts.
    }
}

const QHash<QString, qint64>& AccessService::_runtimeSectionCount() {
    return readLog()._runtimeSectionCount;
}

qint64 AccessService::_sectionCount(const QString& stage) {
    const QString id = _normStage(stage);
    const auto& runtime = readLog()._runtimeSectionCount;
    if (auto it = runtime.constFind(id); it != runtime.constEnd())
        return *it;
    for (const auto& [builtIn, count] : kBuiltInCounts)
        if (id == QLatin1String(builtIn))
            return count;
    return kDefaultSectionCount;
}

std::optional<ReadableSection> AccessService::nextReadableLiSync(const ReadMap& readMap,
                                                                 std::optional<QString> justRead) {
    const auto just = justRead ? ReadKey::endingNumbers(*justRead) : std::nullopt;

    QList<QString> stages;
    for (const auto& entry : kBuiltInCounts)
        stages << QString::fromLatin1(entry.first);
    std::stable_sort(stages.begin(), stages.end(),
                     [](const QString& a, const QString& b) { return _stageNum(a) < _stageNum(b); });

    for (const QString& stageId : stages) {
        const qint64 n = _stageNum(stageId);
        if (std::find(std::begin(kSkippedStages), std::end(kSkippedStages), n) != std::end(kSkippedStages))
            continue;
        const qint64 count = _sectionCount(stageId);
        // Section n.1 (the stage's opening) and the stopover are never offered. The loop ends at the first
        // unread section, so it runs at most once per read entry whatever the count says.
        for (qint64 j = 2; j <= count; ++j) {
            if (just && just->first == n && just->second == j)
                continue;
            const QString sectionId = QString::number(n) + u'.' + QString::number(j);
            if (readMap.contains(stageId + u'.' + sectionId))
                continue;
            return ReadableSection{sectionId, stageId};
        }
    }
    return std::nullopt;
}

} // namespace lumavo
