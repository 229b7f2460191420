/*
 * Picks the day's devotional: on Sundays one of a fixed list of gathering verses, on other days a
 * lamp verse from a packaged file, each chosen by a rotation pointer kept in the preferences with
 * its day. The lamps and stages files are read and decoded once per platform state and then served
 * from a cache; a malformed file throws with a message that names its path. today() loads the
 * lamps, narrows them by unlocked section only while a forced update is pending, advances the
 * pointer, and then builds the lamp's source label from its stage.
 */
#include "services/devotional_service.h"

#include "core/devotional_rotation.h"
#include "core/json.h"
#include "platform/assets.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"

#include <stdexcept>

namespace lumavo {

namespace {

[[noreturn]] void fail(const QString& what) {
    throw std::runtime_error(what.toStdString());
}

// Unlike ContentService, a missing file or one that is not an object throws instead of giving an
// empty object, and nothing is cached here; the loaders cache what they build from it.
Json readPackagedObject(const QString& path) {
    const auto bytes = Platform::assets().read(path);
    if (!bytes)
        fail(QStringLiteral("找不到 ") + path);
    auto obj = parseJsonObject(*bytes);
    if (!obj)
        fail(path + QStringLiteral(" 不是 JSON 对象"));
    return std::move(*obj);
}

} // namespace

// A lamp, when present, wins over the entry's own ref and text; a Sunday or fallback entry has no
// lamp and shows its optional fields, or empty text when they are unset.
QString DevotionalEntry::shownRef() const {
    return lamp ? lamp->ref : ref.value_or(QString());
}

QString DevotionalEntry::shownText() const {
    return lamp ? lamp->text : text.value_or(QString());
}

const QList<DevotionalService::SundayEntry>& DevotionalService::sundayEntries() {
    // Built once, on the first call, as a function-local static; the Sunday pointer cycles over
    // these seven entries.
    static const QList<SundayEntry> entries = {
        {QStringLiteral("希伯来书 10:25"),
         QStringLiteral(
             "你们不可停止聚会，好像那些停止惯了的人，倒要彼此劝勉；既知道那日子临近，就更当如此。"),
         QStringLiteral("今天是主日：不要仅仅在线上读经文，更要去线下与人面对面——读人，也被人读。信仰不是独行"
                        "者的路，见面是身体的需要。")},
        {QStringLiteral("马太福音 18:20"),
         QStringLiteral("因为无论在哪里，有两三个人奉我的名聚会，那里就有我在他们中间。"),
         QStringLiteral("周日，找两三个人，奉主的名相聚——祂应许在那里等你。")},
        {QStringLiteral("诗篇 133:1"), QStringLiteral("看哪，弟兄和睦同居，是何等的善，何等的美！"),
         QStringLiteral("今天别只对着屏幕亮光，去真实的团契里，尝尝弟兄和睦同居的善与美。")},
        {QStringLiteral("使徒行传 2:46"),
         QStringLiteral("他们天天同心合意恒切地在殿里，且在家中擘饼，存着欢喜、诚实的心用饭。"),
         QStringLiteral("初代教会没有线上聚会——他们面对面。今天，去见你的肢体。")},
        {QStringLiteral("箴言 27:17"), QStringLiteral("铁磨铁，磨出刃来；朋友相感，也是如此。"),
         QStringLiteral("一个人磨不出刃。今天去见一位能磨你的朋友，也让他被你磨。")},
        {QStringLiteral("教导书 4:9-10"),
         QStringLiteral(
             "两个人总比一个人好，因为二人劳碌同得美好的果效。若是跌倒，这人可以扶起他的同伴；若是孤身跌倒，"
             "没有别人扶起他来，这人就有祸了。"),
         QStringLiteral("周日，去教会，去小组——有人跌倒时，你在场。")},
        {QStringLiteral("周日寄语"),
         QStringLiteral("安息日，是神设立的礼物。放下工作，走进会众，去见那位活的主，也见祂的百姓。"),
         QStringLiteral("今天不要仅仅在线上读亮光经文——也去线下聚会，让神透过祂的百姓对你说话。")},
    };
    return entries;
}

QString DevotionalService::sundaySourceLabel() {
    return QStringLiteral("周日 · 去线下见面");
}

QString DevotionalService::sundayTitle() {
    return QStringLiteral("周日：去线下，见肢体");
}

QCoro::Task<DevotionalEntry> DevotionalService::today() {
    const QDateTime now = Platform::clock().now();
    DevotionalEntry entry;
    if (DevotionalRotation::isSunday(now.date())) {
        const QList<SundayEntry>& sundays = sundayEntries();
        // Sundays use their own pointer and date keys, apart from the weekday lamps, so the two
        // rotations advance independently.
        const int index = co_await _advancePtr(kSunPtrKey, kSunDateKey, int(sundays.size()), now);
        entry.isSunday = true;
        entry.ref = sundays[index].ref;
        entry.text = sundays[index].text;
        entry.note = sundays[index].note;
        entry.sourceLabel = sundaySourceLabel();
        entry.title = sundayTitle();
        co_return entry;
    }

    const QList<LampEntry> lamps = co_await _loadLamps();
    // A lamps member that is missing, null or an empty array lands here: a fixed verse is shown
    // and no pointer moves.
    if (lamps.isEmpty()) {
        entry.ref = QStringLiteral("诗篇 23:1");
        entry.text = QStringLiteral("耶和华是我的牧者，我必不至缺乏。");
        entry.note = QStringLiteral("亮光经文暂未加载，请稍后再来。");
        entry.title = QStringLiteral("今日亮光");
        co_return entry;
    }

    // The gate narrows the pool only while a forced update above this version is pending; otherwise
    // every lamp passes and the read log (with its pull over the network) is not needed.
    QList<LampEntry> pool;
    if (AccessService::updateGateCode() > Platform::config().versionCode) {
        const ReadSnapshot snapshot = co_await AccessService::localSnapshot();
        for (const LampEntry& lamp : lamps)
            if (AccessService::isSectionUnlockedSync(snapshot.readMap, lamp.stage, lamp.section))
                pool.append(lamp);
    }
    // When the gate is not up, or no lamp's section is unlocked, the whole list is used, so the
    // pool handed to the rotation is never empty.
    if (pool.isEmpty())
        pool = lamps;

    // While the gate narrows the pool, the same stored pointer is advanced over a shorter count.
    const int index = co_await _advancePtr(kPtrKey, kDateKey, int(pool.size()), now);
    const LampEntry& lamp = pool[index];
    entry.lamp = lamp;
    entry.sourceLabel = co_await _sourceLabel(lamp);
    entry.title = lamp.ref;
    co_return entry;
}

QCoro::Task<int> DevotionalService::_advancePtr(QString pointerKey, QString dayKey, int count,
                                                QDateTime now) {
    // A count below one returns 0 and leaves the store untouched.
    if (count < 1)
        co_return 0;
    PreferencesStore& prefs = Platform::prefs();
    // A missing day reads as empty text and a missing pointer as 0.
    const QString storedDay = prefs.getString(dayKey).value_or(QString());
    const qint64 storedPointer = prefs.getInt(pointerKey).value_or(0);
    const DevotionalRotation::Step step =
        DevotionalRotation::advance(storedDay, storedPointer, count, now.date());
    // The store is written only when the rotation moved, so a call that does not move writes
    // nothing.
    if (step.moved) {
        prefs.setString(dayKey, step.day);
        prefs.setInt(pointerKey, step.pointer);
    }
    co_return step.index;
}

// For example, stage id "stage_03" with an empty theme, title "A｜B" and section "S": the digits
// "03" parse to 3, the theme falls back to "A", and the label is "第3程 · A · S".
QString DevotionalService::sourceLabelFor(const LampEntry& lamp, const Stage& stage) {
    QString theme = stage.theme;
    if (theme.isEmpty())
        theme = stage.title.section(QChar(u'｜'), 0, 0);
    QString digits = lamp.stage;
    digits.remove(QStringLiteral("stage_"));
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok, 10);
    const QString number = ok ? QString::number(n) : QString();
    return QStringLiteral("第") + number + QStringLiteral("程 · ") + theme + QStringLiteral(" · ") +
           lamp.section;
}

QCoro::Task<QString> DevotionalService::_sourceLabel(LampEntry lamp) {
    const QHash<QString, Stage> stages = co_await _loadStages();
    // A stage missing from the file gives a default Stage, so its theme is empty but the number
    // still comes from the lamp's stage id.
    co_return sourceLabelFor(lamp, stages.value(lamp.stage));
}

QCoro::Task<QList<LampEntry>> DevotionalService::_loadLamps() {
    Cache& cache = Platform::state<Cache>();
    // A copy: QCoro 0.8 moves from a non-const lvalue given to co_return, which would empty the cache.
    if (cache.lamps) {
        QList<LampEntry> cached = *cache.lamps;
        co_return cached;
    }
    const Json root = readPackagedObject(kLampsPath);
    QList<LampEntry> lamps;
    // A missing or null lamps member gives an empty list, which is cached like any other; a wrong
    // type or one bad element throws before anything is cached, so the next call reads the file
    // again.
    if (const auto it = root.find("lamps"); it != root.end() && !it->is_null()) {
        if (!it->is_array())
            fail(kLampsPath + QStringLiteral(": lamps 不是数组"));
        lamps.reserve(qsizetype(it->size()));
        for (const Json& element : *it) {
            auto lamp = LampEntry::fromJson(element);
            if (!lamp)
                fail(kLampsPath + QStringLiteral(": 一条亮光的格式不对"));
            lamps.append(std::move(*lamp));
        }
    }
    cache.lamps = lamps;
    co_return lamps;
}

QCoro::Task<QHash<QString, DevotionalService::Stage>> DevotionalService::_loadStages() {
    Cache& cache = Platform::state<Cache>();
    if (cache.stages) {
        QHash<QString, Stage> cached = *cache.stages;
        co_return cached;
    }
    const Json root = readPackagedObject(kStagesPath);
    QHash<QString, Stage> stages;
    if (const auto it = root.find("stages"); it != root.end() && !it->is_null()) {
        if (!it->is_object())
            fail(kStagesPath + QStringLiteral(": stages 不是对象"));
        for (const auto& [key, value] : it->items()) {
            // A null stage is kept, with an empty theme and title, rather than dropped.
            if (value.is_null()) {
                stages.insert(toQString(key), Stage{});
                continue;
            }
            if (!value.is_object())
                fail(kStagesPath + QStringLiteral(": 一个阶段的格式不对"));
            // A missing theme or title member reads as empty text.
            stages.insert(toQString(key), Stage{jsonString(value, "theme").value_or(QString()),
                                                jsonString(value, "title").value_or(QString())});
        }
    }
    cache.stages = stages;
    co_return stages;
}

} // namespace lumavo
