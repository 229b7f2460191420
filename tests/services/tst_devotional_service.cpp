/*
 * Tests the daily devotional service and the devotional note store on a test platform with a
 * settable clock, packaged files that count their reads, and an in-memory preferences store that
 * can be made to fail. Each test builds a Fixture, which installs a lamp index and a stage table
 * and starts the platform on a weekday morning; today() then runs the service's coroutine to its
 * end. Weekdays step through lamps with a stored pointer and day key, Sundays use their own
 * pointer, and a pending update gate narrows the lamps to sections already read. The note tests
 * check how the note index survives damage, outside writes and refused writes.
 */
#include "core/json.h"
#include "platform/assets.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/devotional_note_store.h"
#include "services/devotional_service.h"
#include "support/course_files.h"
#include "support/test_platform.h"

#include <QTest>
#include <qfloat16.h> // QCOMPARE on JSON values looks at every conversion, qfloat16 among them

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// Builds a lamp index of two lamps per stage: lamp i goes to stage i/2+1 and section i%2+1. For
// example i=3 gives stage "stage_02", section "2.2", ref "经文 3" and text "第3节". Every lamp has
// blockIndex 1.
QByteArray lampsJson(int count) {
    Json lamps = Json::array();
    for (int i = 0; i < count; ++i) {
        const int stage = i / 2 + 1;
        // Pads the stage number to two digits with zeros, so stage 1 becomes "stage_01" and
        // matches the keys in kStages.
        lamps.push_back({{"stage", QStringLiteral("stage_%1").arg(stage, 2, 10, QChar(u'0')).toStdString()},
                         {"section", QStringLiteral("%1.%2").arg(stage).arg(i % 2 + 1).toStdString()},
                         {"blockIndex", 1},
                         {"ref", QStringLiteral("经文 %1").arg(i).toStdString()},
                         {"text", QStringLiteral("第%1节").arg(i).toStdString()}});
    }
    // Wraps the array under "lamps" and returns the dumped text as the packaged file's bytes.
    return QByteArray::fromStdString(Json{{"lamps", lamps}}.dump());
}

// stage_02 has an empty theme, so its label takes the theme from the title. stage_03 is null, yet
// the lamps of stage_03 in storedPointerOutOfRange still load, unlike the string entry in
// badStageFileFailsAfterThePointerMoved.
const QByteArray kStages = R"({"stages":{"stage_01":{"theme":"启程","title":"启程｜离开"},
    "stage_02":{"theme":"","title":"旷野｜在荒凉处"},"stage_03":null}})";

// A weekday (Monday 2 March 2026) and the Sunday before it, local time.
const QDateTime kMonday(QDate(2026, 3, 2), QTime(9, 0));
const QDateTime kSunday(QDate(2026, 3, 1), QTime(9, 0));

// Default of six lamps covers stages 1 to 3, with indices 0 to 5.
struct Fixture {
    explicit Fixture(int lamps = 6) {
        // The files go in before the platform is built, so the first load already finds them.
        files.files.insert(DevotionalService::kLampsPath, lampsJson(lamps));
        files.files.insert(DevotionalService::kStagesPath, kStages);
        p = std::make_unique<test::TestPlatform>(
            test::TestPlatform::Options{.start = kMonday, .assets = &files});
    }
    // Drives the today() coroutine to completion; any exception it throws passes through to the
    // test.
    DevotionalEntry today() { return test::runTask(DevotionalService::today()); }
    // Steps from the clock's current time, so repeated calls add up week by week.
    void advanceDays(int days) { p->clock.setNow(p->clock.now().addDays(days)); }
    test::CourseFiles files;
    std::unique_ptr<test::TestPlatform> p;
};

} // namespace

class TestDevotionalService : public QObject {
    Q_OBJECT

private slots:
    // Local-day tests depend on this zone, which is UTC+8; the run stops here if the environment
    // sets another.
    void initTestCase() { QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Shanghai")); }

    void weekdayRotation() {
        Fixture f;
        // The very first request shows the second lamp; the rest of the day keeps it.
        DevotionalEntry e = f.today();
        QVERIFY(!e.isSunday);
        QVERIFY(e.lamp);
        QCOMPARE(e.lamp->ref, u"经文 1"_s);
        QCOMPARE(e.title, u"经文 1"_s);
        QVERIFY(!e.ref && !e.text && !e.note);
        // The day key has no zero padding in month or day, and the pointer is stored as 1 after
        // the first request.
        QCOMPARE(f.p->prefs().getString(DevotionalService::kDateKey), u"2026-3-2"_s);
        QCOMPARE(f.p->prefs().getInt(DevotionalService::kPtrKey), 1);
        // A later time on the same local day reuses the stored pointer instead of stepping it.
        f.p->clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(23, 59)));
        QCOMPARE(f.today().lamp->ref, u"经文 1"_s);
        // Three days away move it one step; the Sunday pointer never moves on a weekday.
        f.p->clock.setNow(QDateTime(QDate(2026, 3, 5), QTime(7, 30)));
        // A gap of three days still moves the pointer by only one, from lamp 1 to lamp 2.
        QCOMPARE(f.today().lamp->ref, u"经文 2"_s);
        QCOMPARE(f.p->prefs().getString(DevotionalService::kDateKey), u"2026-3-5"_s);
        QVERIFY(!f.p->prefs().contains(DevotionalService::kSunPtrKey));
        // The packaged files were read once.
        QCOMPARE(f.files.reads.value(DevotionalService::kLampsPath), 1);
    }

    void localDateAtEarlyMorning() {
        // 07:30 in Shanghai is still the previous day in UTC; the day string is the local one.
        Fixture f;
        // 07:30 at UTC+8 is 23:30 UTC on the previous day; the stored key must show the local day.
        f.p->clock.setNow(QDateTime(QDate(2026, 1, 5), QTime(7, 30)));
        f.today();
        QCOMPARE(f.p->prefs().getString(DevotionalService::kDateKey), u"2026-1-5"_s);
        // Five past midnight local is 16:05 UTC the day before, a second case across the date
        // line.
        f.p->clock.setNow(QDateTime(QDate(2026, 12, 14), QTime(0, 5)));
        f.today();
        QCOMPARE(f.p->prefs().getString(DevotionalService::kDateKey), u"2026-12-14"_s);
    }

    void sundayRotation() {
        Fixture f;
        f.p->clock.setNow(kSunday);
        DevotionalEntry e = f.today();
        QVERIFY(e.isSunday);
        QVERIFY(!e.lamp);
        QCOMPARE(e.ref, u"马太福音 18:20"_s);
        QCOMPARE(e.sourceLabel, u"周日 · 去线下见面"_s);
        QCOMPARE(e.title, u"周日：去线下，见肢体"_s);
        // Sunday entries come from a built-in list, so the lamp index is never read on that day.
        QCOMPARE(f.files.reads.value(DevotionalService::kLampsPath), 0); // no lamp file on a Sunday
        // The weekday pointer stays absent; only the Sunday pointer moves.
        QVERIFY(!f.p->prefs().contains(DevotionalService::kPtrKey));
        f.advanceDays(7);
        QCOMPARE(f.today().ref, u"诗篇 133:1"_s);
        // Four more Sundays bring the total to six requests, after which the stored Sunday pointer
        // reads 6.
        for (int k = 0; k < 4; ++k) {
            f.advanceDays(7);
            f.today();
        }
        QCOMPARE(f.p->prefs().getInt(DevotionalService::kSunPtrKey), 6);
        f.advanceDays(7);
        QCOMPARE(f.today().ref, u"希伯来书 10:25"_s);
    }

    // With six lamps, 40 lands on the last lamp and -7 on the first, whether or not the stored day
    // is today. The largest qint64 on a new day expects lamp 2.
    void storedPointerOutOfRange_data() {
        QTest::addColumn<qint64>("stored");
        QTest::addColumn<bool>("sameDay");
        QTest::addColumn<QString>("ref");
        QTest::newRow("past the end, same day") << qint64(40) << true << u"经文 5"_s;
        QTest::newRow("past the end, new day") << qint64(40) << false << u"经文 5"_s;
        QTest::newRow("negative, same day") << qint64(-7) << true << u"经文 0"_s;
        QTest::newRow("negative, new day") << qint64(-7) << false << u"经文 0"_s;
        QTest::newRow("huge, new day") << std::numeric_limits<qint64>::max() << false << u"经文 2"_s;
    }
    void storedPointerOutOfRange() {
        QFETCH(qint64, stored);
        QFETCH(bool, sameDay);
        QFETCH(QString, ref);
        Fixture f;
        f.p->prefs().setInt(DevotionalService::kPtrKey, stored);
        // The Monday key makes the stored pointer count as today's; the Sunday key forces a
        // new-day step.
        f.p->prefs().setString(DevotionalService::kDateKey, sameDay ? u"2026-3-2"_s : u"2026-3-1"_s);
        QCOMPARE(f.today().lamp->ref, ref);
    }

    void sourceLabel() {
        Fixture f;
        DevotionalEntry e = f.today(); // lamp 1: stage_01, 1.2
        // Built from the stage number taken from the id, the stage theme and the section, joined
        // by " · ".
        QCOMPARE(e.sourceLabel, u"第1程 · 启程 · 1.2"_s);
        // An empty theme comes from the title before the bar; a stage without an entry has none.
        LampEntry second;
        second.stage = u"stage_02"_s;
        second.section = u"2.1"_s;
        // With an empty theme the part of the title before the full-width bar "｜" is used.
        QCOMPARE(DevotionalService::sourceLabelFor(second, {u""_s, u"旷野｜在荒凉处"_s}),
                 u"第2程 · 旷野 · 2.1"_s);
        LampEntry unknown;
        unknown.stage = u"stage_x"_s;
        unknown.section = u"3.2"_s;
        // An id with no number and no stage entry leaves both parts empty but keeps the
        // separators.
        QCOMPARE(DevotionalService::sourceLabelFor(unknown, {}), u"第程 ·  · 3.2"_s);
    }

    // With no lamps at all the entry is a fixed fallback and no pointer is written.
    void emptyLampIndexGivesTheFallback() {
        Fixture f(0);
        const DevotionalEntry e = f.today();
        QVERIFY(!e.isSunday && !e.lamp);
        QCOMPARE(e.title, u"今日亮光"_s);
        QCOMPARE(e.shownRef(), u"诗篇 23:1"_s);
        QCOMPARE(e.shownText(), u"耶和华是我的牧者，我必不至缺乏。"_s);
        QCOMPARE(e.note, u"亮光经文暂未加载，请稍后再来。"_s);
        QVERIFY(e.sourceLabel.isEmpty());
        QVERIFY(!f.p->prefs().contains(DevotionalService::kPtrKey));
    }

    void badLampFilesFailAndAreReadAgain_data() {
        QTest::addColumn<QByteArray>("lamps");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not JSON") << QByteArray("{\"lamps\": [");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("lamps not a list") << QByteArray(R"({"lamps":{}})");
        QTest::newRow("element not an object") << QByteArray(R"({"lamps":["x"]})");
        QTest::newRow("field of the wrong type") << QByteArray(R"({"lamps":[{"ref":1}]})");
    }
    void badLampFilesFailAndAreReadAgain() {
        QFETCH(QByteArray, lamps);
        Fixture f;
        // The "missing" row has empty bytes, so the path is marked missing in CourseFiles instead
        // of being stored as an empty file.
        if (lamps.isEmpty())
            f.files.missing.insert(DevotionalService::kLampsPath);
        else
            f.files.files.insert(DevotionalService::kLampsPath, lamps);
        // A failed load must not store a pointer, so the next good load starts fresh.
        QVERIFY_THROWS_EXCEPTION(std::exception, f.today());
        QVERIFY(!f.p->prefs().contains(DevotionalService::kPtrKey));
        f.files.missing.clear();
        f.files.files.insert(DevotionalService::kLampsPath, lampsJson(3));
        QCOMPARE(f.today().lamp->ref, u"经文 1"_s);
        // Two reads prove the failure was not cached: the second call read the repaired file
        // again.
        QCOMPARE(f.files.reads.value(DevotionalService::kLampsPath), 2);
    }

    void badStageFileFailsAfterThePointerMoved() {
        Fixture f;
        f.files.files.insert(DevotionalService::kStagesPath, R"({"stages":{"stage_01":"启程"}})");
        QVERIFY_THROWS_EXCEPTION(std::exception, f.today());
        // The pointer is written before the stage table fails to load, so it reads 1 after the
        // throw.
        QCOMPARE(f.p->prefs().getInt(DevotionalService::kPtrKey), 1);
        // A second call on the same day hits the same failure and does not step the pointer again.
        QVERIFY_THROWS_EXCEPTION(std::exception, f.today());
        QCOMPARE(f.p->prefs().getInt(DevotionalService::kPtrKey), 1);
    }

    void withoutAPendingGateTheReadLogIsNotAsked() {
        Fixture f;
        f.p->startService();
        // A gate at or below this version is no pending update.
        f.p->prefs().setInt(AccessService::kUpdateGateKey, Platform::config().versionCode);
        test::runTask(AccessService::loadUpdateGate());
        f.today();
        // No history pull is recorded and no call is left in flight, so the read log was never
        // fetched.
        QVERIFY(!AccessService::lastHistoryPull());
        QCOMPARE(f.p->callsInFlight(), 0);
    }

    void pendingGateDrawsFromReadSections() {
        Fixture f;
        // A gate above the app's version code makes an update pending, which turns on the
        // read-section pool.
        f.p->prefs().setInt(AccessService::kUpdateGateKey, Platform::config().versionCode + 4);
        test::runTask(AccessService::loadUpdateGate());
        // Read: 1.2 (lamp 1) and 2.2 (lamp 3).
        f.p->prefs().setString(AccessService::kReadMapKey, uR"({"stage_01.1.2":100,"stage_02.2.2":200})"_s);
        QCOMPARE(f.today().lamp->ref, u"经文 3"_s); // the pool's second
        QVERIFY(AccessService::lastHistoryPull());
        // When the pool is smaller than the stored pointer on the same day, the last of the pool.
        f.p->prefs().setInt(DevotionalService::kPtrKey, 4);
        QCOMPARE(f.today().lamp->ref, u"经文 3"_s);
    }

    void pendingGateWithNothingReadDrawsFromAll() {
        Fixture f;
        f.p->prefs().setInt(AccessService::kUpdateGateKey, Platform::config().versionCode + 1);
        test::runTask(AccessService::loadUpdateGate());
        // An empty read map leaves all six lamps in the pool, so pointer 1 gives lamp 1.
        QCOMPARE(f.today().lamp->ref, u"经文 1"_s);
    }

    void failingStoreFailsToday() {
        Fixture f;
        // The pointer cannot be stored, and today() throws instead of showing an unsaved lamp.
        f.p->memoryPrefs()->failWrites = true;
        QVERIFY_THROWS_EXCEPTION(std::exception, f.today());
    }

    // A save into a damaged index keeps the other notes' entries.
    void noteIndexRepair() {
        Fixture f;
        PreferencesStore& prefs = f.p->prefs();
        const QString a = u"devotional_note_周日 · 去线下见面::周日：去线下，见肢体"_s;
        const QString b = u"devotional_note_亮光::旧的一篇"_s;
        const QString blank = u"devotional_note_亮光::空的"_s;
        prefs.setString(b, u"旧的心得"_s);
        // A note holding only spaces is left out of the rebuilt index, which ends with two
        // entries.
        prefs.setString(blank, u"  "_s);
        // Index text cut off mid-object, so it cannot be parsed and must be rebuilt from the
        // stored notes.
        prefs.setString(DevotionalNoteStore::indexKey(), u"{\"devotional_note_亮光::旧的一篇\": "_s);
        // In these tests persist answers true when a note is created or emptied and false when a
        // stored note is edited.
        QVERIFY(DevotionalNoteStore::persist(a, u"新的"_s));
        const Json index = Json::parse(prefs.getString(DevotionalNoteStore::indexKey())->toStdString());
        QVERIFY(index.is_object());
        QCOMPARE(index.size(), size_t(2));
        QVERIFY(index.contains(a.toStdString()));
        QVERIFY(index.contains(b.toStdString()));
        // A sound index keeps its times; emptying a note removes it and leaves its entry.
        f.p->clock.advance(60'000);
        const std::string bTime = index[b.toStdString()];
        QVERIFY(DevotionalNoteStore::persist(a, u" "_s));
        QVERIFY(!prefs.contains(a));
        const Json after = Json::parse(prefs.getString(DevotionalNoteStore::indexKey())->toStdString());
        QCOMPARE(after, index);
        // An edit of b rewrites only b's time; a's entry stays as the repaired index had it.
        QVERIFY(!DevotionalNoteStore::persist(b, u"改过"_s));
        const Json later = Json::parse(prefs.getString(DevotionalNoteStore::indexKey())->toStdString());
        QCOMPARE(later[a.toStdString()], index[a.toStdString()]);
        QVERIFY(later[b.toStdString()] != bTime);
    }

    // Saves reuse the index they wrote last; one written by anything else (a backup import) is read anew.
    void indexWrittenElsewhereIsReadAgain() {
        Fixture f;
        PreferencesStore& prefs = f.p->prefs();
        const QString a = u"devotional_note_亮光::一"_s;
        QVERIFY(DevotionalNoteStore::persist(a, u"x"_s));
        // Stands for an import that replaces the index with a single entry.
        prefs.setString(DevotionalNoteStore::indexKey(),
                        u"{\"devotional_note_亮光::导入\":\"2025-01-01T00:00:00\"}"_s);
        // The save reads that index again, so the result holds the imported entry plus a.
        QVERIFY(!DevotionalNoteStore::persist(a, u"xy"_s));
        Json index = Json::parse(prefs.getString(DevotionalNoteStore::indexKey())->toStdString());
        QCOMPARE(index.size(), size_t(2));
        QCOMPARE(index["devotional_note_亮光::导入"], Json("2025-01-01T00:00:00"));
        // A failed write keeps the stored index; the next save starts from it.
        prefs.remove(DevotionalNoteStore::indexKey());
        f.p->memoryPrefs()->failWrites = true;
        QVERIFY(!DevotionalNoteStore::persist(a, u"xyz"_s));
        f.p->memoryPrefs()->failWrites = false;
        QVERIFY(!prefs.contains(DevotionalNoteStore::indexKey()));
        QVERIFY(!DevotionalNoteStore::persist(a, u"xyzw"_s));
        index = Json::parse(prefs.getString(DevotionalNoteStore::indexKey())->toStdString());
        // Only a remains: the imported entry from the earlier index was not carried over into the
        // rebuilt one.
        QCOMPARE(index.size(), size_t(1));
        QVERIFY(index.contains(toStd(a)));
    }

    // A save of the text already stored writes nothing and keeps the note's time.
    void unchangedNoteKeepsItsTime() {
        Fixture f;
        PreferencesStore& prefs = f.p->prefs();
        const QString a = u"devotional_note_亮光::一"_s;
        QVERIFY(DevotionalNoteStore::save(a, u"原文"_s).saved);
        const QString index = *prefs.getString(DevotionalNoteStore::indexKey());
        // Counts writes to the memory store, so the checks below can show that nothing was
        // written.
        const int writes = f.p->memoryPrefs()->writes;
        // An hour later, so a rewritten index would carry a new time.
        f.p->clock.advance(3'600'000);
        const DevotionalNoteStore::SaveResult same = DevotionalNoteStore::save(a, u"原文"_s);
        QVERIFY(same.saved);
        QVERIFY(!same.flipped);
        QCOMPARE(prefs.getString(DevotionalNoteStore::indexKey()), index);
        QCOMPARE(f.p->memoryPrefs()->writes, writes);
        // A blank note that is not stored: nothing to remove, nothing written.
        QVERIFY(DevotionalNoteStore::save(u"devotional_note_亮光::无"_s, u" "_s).saved);
        QCOMPARE(f.p->memoryPrefs()->writes, writes);
    }

    // A store that refuses the write says so; the stored note and index stay.
    void refusedSaveIsReported() {
        Fixture f;
        PreferencesStore& prefs = f.p->prefs();
        const QString a = u"devotional_note_亮光::一"_s;
        QVERIFY(DevotionalNoteStore::save(a, u"原文"_s).saved);
        f.p->memoryPrefs()->failWrites = true;
        // Both an edit and an empty text, which would remove the note, must report failure.
        for (const QString& text : {u"改过"_s, u""_s}) {
            const DevotionalNoteStore::SaveResult r = DevotionalNoteStore::save(a, text);
            QVERIFY(!r.saved);
            QVERIFY(!r.flipped);
        }
        f.p->memoryPrefs()->failWrites = false;
        QCOMPARE(prefs.getString(a), u"原文"_s);
    }

    // A damaged index is rebuilt once, dated at that listing, and stored: later listings keep those times.
    void damagedIndexIsStoredOnce() {
        Fixture f;
        PreferencesStore& prefs = f.p->prefs();
        prefs.setString(u"devotional_note_亮光::一"_s, u"甲"_s);
        prefs.setString(u"devotional_note_亮光::二"_s, u"乙"_s);
        // The damaged index lists only one of the two stored notes, so listDated has to rebuild
        // it.
        prefs.setString(DevotionalNoteStore::indexKey(), u"{\"devotional_note_亮光::一\":"_s);
        const auto first = DevotionalNoteStore::listDated();
        QCOMPARE(first.size(), 2);
        const auto stored = parseJsonObject(prefs.getString(DevotionalNoteStore::indexKey())->toUtf8());
        QVERIFY(stored);
        QCOMPARE(stored->size(), size_t(2));
        // The stored index carries the same time that the first listing reported.
        QCOMPARE((*stored)["devotional_note_亮光::一"], Json(toStd(first[0].time)));
        const int writes = f.p->memoryPrefs()->writes;
        f.p->clock.advance(3'600'000);
        const auto second = DevotionalNoteStore::listDated();
        QCOMPARE(second[0].time, first[0].time);
        QCOMPARE(second[1].time, first[1].time);
        // The second listing an hour later keeps both times and writes nothing.
        QCOMPARE(f.p->memoryPrefs()->writes, writes);
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestDevotionalService)
#include "tst_devotional_service.moc"
