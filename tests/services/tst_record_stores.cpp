/*
 * Exercises the record stores — reflections, action-plan challenges and cells, and insights of
 * three kinds — through their static service calls against a test platform's preferences. The
 * anonymous-namespace helpers map a store name to the matching key, read, add, delete and clear
 * call, so one table checks every version-array store alike. Each item is one preference holding a
 * JSON array of objects with id, text and createdAt, and version() rebuilds the exact bytes the
 * app writes. failureOf drives a write task and returns the StoreError message, or an empty string
 * on success. Injected read and write failures on memoryPrefs() check that writes report failure
 * and leave the stored data as it was.
 */
#include "core/json_util.h"
#include "services/action_plan_service.h"
#include "services/insight_service.h"
#include "services/reflection_service.h"
#include "support/store_preference.h"
#include "support/test_platform.h"

#include <QTest>
#include <qcoro/qcorotask.h>

using namespace lumavo;

namespace {

using Snapshot = QMap<QString, PrefValue>;

// Copies every key with its value into a sorted map, so a test can assert that the whole store is
// unchanged by comparing two snapshots. Each listed key's value is dereferenced.
Snapshot snapshot(PreferencesStore& prefs) {
    Snapshot out;
    for (const QString& k : prefs.keys())
        out.insert(k, *prefs.get(k));
    return out;
}

// The failure message of a write, or "" when it went through.
QString failureOf(QCoro::Task<void> task) {
    // Only StoreError is turned into a message. Any other exception escapes and fails the test.
    try {
        test::runTask(std::move(task));
    } catch (const StoreError& e) {
        return QString::fromUtf8(e.what());
    }
    return QString();
}

// Turns a store's own record type into RecordVersion values through QList's iterator-range
// constructor, so one comparison type serves every store.
template <typename R> QList<RecordVersion> plain(const QList<R>& records) {
    return QList<RecordVersion>(records.begin(), records.end());
}

// The five version-array items, picked by name so one table runs over every store.
std::optional<InsightKind> insightKindOf(const QString& store) {
    // Any name outside the three insight kinds gives nullopt. The helpers below dereference the
    // result, so only insight names may reach their final branch.
    if (store == "lamp")
        return InsightKind::lamp;
    if (store == "ambrel")
        return InsightKind::ambrel;
    if (store == "footprint")
        return InsightKind::footprint;
    return std::nullopt;
}

// "reflection" and "actionplan" go to their services, and every other name is treated as an
// insight kind. The four helpers below follow the same dispatch.
QString keyOf(const QString& store, const QString& stage, const QString& section, int n) {
    if (store == "reflection")
        return ReflectionService::key(stage, section, n);
    if (store == "actionplan")
        return ActionPlanService::key(stage, section, n);
    return InsightService::key(stage, section, n, *insightKindOf(store));
}

QList<RecordVersion> recordsOf(const QString& store, const QString& stage, const QString& section, int n) {
    if (store == "reflection")
        return plain(test::runTask(ReflectionService::getRecords(stage, section, n)));
    if (store == "actionplan")
        return plain(test::runTask(ActionPlanService::getRecords(stage, section, n)));
    return plain(test::runTask(InsightService::getRecords(stage, section, n, *insightKindOf(store))));
}

QCoro::Task<void> addTo(const QString& store, const QString& stage, const QString& section, int n,
                        const QString& text) {
    if (store == "reflection")
        return ReflectionService::addRecord(stage, section, n, text);
    if (store == "actionplan")
        return ActionPlanService::addRecord(stage, section, n, text);
    return InsightService::addRecord(stage, section, n, text, *insightKindOf(store));
}

QCoro::Task<void> deleteFrom(const QString& store, const QString& stage, const QString& section, int n,
                             const QString& id) {
    if (store == "reflection")
        return ReflectionService::deleteRecord(stage, section, n, id);
    if (store == "actionplan")
        return ActionPlanService::deleteRecord(stage, section, n, id);
    return InsightService::deleteRecord(stage, section, n, id, *insightKindOf(store));
}

// For insights, clearing one item is InsightService::clearOne rather than clearQuestion.
QCoro::Task<void> clearOf(const QString& store, const QString& stage, const QString& section, int n) {
    if (store == "reflection")
        return ReflectionService::clearQuestion(stage, section, n);
    if (store == "actionplan")
        return ActionPlanService::clearQuestion(stage, section, n);
    return InsightService::clearOne(stage, section, n, *insightKindOf(store));
}

// One row per store, named after it. The add, delete and clear tests share this table.
void addStoreRows() {
    QTest::addColumn<QString>("store");
    for (const char* s : {"reflection", "actionplan", "lamp", "ambrel", "footprint"})
        QTest::newRow(s) << QString(s);
}

// One stored version, spelled out (texts here hold no escapes but quotes).
QByteArray version(const QString& id, const QString& text, const QString& at) {
    // Spells the JSON object with its keys in id, text, createdAt order and no spaces. For
    // example, version("b", "二", "2") gives {"id":"b","text":"二","createdAt":"2"}.
    QString escaped = text;
    escaped.replace(u'"', QStringLiteral("\\\""));
    return (R"({"id":")" + id + R"(","text":")" + escaped + R"(","createdAt":")" + at + R"("})").toUtf8();
}

} // namespace

// Unlike the reader tests, most slots here check stored bytes and key sets directly, not just
// values read back.
class TestRecordStores : public QObject {
    Q_OBJECT
private slots:
    // Keys are a prefix plus stage, section and number joined by underscores, without padding. The
    // prefixes are reflection_, actionplan_, actionplan_cell_ (followed by table, row and column)
    // and insight_, insightw_ and insightf_ for lamp, ambrel and footprint.
    void keys_data() {
        QTest::addColumn<QString>("built");
        QTest::addColumn<QString>("key");
        QTest::newRow("reflection") << ReflectionService::key("stage_03", "3.2", 1)
                                    << "reflection_stage_03_3.2_1";
        QTest::newRow("stopover reflection")
            << ReflectionService::key("stage_01", "zhu", 3) << "reflection_stage_01_zhu_3";
        QTest::newRow("number without padding")
            << ReflectionService::key("stage_12", "12.10", 10) << "reflection_stage_12_12.10_10";
        QTest::newRow("challenge") << ActionPlanService::key("stage_03", "3.2", 2)
                                   << "actionplan_stage_03_3.2_2";
        QTest::newRow("plan cell") << ActionPlanService::cellKey("stage_03", "3.2", 0, 1, 2)
                                   << "actionplan_cell_stage_03_3.2_0_1_2";
        QTest::newRow("plan cell, second table") << ActionPlanService::cellKey("stage_03", "3.2", 1, 12, 3)
                                                 << "actionplan_cell_stage_03_3.2_1_12_3";
        QTest::newRow("lamp") << InsightService::key("stage_03", "3.2", 2, InsightKind::lamp)
                              << "insight_stage_03_3.2_2";
        QTest::newRow("ambrel") << InsightService::key("stage_05", "5.4", 3, InsightKind::ambrel)
                                << "insightw_stage_05_5.4_3";
        QTest::newRow("footprint") << InsightService::key("stage_05", "5.4", 1, InsightKind::footprint)
                                   << "insightf_stage_05_5.4_1";
        // Stage and section ids are copied as given, including non-ASCII text and a stage without
        // the usual prefix.
        QTest::newRow("ids as given") << ReflectionService::key("03", "三.2", 1) << "reflection_03_三.2_1";
    }
    void keys() {
        QFETCH(QString, built);
        QFETCH(QString, key);
        QCOMPARE(built, key);
    }

    // Classification goes by prefix: cell keys count as action-plan keys, only the three insight
    // prefixes count as insight keys, and a bare name with no underscore matches nothing.
    void keyTests_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("reflection");
        QTest::addColumn<bool>("actionPlan");
        QTest::addColumn<bool>("insight");
        QTest::newRow("reflection") << "reflection_stage_01_1.1_1" << true << false << false;
        QTest::newRow("challenge") << "actionplan_stage_01_1.1_1" << false << true << false;
        QTest::newRow("cell") << "actionplan_cell_stage_01_1.1_0_1_1" << false << true << false;
        QTest::newRow("lamp") << "insight_x" << false << false << true;
        QTest::newRow("ambrel") << "insightw_x" << false << false << true;
        QTest::newRow("footprint") << "insightf_x" << false << false << true;
        QTest::newRow("other insight letter") << "insightz_x" << false << false << false;
        QTest::newRow("no underscore") << "reflection" << false << false << false;
        QTest::newRow("note") << "devotional_note_a::b" << false << false << false;
    }
    void keyTests() {
        QFETCH(QString, key);
        QFETCH(bool, reflection);
        QFETCH(bool, actionPlan);
        QFETCH(bool, insight);
        QCOMPARE(ReflectionService::isReflectionKey(key), reflection);
        QCOMPARE(ActionPlanService::isActionPlanKey(key), actionPlan);
        QCOMPARE(InsightService::isInsightKey(key), insight);
    }

    // The parsers split what follows the prefix on underscores. The first two segments form
    // stageId, and each later segment fills the next entry. Reflection and challenge parsers leave
    // missing entries empty, while the cell parser fills missing table, row and column with "0".
    // The number is not checked to be numeric.
    void parseKeys_data() {
        QTest::addColumn<QString>("parser");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("parsed"); // in the order of the parser's entries
        QTest::newRow("stopover question")
            << "reflection"
            << "reflection_stage_01_zhu_3" << QStringList{"stage_01", "zhu", "3"};
        QTest::newRow("number not tested")
            << "reflection"
            << "reflection_stage_01_1.2_x" << QStringList{"stage_01", "1.2", "x"};
        // A single segment becomes stageId, and the other entries still exist, empty.
        QTest::newRow("one segment") << "reflection"
                                     << "reflection_stage" << QStringList{"stage", "", ""};
        QTest::newRow("prefix only") << "reflection"
                                     << "reflection_" << QStringList{"", "", ""};
        // A key shorter than its prefix parses to all-empty entries instead of failing.
        QTest::newRow("shorter than prefix") << "reflection"
                                             << "reflect" << QStringList{"", "", ""};
        // The key is reflection_stage_01_a_b_2, so "b" lands in qN and the real number 2 is
        // dropped.
        QTest::newRow("section id with _ shifts")
            << "reflection" << ReflectionService::key("stage_01", "a_b", 2)
            << QStringList{"stage_01", "a", "b"};
        QTest::newRow("challenge") << "actionplan"
                                   << "actionplan_stage_03_3.2_2" << QStringList{"stage_03", "3.2", "2"};
        QTest::newRow("full cell") << "cell"
                                   << "actionplan_cell_stage_03_3.2_0_1_2"
                                   << QStringList{"stage_03", "3.2", "0", "1", "2"};
        QTest::newRow("cell cut after section")
            << "cell"
            << "actionplan_cell_stage_03_3.2" << QStringList{"stage_03", "3.2", "0", "0", "0"};
        QTest::newRow("cell cut after row")
            << "cell"
            << "actionplan_cell_stage_03_3.2_1_4" << QStringList{"stage_03", "3.2", "1", "4", "0"};
        // With only the prefix, stageId and sectionId are empty, but the cell coordinates still
        // default to "0".
        QTest::newRow("cell prefix only") << "cell"
                                          << "actionplan_cell_" << QStringList{"", "", "0", "0", "0"};
    }
    // For each parser, names lists the entries it must return, in the order of the expected
    // values.
    void parseKeys() {
        QFETCH(QString, parser);
        QFETCH(QString, key);
        QFETCH(QStringList, parsed);
        QStringList names;
        QMap<QString, QString> got;
        if (parser == "reflection") {
            got = ReflectionService::parseKey(key);
            names = {"stageId", "sectionId", "qN"};
        } else if (parser == "actionplan") {
            got = ActionPlanService::parseKey(key);
            names = {"stageId", "sectionId", "chN"};
        } else {
            got = ActionPlanService::parseCellKey(key);
            names = {"stageId", "sectionId", "t", "r", "c"};
        }
        // The size check makes the parser return exactly these entries. The "<missing>" fallback
        // makes an absent entry visible in the failure output.
        QCOMPARE(got.size(), names.size());
        QStringList values;
        for (const QString& name : names)
            values << got.value(name, "<missing>");
        QCOMPARE(values, parsed);
    }

    // The kind column is the kind's index(): 0, 1 and 2 for the insight_, insightw_ and insightf_
    // prefixes in these rows. A key becomes a group only when it has at least three segments after
    // the stage and the number segment is an integer that fits.
    void insightParseKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("group");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("stageId");
        QTest::addColumn<QString>("sectionId");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("badge");
        QTest::newRow("lamp") << "insight_stage_03_3.2_2" << true << 0 << "stage_03"
                              << "3.2" << 2 << "亮光 2";
        QTest::newRow("ambrel") << "insightw_stage_05_5.4_3" << true << 1 << "stage_05"
                                << "5.4" << 3 << "批注 3";
        QTest::newRow("footprint") << "insightf_stage_01_zhu_1" << true << 2 << "stage_01"
                                   << "zhu" << 1 << "脚印 1";
        QTest::newRow("further segments ignored") << "insight_stage_03_3.2_2_x" << true << 0 << "stage_03"
                                                  << "3.2" << 2 << "亮光 2";
        // The key is insight_stage_03_3_2_1: "3" becomes the section, "2" parses as n, and the
        // trailing "1" is ignored like any further segment.
        QTest::newRow("section id with _, numeric tail")
            << InsightService::key("stage_03", "3_2", 1, InsightKind::lamp) << true << 0 << "stage_03"
            << "3" << 2 << "亮光 2";
        // Here the number segment is "b", which is not numeric, so no group is formed.
        QTest::newRow("section id with _")
            << InsightService::key("stage_03", "a_b", 1, InsightKind::lamp) << false << 0 << ""
            << "" << 0 << "";
        QTest::newRow("number not a number") << "insight_stage_03_3.2_x" << false << 0 << ""
                                             << "" << 0 << "";
        // A number too large to fit is rejected rather than wrapped.
        QTest::newRow("number too large") << "insight_stage_03_3.2_99999999999999999999" << false << 0 << ""
                                          << "" << 0 << "";
        QTest::newRow("three segments") << "insightw_stage_03_3.2" << false << 0 << ""
                                        << "" << 0 << "";
        QTest::newRow("no kind") << "insightx_stage_03_3.2_1" << false << 0 << ""
                                 << "" << 0 << "";
    }
    void insightParseKey() {
        QFETCH(QString, key);
        QFETCH(bool, group);
        // The records are supplied by the caller. parseKey carries them into the group unchanged,
        // and latestAt comes from their createdAt.
        const QList<InsightRecord> records{InsightRecord(RecordVersion{"a", "x", "2026-03-01T09:00:00.000"})};
        const auto parsed = InsightService::parseKey(key, records);
        QCOMPARE(parsed.has_value(), group);
        if (!group)
            return;
        QFETCH(int, kind);
        QFETCH(QString, stageId);
        QFETCH(QString, sectionId);
        QFETCH(int, n);
        QFETCH(QString, badge);
        QCOMPARE(parsed->kind.index(), kind);
        QCOMPARE(parsed->stageId, stageId);
        QCOMPARE(parsed->sectionId, sectionId);
        QCOMPARE(parsed->n, n);
        QCOMPARE(parsed->badge(), badge);
        QCOMPARE(parsed->records, records);
        QCOMPARE(parsed->latestAt(), QString("2026-03-01T09:00:00.000"));
    }

    // Every store: a save is trimmed and appended, never edits an older version, and lands under its own
    // key as the exact bytes the other stores and the backup read.
    void addTrimsAndAppends_data() { addStoreRows(); }
    // Ideographic space at the start and newline and space at the end are trimmed, while the inner
    // quotes stay. Ids are 36 characters long.
    void addTrimsAndAppends() {
        QFETCH(QString, store);
        test::TestPlatform p;
        const QString key = keyOf(store, "stage_03", "3.2", 2);

        QCOMPARE(failureOf(addTo(store, "stage_03", "3.2", 2, "\u3000 今天：要\"安静\"\n ")), QString());
        auto first = recordsOf(store, "stage_03", "3.2", 2);
        QCOMPARE(first.size(), 1);
        QCOMPARE(first[0].text, QString("今天：要\"安静\""));
        QCOMPARE(first[0].id.size(), 36);
        QCOMPARE(p.prefs().keys(), QStringList{key});
        // The first version's createdAt is the test clock's starting time, in millisecond ISO
        // form.
        QCOMPARE(p.prefs().getString(key)->toUtf8(),
                 "[" + version(first[0].id, first[0].text, "2026-03-01T09:00:00.000") + "]");

        // Advancing the test clock by 1500 ms moves the seconds and milliseconds to 01.500. The
        // same text saved again is appended as a new version, not merged.
        p.clock.advance(1500);
        QCOMPARE(failureOf(addTo(store, "stage_03", "3.2", 2, "今天：要\"安静\"")), QString());
        const auto both = recordsOf(store, "stage_03", "3.2", 2);
        QCOMPARE(both.size(), 2);
        // The older version is kept exactly, so an add only appends.
        QCOMPARE(both[0], first[0]);
        QCOMPARE(both[1].text, first[0].text);
        QCOMPARE(both[1].createdAt, QString("2026-03-01T09:00:01.500"));
        QVERIFY(both[1].id != both[0].id);
        QCOMPARE(p.prefs().getString(key)->toUtf8(),
                 "[" + version(both[0].id, both[0].text, both[0].createdAt) + "," +
                     version(both[1].id, both[1].text, both[1].createdAt) + "]");
        // Other items and other stores stay untouched.
        QCOMPARE(p.prefs().keys(), QStringList{key});
        // The neighbouring question number 1 received nothing.
        QVERIFY(recordsOf(store, "stage_03", "3.2", 1).isEmpty());
    }

    // Saves within one millisecond share a time; they must keep the order they were made in.
    void sameMillisecondKeepsSaveOrder() {
        test::TestPlatform p;
        for (const char* t : {"一", "二", "三"})
            QCOMPARE(failureOf(ReflectionService::addRecord("stage_01", "1.1", 1, t)), QString());
        QStringList texts;
        for (const auto& r : recordsOf("reflection", "stage_01", "1.1", 1))
            texts << r.text;
        QCOMPARE(texts, (QStringList{"一", "二", "三"}));
    }

    // Each row holds only characters that the add trimming removes, including BOM, no-break space
    // and em space, so the text counts as blank.
    void addBlankWritesNothing_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << "";
        QTest::newRow("spaces") << "   ";
        QTest::newRow("line breaks and tabs") << "\n\t\r\n";
        QTest::newRow("ideographic space") << "\u3000\u3000";
        QTest::newRow("byte-order mark and nbsp") << "\uFEFF\u00A0\u2003";
    }
    void addBlankWritesNothing() {
        QFETCH(QString, text);
        test::TestPlatform p;
        // Seeds item 1 of the reflection store only, so blank saves are tried on an existing item
        // and on missing ones.
        p.prefs().setString("reflection_stage_01_1.1_1", R"([{"id":"a","text":"x","createdAt":"t"}])");
        const Snapshot before = snapshot(p.prefs());
        const int writes = p.memoryPrefs()->writes;
        for (const char* store : {"reflection", "actionplan", "lamp"}) {
            QCOMPARE(failureOf(addTo(store, "stage_01", "1.1", 1, text)), QString());
            QCOMPARE(failureOf(addTo(store, "stage_01", "1.1", 2, text)), QString());
        }
        // A blank save returns without error and writes nothing at all, not even a rewrite of the
        // existing value.
        QCOMPARE(p.memoryPrefs()->writes, writes);
        QCOMPARE(snapshot(p.prefs()), before);
    }

    void deleteLastVersionRemovesKey_data() { addStoreRows(); }
    // Deleting the only version removes the key instead of storing an empty array.
    void deleteLastVersionRemovesKey() {
        QFETCH(QString, store);
        test::TestPlatform p;
        QCOMPARE(failureOf(addTo(store, "stage_02", "zhu", 1, "唯一")), QString());
        const auto only = recordsOf(store, "stage_02", "zhu", 1);
        QCOMPARE(only.size(), 1);
        QCOMPARE(failureOf(deleteFrom(store, "stage_02", "zhu", 1, only[0].id)), QString());
        QVERIFY(!p.prefs().contains(keyOf(store, "stage_02", "zhu", 1)));
        QVERIFY(recordsOf(store, "stage_02", "zhu", 1).isEmpty());
    }

    // Two stored versions share id "a". Both go, and the survivor is rewritten in the app's own
    // spelling.
    void deleteRemovesMatchingIdsOnly() {
        test::TestPlatform p;
        const QString key = ReflectionService::key("stage_01", "1.1", 1);
        p.prefs().setString(
            key, R"([{"id":"a","text":"一","createdAt":"1"},{"id":"b","text":"二","createdAt":"2"},)"
                 R"({"id":"a","text":"三","createdAt":"3"}])");
        QCOMPARE(failureOf(ReflectionService::deleteRecord("stage_01", "1.1", 1, "a")), QString());
        QCOMPARE(p.prefs().getString(key)->toUtf8(), "[" + version("b", "二", "2") + "]");
    }

    // An id that matches nothing rewrites the same versions, oldest first, in the app's own form.
    void deleteUnknownIdRewritesOldestFirst() {
        test::TestPlatform p;
        const QString key = InsightService::key("stage_01", "1.1", 1, InsightKind::ambrel);
        p.prefs().setString(key, R"([{"createdAt":"2026-03-02T08:00:00.000","text":"后","id":"b","x":1},)"
                                 R"(7,{"id":"a","text":"先","createdAt":"2026-03-01T08:00:00.000"}])");
        QCOMPARE(failureOf(InsightService::deleteRecord("stage_01", "1.1", 1, "nope", InsightKind::ambrel)),
                 QString());
        QCOMPARE(p.prefs().getString(key)->toUtf8(), "[" + version("a", "先", "2026-03-01T08:00:00.000") +
                                                         "," + version("b", "后", "2026-03-02T08:00:00.000") +
                                                         "]");
    }

    void clearRemovesOnlyThatItem_data() { addStoreRows(); }
    // Clearing removes the whole key of one item and leaves the item next to it untouched.
    void clearRemovesOnlyThatItem() {
        QFETCH(QString, store);
        test::TestPlatform p;
        QCOMPARE(failureOf(addTo(store, "stage_01", "1.1", 1, "一")), QString());
        QCOMPARE(failureOf(addTo(store, "stage_01", "1.1", 1, "二")), QString());
        QCOMPARE(failureOf(addTo(store, "stage_01", "1.1", 2, "留下")), QString());
        QCOMPARE(failureOf(clearOf(store, "stage_01", "1.1", 1)), QString());
        QCOMPARE(p.prefs().keys(), QStringList{keyOf(store, "stage_01", "1.1", 2)});
        QCOMPARE(failureOf(clearOf(store, "stage_01", "1.1", 1)), QString()); // absent: nothing happens
        QCOMPARE(recordsOf(store, "stage_01", "1.1", 2).size(), 1);
    }

    // A stored value that is not an array of objects reads as no versions, is replaced by the next save
    // and removed by the next delete.
    void unreadableValues_data() {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QStringList>("read"); // id|text|createdAt
        QTest::newRow("plain text") << QVariant("我的回答") << QStringList{};
        QTest::newRow("empty text") << QVariant("") << QStringList{};
        QTest::newRow("cut-off JSON") << QVariant(R"([{"id":"a","text":"x")") << QStringList{};
        QTest::newRow("object") << QVariant(R"({"id":"a","text":"x","createdAt":"t"})") << QStringList{};
        QTest::newRow("array without objects") << QVariant(R"([1,"x",null])") << QStringList{};
        QTest::newRow("integer preference") << QVariant(qint64(5)) << QStringList{};
        QTest::newRow("boolean preference") << QVariant(true) << QStringList{};
        QTest::newRow("list preference") << QVariant(QStringList{R"({"id":"a"})"}) << QStringList{};
        // 50000 nested brackets must read as no versions instead of failing.
        QTest::newRow("deeply nested") << QVariant("[{\"text\":" + QString(50000, QLatin1Char('[')) +
                                                   QString(50000, QLatin1Char(']')) + "}]")
                                       << QStringList{};
        // Inside an array, the number and string are skipped. The object's numeric id reads as the
        // text "5", and its missing text and time read as empty.
        QTest::newRow("number, string and object") << QVariant(R"([3,"x",{"id":5}])") << QStringList{"5||"};
        // Versions are read oldest first by createdAt, whatever their stored order.
        QTest::newRow("unsorted") << QVariant(R"([{"id":"b","createdAt":"2"},{"id":"a","createdAt":"1"}])")
                                  << QStringList{"a||1", "b||2"};
    }
    // For each stored value, a save must replace it with the readable versions plus one, and a
    // delete of an unknown id must rewrite or remove it.
    void unreadableValues() {
        QFETCH(QVariant, stored);
        QFETCH(QStringList, read);
        test::TestPlatform p;
        const QString key = ReflectionService::key("stage_01", "1.1", 1);
        const auto flat = [] {
            QStringList out;
            for (const auto& v : recordsOf("reflection", "stage_01", "1.1", 1))
                out << v.id + u'|' + v.text + u'|' + v.createdAt;
            return out;
        };

        test::storePreference(p.prefs(), key, stored);
        QCOMPARE(flat(), read);
        // The add appends to whatever was readable, so an unreadable value is dropped and the item
        // ends with read.size() + 1 versions.
        QCOMPARE(failureOf(ReflectionService::addRecord("stage_01", "1.1", 1, "新的")), QString());
        const auto after = recordsOf("reflection", "stage_01", "1.1", 1);
        QCOMPARE(after.size(), read.size() + 1);
        QCOMPARE(after.last().text, QString("新的"));

        // Reseeds the value, because the add above replaced it.
        test::storePreference(p.prefs(), key, stored);
        QCOMPARE(failureOf(ReflectionService::deleteRecord("stage_01", "1.1", 1, "nope")), QString());
        // When nothing was readable, the delete removes the key. Otherwise it rewrites the
        // versions read.
        QCOMPARE(p.prefs().contains(key), !read.isEmpty());
        QCOMPARE(flat(), read);
    }

    // Cells store plain text, not version arrays. Non-blank text is stored as given, spaces
    // included. Blank text, which counts ideographic space and BOM, removes the key.
    void planCells_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("stored");
        QTest::newRow("plain") << "早起祷告" << true;
        QTest::newRow("blanks kept") << "  早起 \n" << true;
        QTest::newRow("one character") << "a" << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("spaces") << "   " << false;
        QTest::newRow("ideographic space and BOM") << "\u3000\uFEFF\n" << false;
    }
    void planCells() {
        QFETCH(QString, text);
        QFETCH(bool, stored);
        test::TestPlatform p;
        const QString key = "actionplan_cell_stage_03_3.2_0_1_2";
        // An old value is seeded so that a blank write must remove an existing key, not just skip.
        p.prefs().setString(key, "旧的");
        QCOMPARE(failureOf(ActionPlanService::setCell("stage_03", "3.2", 0, 1, 2, text)), QString());
        QCOMPARE(p.prefs().contains(key), stored);
        if (stored)
            QCOMPARE(*p.prefs().getString(key), text);
        QCOMPARE(test::runTask(ActionPlanService::getCell("stage_03", "3.2", 0, 1, 2)), stored ? text : "");
        const auto filled = test::runTask(ActionPlanService::getAllFilledCells());
        // Filled cells are grouped by stage_section, then by table_row_column.
        QCOMPARE(filled.value("stage_03_3.2").value("0_1_2", "<none>"), stored ? text : "<none>");
    }

    // Typing a character and deleting it again stores the cell and then removes its key.
    void cellTypedThenErased() {
        test::TestPlatform p;
        QCOMPARE(failureOf(ActionPlanService::setCell("s_1", "1.1", 0, 2, 1, "x")), QString());
        QCOMPARE(p.prefs().keys(), QStringList{"actionplan_cell_s_1_1.1_0_2_1"});
        QCOMPARE(failureOf(ActionPlanService::setCell("s_1", "1.1", 0, 2, 1, "")), QString());
        QVERIFY(p.prefs().keys().isEmpty());
    }

    // A non-text cell value and an absent key both read as an empty string.
    void getCellOfOtherValues() {
        test::TestPlatform p;
        p.prefs().setInt("actionplan_cell_s_1_1.1_0_1_1", 7);
        QCOMPARE(test::runTask(ActionPlanService::getCell("s_1", "1.1", 0, 1, 1)), QString());
        QCOMPARE(test::runTask(ActionPlanService::getCell("s_1", "1.1", 0, 1, 2)), QString());
    }

    // The expected map shows the rules: sections "3.2" and "3.10" stay separate, text is kept with
    // its spaces, and a key cut after the section gets coordinates 0_0_0. Blank and non-text cells
    // and other key families are left out.
    void filledCells() {
        test::TestPlatform p;
        auto& prefs = p.prefs();
        prefs.setString("actionplan_cell_stage_03_3.2_0_1_1", "一");
        prefs.setString("actionplan_cell_stage_03_3.2_1_10_2", " 二 ");
        prefs.setString("actionplan_cell_stage_03_3.10_0_1_1", "三");
        prefs.setString("actionplan_cell_stage_03_zhu", "切短的键");
        prefs.setString("actionplan_cell_stage_03_3.2_0_2_1", "\u3000"); // blank: not filled
        prefs.setBool("actionplan_cell_stage_03_3.2_0_3_1", true);       // not text
        prefs.setString("actionplan_stage_03_3.2_1", R"([{"id":"a","text":"x","createdAt":"t"}])");
        prefs.setString("reflection_stage_03_3.2_1", "x");
        const auto filled = test::runTask(ActionPlanService::getAllFilledCells());
        const QMap<QString, QMap<QString, QString>> expected{
            {"stage_03_3.2", {{"0_1_1", "一"}, {"1_10_2", " 二 "}}},
            {"stage_03_3.10", {{"0_1_1", "三"}}},
            {"stage_03_zhu", {{"0_0_0", "切短的键"}}},
        };
        QCOMPARE(filled, expected);
    }

    // The reflection and challenge lists: one entry per key with at least one version, versions as
    // stored; cell keys and unreadable values left out.
    void groupedAnswers() {
        test::TestPlatform p;
        auto& prefs = p.prefs();
        const QString later = R"({"id":"b","text":"后","createdAt":"2026-03-02T08:00:00.000"})";
        const QString earlier = R"({"id":"a","text":"先","createdAt":"2026-03-01T08:00:00.000"})";
        prefs.setString("reflection_stage_03_3.2_1", "[" + later + "," + earlier + "]");
        prefs.setString("reflection_stage_03_zhu_2", "[" + earlier + "]");
        prefs.setString("reflection_stage_03_3.2_2", "[1,2]");
        prefs.setString("reflection_stage_03_3.2_3", "not json");
        prefs.setString("reflection_stage_03_3.2_4", "");
        prefs.setInt("reflection_stage_03_3.2_5", 1);
        prefs.setString("actionplan_stage_03_3.2_1", "[" + earlier + "]");
        prefs.setString("actionplan_cell_stage_03_3.2_0_1_1", "[" + earlier + "]");
        prefs.setString("insight_stage_03_3.2_1", "[" + earlier + "]");

        const auto reflections = test::runTask(ReflectionService::getAllGrouped());
        QCOMPARE(reflections.keys(), (QStringList{"reflection_stage_03_3.2_1", "reflection_stage_03_zhu_2"}));
        const auto first = reflections.value("reflection_stage_03_3.2_1");
        QCOMPARE(first.size(), 2);
        QCOMPARE(first[0].id, QString("b")); // stored order, not sorted
        QCOMPARE(first[1].id, QString("a"));

        const auto plans = test::runTask(ActionPlanService::getAllGrouped());
        // The cell key is left out of the challenge list even though its value is a valid array,
        // and the insight key is left out too.
        QCOMPARE(plans.keys(), QStringList{"actionplan_stage_03_3.2_1"});
        QCOMPARE(plans.first().first().text, QString("先"));
    }

    // Insight groups: versions oldest first, groups newest first by their last version; a group whose
    // versions have no time comes last; keys without a group are left out.
    void groupedInsights() {
        test::TestPlatform p;
        auto& prefs = p.prefs();
        const auto v = [](const char* id, const char* at) {
            return QStringLiteral(R"({"id":"%1","text":"t","createdAt":"%2"})").arg(id, at);
        };
        prefs.setString("insight_stage_01_1.1_1", "[" + v("l2", "2026-03-05T08:00:00.000") + "," +
                                                      v("l1", "2026-03-01T08:00:00.000") + "]");
        prefs.setString("insightf_stage_02_2.1_3", "[" + v("f1", "2026-03-03T08:00:00.000") + "]");
        prefs.setString("insightw_stage_01_zhu_2", R"([{"id":"w1","text":"没有时间"}])");
        prefs.setString("insightw_stage_01_1.2_1", "[" + v("w2", "2026-03-07T08:00:00.000") + "]");
        // Left out: a non-numeric number, a key too short, an empty array and the unknown
        // insightx_ prefix.
        prefs.setString("insight_stage_01_1.1_x", "[" + v("bad", "2026-03-09T08:00:00.000") + "]");
        prefs.setString("insightf_stage_01", "[" + v("short", "2026-03-09T08:00:00.000") + "]");
        prefs.setString("insight_stage_01_1.1_2", "[]");
        prefs.setString("insightx_stage_01_1.1_1", "[" + v("x", "2026-03-09T08:00:00.000") + "]");

        const auto groups = test::runTask(InsightService::getAllGrouped());
        QStringList seen;
        for (const auto& g : groups) {
            QStringList ids;
            for (const auto& r : g.records)
                ids << r.id;
            // Builds one line per group so that order, badge, ids and latestAt are checked in one
            // comparison. The timeless group's latestAt is empty, which leaves a trailing space.
            seen << g.badge() + u' ' + g.stageId + u' ' + g.sectionId + u' ' + ids.join(u',') + u' ' +
                        g.latestAt();
        }
        QCOMPARE(seen, (QStringList{
                           "批注 1 stage_01 1.2 w2 2026-03-07T08:00:00.000",
                           "亮光 1 stage_01 1.1 l1,l2 2026-03-05T08:00:00.000",
                           "脚印 3 stage_02 2.1 f1 2026-03-03T08:00:00.000",
                           "批注 2 stage_01 zhu w1 ",
                       }));
    }

    // A store that cannot be read: every read gives nothing, and nothing throws.
    void failingReadsAreSoft() {
        test::TestPlatform p;
        QCOMPARE(failureOf(ReflectionService::addRecord("s_1", "1.1", 1, "一")), QString());
        QCOMPARE(failureOf(ActionPlanService::addRecord("s_1", "1.1", 1, "一")), QString());
        QCOMPARE(failureOf(InsightService::addRecord("s_1", "1.1", 1, "一", InsightKind::lamp)), QString());
        QCOMPARE(failureOf(ActionPlanService::setCell("s_1", "1.1", 0, 1, 1, "一")), QString());
        p.memoryPrefs()->failReads = true;
        for (const char* store : {"reflection", "actionplan", "lamp"})
            QVERIFY(recordsOf(store, "s_1", "1.1", 1).isEmpty());
        QCOMPARE(test::runTask(ActionPlanService::getCell("s_1", "1.1", 0, 1, 1)), QString());
        QVERIFY(test::runTask(ReflectionService::getAllGrouped()).isEmpty());
        QVERIFY(test::runTask(ActionPlanService::getAllGrouped()).isEmpty());
        QVERIFY(test::runTask(ActionPlanService::getAllFilledCells()).isEmpty());
        QVERIFY(test::runTask(InsightService::getAllGrouped()).isEmpty());
    }

    // Every write lets the store's failure reach the caller and leaves the stored data as it was; a save
    // or delete whose read fails must not go on to overwrite the item with what it could not read.
    void failuresReachCaller_data() {
        QTest::addColumn<QString>("op");
        QTest::addColumn<bool>("failReads");
        for (bool reads : {true, false}) {
            const char* how = reads ? "read fails" : "write fails";
            for (const char* op : {"add", "add to new item", "delete one", "delete unknown id"})
                QTest::addRow("%s, %s", op, how) << QString(op) << reads;
        }
        for (const char* op : {"clear", "set cell", "blank cell"})
            QTest::addRow("%s, write fails", op) << QString(op) << false;
    }
    void failuresReachCaller() {
        QFETCH(QString, op);
        QFETCH(bool, failReads);
        test::TestPlatform p;
        // Setup: two footprint versions on item 1 and one stored cell, all written before any
        // failure is switched on.
        QCOMPARE(failureOf(InsightService::addRecord("s_1", "1.1", 1, "一", InsightKind::footprint)),
                 QString());
        QCOMPARE(failureOf(InsightService::addRecord("s_1", "1.1", 1, "二", InsightKind::footprint)),
                 QString());
        QCOMPARE(failureOf(ActionPlanService::setCell("s_1", "1.1", 0, 1, 1, "格")), QString());
        // The id of the oldest footprint version, used by the "delete one" operation.
        const QString id = recordsOf("footprint", "s_1", "1.1", 1).first().id;
        const Snapshot before = snapshot(p.prefs());

        auto* mem = p.memoryPrefs();
        (failReads ? mem->failReads : mem->failWrites) = true;
        // The lambda only picks which service task to build. The task then runs inside failureOf.
        QCoro::Task<void> task = [&]() -> QCoro::Task<void> {
            if (op == "add")
                return InsightService::addRecord("s_1", "1.1", 1, "三", InsightKind::footprint);
            if (op == "add to new item")
                return InsightService::addRecord("s_1", "1.1", 2, "三", InsightKind::footprint);
            if (op == "delete one")
                return InsightService::deleteRecord("s_1", "1.1", 1, id, InsightKind::footprint);
            if (op == "delete unknown id")
                return InsightService::deleteRecord("s_1", "1.1", 1, "nope", InsightKind::footprint);
            if (op == "clear")
                return InsightService::clearOne("s_1", "1.1", 1, InsightKind::footprint);
            if (op == "set cell")
                return ActionPlanService::setCell("s_1", "1.1", 0, 1, 1, "新");
            // A blank cell removes the key, and that removal also goes through the failing write.
            return ActionPlanService::setCell("s_1", "1.1", 0, 1, 1, " ");
        }();
        // Each operation must surface the store's own message for the injected failure.
        QCOMPARE(failureOf(std::move(task)), failReads ? "injected read failure" : "injected write failure");
        // Failures are switched off before the snapshot, which must read the store.
        mem->failReads = mem->failWrites = false;
        // The whole store must match the state before the failed operation, so nothing was partly
        // written or removed.
        QCOMPARE(snapshot(p.prefs()), before);
    }

    // The hubs' erase flows, as the store sees them: erasing one question leaves its neighbours; erasing a
    // section's cells one after another leaves other sections' cells and the answers.
    void eraseFlows() {
        test::TestPlatform p;
        for (int n : {1, 2})
            QCOMPARE(failureOf(ActionPlanService::addRecord("stage_03", "3.2", n, "路")), QString());
        for (auto [t, r, c] : {std::tuple{0, 1, 1}, {0, 1, 2}, {1, 3, 1}})
            QCOMPARE(failureOf(ActionPlanService::setCell("stage_03", "3.2", t, r, c, "填")), QString());
        QCOMPARE(failureOf(ActionPlanService::setCell("stage_03", "3.3", 0, 1, 1, "别的里")), QString());

        // Clearing challenge 1 leaves only challenge 2 in the grouped list.
        QCOMPARE(failureOf(ActionPlanService::clearQuestion("stage_03", "3.2", 1)), QString());
        QCOMPARE(test::runTask(ActionPlanService::getAllGrouped()).keys(),
                 QStringList{"actionplan_stage_03_3.2_2"});

        const auto section = test::runTask(ActionPlanService::getAllFilledCells()).value("stage_03_3.2");
        QCOMPARE(section.size(), 3);
        // Erases each filled cell of 3.2 by writing blank text, with coordinates taken from its
        // table_row_column key.
        for (const QString& cell : section.keys()) {
            const QStringList trc = cell.split(u'_');
            QCOMPARE(failureOf(ActionPlanService::setCell("stage_03", "3.2", trc[0].toInt(), trc[1].toInt(),
                                                          trc[2].toInt(), "")),
                     QString());
        }
        const auto left = test::runTask(ActionPlanService::getAllFilledCells());
        QCOMPARE(left.keys(), QStringList{"stage_03_3.3"});
        // Only the 3.3 cell and challenge 2 remain in the store.
        QCOMPARE(p.prefs().keys(),
                 (QStringList{"actionplan_cell_stage_03_3.3_0_1_1", "actionplan_stage_03_3.2_2"}));
    }

    // The real SQLite store holds the same bytes, non-ASCII as is.
    void sqliteStoreRoundTrip() {
        test::TestPlatform::Options options;
        options.sqlitePrefs = true;
        test::TestPlatform p(options);
        QCOMPARE(failureOf(InsightService::addRecord("stage_03", "3.2", 2, " 亮光 🌱 ", InsightKind::lamp)),
                 QString());
        const auto records =
            test::runTask(InsightService::getRecords("stage_03", "3.2", 2, InsightKind::lamp));
        QCOMPARE(records.size(), 1);
        QCOMPARE(p.prefs().getString("insight_stage_03_3.2_2")->toUtf8(),
                 "[" + version(records[0].id, "亮光 🌱", "2026-03-01T09:00:00.000") + "]");
        QCOMPARE(
            failureOf(InsightService::deleteRecord("stage_03", "3.2", 2, records[0].id, InsightKind::lamp)),
            QString());
        // Deleting the only version removes the key in SQLite too.
        QVERIFY(!p.prefs().contains("insight_stage_03_3.2_2"));
    }
};

// Provides main without a GUI, and the moc include covers the Q_OBJECT class defined in this file.
QTEST_GUILESS_MAIN(TestRecordStores)
#include "tst_record_stores.moc"
