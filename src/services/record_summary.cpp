/*
 * Counts the personal records kind by kind for the record hub, and reads the prayer and note
 * lists. gather() takes the text of every counted key once, then runs four counting parts on
 * thread-pool workers, each over its own copy of that list. Each part fills only its own fields of
 * a RecordSummaryData, and gather() copies those fields into one result. guarded() contains
 * failures per kind, and a part that could not run yields zeros. prayers() and notes() read the
 * store directly on the calling thread.
 */
#include "services/record_summary.h"

#include "core/insight_kind.h"
#include "core/json_util.h"
#include "core/run_aside.h"
#include "core/text_util.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/action_plan_service.h"
#include "services/insight_service.h"
#include "services/record_store.h"
#include "services/reflection_service.h"

#include <QCoreApplication>
#include <QHash>
#include <QThreadPool>
#include <nlohmann/json.hpp>

using namespace Qt::StringLiterals;

namespace lumavo {

namespace {

const QString kPrayersKey = u"my_prayers_v1"_s;
const QString kNotePrefix = u"devotional_note_"_s;
const QString kNoteIndexKey = u"devotional_note_index"_s;

// The newest entry met so far: a time not smaller than the newest one's wins, so among equal times the
// last one met does.
class Newest {
public:
    void offer(const QString& time, const QString& text) {
        // Times compare as strings, and only a strictly older time is refused: offers ("", a) then
        // ("", b) keep b, because a missing time ties with the empty start.
        if (time < m_time)
            return;
        m_time = time;
        m_text = text;
    }
    const QString& text() const { return m_text; }

private:
    QString m_time;
    QString m_text;
};

// Tries key, then fallback. An absent or null member falls through, and if neither has a value the
// text is empty.
QString textOf(const Json& obj, const char* key, const char* fallback) {
    for (const char* k : {key, fallback}) {
        const auto it = obj.find(k);
        if (it != obj.end() && !it->is_null())
            return jsonValueText(*it);
    }
    return QString();
}

bool hasMember(const Json& obj, const char* key) {
    const auto it = obj.find(key);
    return it != obj.end() && !it->is_null();
}

// A missing or empty text, unparsable JSON or a value that is not an array all mean no prayer
// list.
std::optional<Json> prayerArray(const std::optional<QString>& stored) {
    if (!stored || stored->isEmpty())
        return std::nullopt;
    auto list = parseJson(stored->toUtf8());
    if (!list || !list->is_array())
        return std::nullopt;
    return list;
}

// Looks the key up among the texts already taken, so counting never reads the store.
std::optional<QString> storedText(const RecordStore::Texts& texts, const QString& key) {
    for (const auto& [k, text] : texts)
        if (k == key)
            return text;
    return std::nullopt;
}

void gatherPrayers(const RecordStore::Texts& texts, RecordCount& out) {
    const auto list = prayerArray(storedText(texts, kPrayersKey));
    if (!list)
        return;
    // The count is the array's size, so elements that are not objects still count, though they
    // never offer a latest text.
    out.count = int(list->size());
    Newest newest;
    for (const Json& item : *list) {
        if (!item.is_object())
            continue;
        newest.offer(textOf(item, "createdAt", "date"), textOf(item, "title", "content"));
    }
    out.latest = newest.text();
}

template <typename Map> void gatherVersions(const Map& grouped, RecordCount& out) {
    Newest newest;
    for (auto it = grouped.cbegin(); it != grouped.cend(); ++it) {
        for (const auto& v : it.value()) {
            // Every version of every key counts, not only the keys.
            ++out.count;
            newest.offer(v.createdAt, v.text);
        }
    }
    out.latest = newest.text();
}

// Note keys are counted (the index holds their times only), so a note the index misses still counts.
void gatherNotes(const RecordStore::Texts& texts, RecordCount& out) {
    QHash<QString, QString> times;
    // The index maps a note key to its time. With no readable index, every note has an empty time,
    // so the last note met in key order becomes latest.
    if (const auto index = storedText(texts, kNoteIndexKey)) {
        if (const auto obj = parseJsonObject(index->toUtf8()))
            for (auto it = obj->begin(); it != obj->end(); ++it)
                times.insert(toQString(it.key()), jsonValueText(it.value()));
    }
    Newest newest;
    for (const auto& [key, body] : texts) {
        // The index key shares the prefix and is skipped, and blank bodies are not counted as
        // notes.
        if (!key.startsWith(kNotePrefix) || key == kNoteIndexKey || text::isBlank(body))
            continue;
        ++out.count;
        newest.offer(times.value(key), body);
    }
    out.latest = newest.text();
}

// The keys whose texts the hub counts.
bool isCounted(const QString& key) {
    // Used as the filter for RecordStore::texts() in gather(), so any key not matched here is seen
    // by none of the parts.
    return key == kPrayersKey || key.startsWith(kNotePrefix) || ActionPlanService::isActionPlanKey(key) ||
           ReflectionService::isReflectionKey(key) || InsightService::isInsightKey(key);
}

// Only std::exception is caught, and fields set before the throw keep their values.
template <typename F> void guarded(F&& f) {
    try {
        f();
    } catch (const std::exception&) {
        // this kind keeps what it gathered; the others go on
    }
}

// The parts of a summary that workers count side by side, each filling its own fields.
void countPrayersAndNotes(const RecordStore::Texts& texts, RecordSummaryData& d) {
    guarded([&] { gatherPrayers(texts, d.prayers); });
    guarded([&] { gatherNotes(texts, d.notes); });
}

void countActionPlans(const RecordStore::Texts& texts, RecordSummaryData& d) {
    guarded([&] {
        gatherVersions(ActionPlanService::groupAll(texts), d.actionPlans);
        // actionAnswers is the count of answer versions alone, taken before the filled cells are
        // added.
        d.actionAnswers = d.actionPlans.count;
        for (const auto& inner : ActionPlanService::filledCells(texts))
            d.filledCells += int(inner.size());
        // For example, 5 answer versions and inner lists of sizes 2 and 3 give actionAnswers 5,
        // filledCells 5 and actionPlans.count 10. latest stays from the answers because cells
        // never offer one.
        d.actionPlans.count += d.filledCells;
    });
}

void countInsights(const RecordStore::Texts& texts, RecordSummaryData& d) {
    guarded([&] {
        // One Newest and one count per insight kind, indexed by kind.index(), which has to be 0, 1
        // or 2 for these arrays.
        Newest newest[3];
        RecordCount* counts[3] = {&d.lamp, &d.ambrel, &d.footprint};
        for (const InsightGroup& g : InsightService::groupAll(texts)) {
            for (const auto& v : g.records) {
                ++counts[g.kind.index()]->count;
                newest[g.kind.index()].offer(v.createdAt, v.text);
            }
        }
        for (int k = 0; k < 3; ++k)
            counts[k]->latest = newest[k].text();
    });
}

void countReflections(const RecordStore::Texts& texts, RecordSummaryData& d) {
    guarded([&] { gatherVersions(ReflectionService::groupAll(texts), d.reflections); });
}

using Part = void (*)(const RecordStore::Texts&, RecordSummaryData&);

// One part on a worker; all zero if it could not run.
QCoro::Task<RecordSummaryData> countAside(RecordStore::Texts texts, Part part) {
    // Made outside its co_await: g++ 12 destroys a closure temporary of an awaited call twice.
    RunAside<RecordSummaryData> counting(QThreadPool::globalInstance(), QCoreApplication::instance(),
                                         [texts, part] {
                                             // Each worker fills a fresh RecordSummaryData, and
                                             // gather() uses only the fields its part fills.
                                             RecordSummaryData d;
                                             part(texts, d);
                                             return d;
                                         });
    auto counted = co_await counting;
    // When the worker gives no value, this part contributes an all-zero summary.
    co_return counted.value_or(RecordSummaryData{});
}

} // namespace

QCoro::Task<RecordSummaryData> RecordSummary::gather() {
    // Texts are taken once on the calling thread and copied into each part's closure.
    const RecordStore::Texts texts = RecordStore::texts(&isCounted);
    // Tasks start at their call: the four parts run at once, each on a worker of its own.
    QCoro::Task<RecordSummaryData> plans = countAside(texts, &countActionPlans);
    QCoro::Task<RecordSummaryData> insights = countAside(texts, &countInsights);
    QCoro::Task<RecordSummaryData> reflections = countAside(texts, &countReflections);
    QCoro::Task<RecordSummaryData> rest = countAside(texts, &countPrayersAndNotes);
    // rest supplies prayers and notes, and its other fields are still zero, so the other parts'
    // fields are copied over it.
    RecordSummaryData d = co_await std::move(rest);
    const RecordSummaryData p = co_await std::move(plans);
    d.actionPlans = p.actionPlans;
    d.actionAnswers = p.actionAnswers;
    d.filledCells = p.filledCells;
    const RecordSummaryData i = co_await std::move(insights);
    d.lamp = i.lamp;
    d.ambrel = i.ambrel;
    d.footprint = i.footprint;
    const RecordSummaryData r = co_await std::move(reflections);
    d.reflections = r.reflections;
    co_return d;
}

QList<RecordSummary::Prayer> RecordSummary::prayers() {
    QList<Prayer> out;
    try {
        // Reads the store directly here, unlike gather().
        const auto list = prayerArray(Platform::prefs().getString(kPrayersKey));
        if (!list)
            return out;
        for (const Json& item : *list) {
            if (!item.is_object())
                continue;
            Prayer p;
            // The fixed placeholder is used only when both members are absent or null; an
            // empty-string title stays empty.
            p.title = hasMember(item, "title") || hasMember(item, "content")
                          ? textOf(item, "title", "content")
                          : u"（无标题）"_s;
            p.detail = textOf(item, "detail", "note");
            // Only a status equal to "answered" counts; any other or missing status gives false.
            p.answered = jsonString(item, "status") == u"answered"_s;
            out.append(p);
        }
    } catch (const std::exception&) {
        // A throw part way through drops the prayers already read, so the list is all or nothing.
        out.clear();
    }
    return out;
}

QList<RecordSummary::Note> RecordSummary::notes() {
    QList<Note> out;
    PreferencesStore& prefs = Platform::prefs();
    for (const QString& key : prefs.keys()) {
        if (!key.startsWith(kNotePrefix) || key == kNoteIndexKey)
            continue;
        // A value of another kind is skipped, not the end of the list.
        const auto body = prefs.getString(key);
        if (!body || text::isBlank(*body))
            continue;
        // For example, "devotional_note_s1::Grace" gives "Grace" and "devotional_note_plain" gives
        // "plain". With more than one "::", the second piece is taken, so "a::b::c" gives "b".
        const QString rest = key.mid(kNotePrefix.size());
        const QStringList pieces = rest.split(u"::"_s);
        out.append({pieces.size() >= 2 ? pieces[1] : rest, *body});
    }
    return out;
}

} // namespace lumavo
