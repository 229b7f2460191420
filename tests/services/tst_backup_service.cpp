/*
 * Tests the personal-data backup. It exports the preference keys that BackupService counts as
 * personal into a text of marker-delimited blocks, and imports that text, or an older JSON object
 * with a "data" member, back into the store. The tests cover merging of list values, detection of
 * texts cut short, refusal of unreadable or oversized input, and a failed write that leaves
 * nothing behind. Each test builds a TestPlatform whose store the static BackupService calls then
 * read and write, and waits for asynchronous work through test::runTask. The helpers snapshot a
 * store, capture an import's format-error message, and run SQL on the SQLite file through a second
 * connection.
 */
#include "core/json_util.h"
#include "platform/read_only_preferences_store.h"
#include "platform/sqlite_preferences_store.h"
#include "services/backup_service.h"
#include "support/held_pool.h"
#include "support/test_platform.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

using Snapshot = QMap<QString, PrefValue>;

// Copies every key and its value into a sorted map, so that two stores can be compared with one
// QCOMPARE. It dereferences get() for each key that keys() lists, so every listed key must have a
// value.
Snapshot snapshot(PreferencesStore& prefs) {
    Snapshot out;
    for (const QString& k : prefs.keys())
        out.insert(k, *prefs.get(k));
    return out;
}

// Backs the platform's preferences with a SQLite file, so that a test can reopen that file and see
// what was actually persisted.
test::TestPlatform::Options onSqlite() {
    test::TestPlatform::Options o;
    o.sqlitePrefs = true;
    return o;
}

// The format error's message of an import, "" when it went through.
QString importFailure(const QString& text) {
    try {
        // runTask waits for the import to finish. Only BackupFormatError is caught here, so a
        // StoreError or any other exception still escapes and fails the test.
        test::runTask(BackupService::importPersonalData(text));
    } catch (const BackupFormatError& e) {
        return e.message();
    }
    return QString();
}

// Runs SQL on the store's file beside the store's own connection.
void onFile(const QString& path, const QString& sql) {
    {
        // The connection has its own name, so it does not replace the store's connection. db and q
        // live in an inner scope so that both are gone before removeDatabase runs, because Qt
        // warns when a connection is removed while still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(u"QSQLITE"_s, u"side"_s);
        db.setDatabaseName(path);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
    }
    QSqlDatabase::removeDatabase(u"side"_s);
}

// A note key with non-ASCII text and "::", which must survive being written into a marker line and
// read back.
const QString kNote = u"devotional_note_每日亮光::第一天"_s;
const QString kPrayers = uR"([{"id":"1","title":"本机","createdAt":"2026-03-01T00:00:00"}])"_s;
// Versions of one item on this device and in a backup; "c" is in both.
const QString kVersionsA =
    uR"([{"id":"a","text":"本机一","createdAt":"2026-01-01T08:00:00.000"},{"id":"c","text":"本机三","createdAt":"2026-01-03T08:00:00.000"}])"_s;
// Lists its items newest first and repeats version "c" from kVersionsA, so a merge has to both
// sort the items and drop duplicate ids.
const QString kVersionsB =
    uR"([{"id":"d","text":"备份四","createdAt":"2026-01-04T08:00:00.000"},{"id":"c","text":"本机三","createdAt":"2026-01-03T08:00:00.000"},{"id":"b","text":"备份二","createdAt":"2026-01-02T08:00:00.000"}])"_s;

} // namespace

class TstBackupService : public QObject {
    Q_OBJECT
private slots:
    void personalKeys() {
        // Covers the exact personal names and one example of each personal prefix. The rejected
        // keys below are near misses: another list suffix, a different case, and a prefix that
        // only looks like one of the insight prefixes.
        for (const char* key : {"devotional_note_x::y", "devotional_note_index", "devotional_notes",
                                "my_prayers_v1", "reflection_s_1_1", "actionplan_cell_s_1_0_1_1",
                                "actionplan_s_1_1", "insight_s_1_1", "insightw_s_1_1", "insightf_s_1_1"})
            QVERIFY2(BackupService::isPersonalKey(QString::fromUtf8(key)), key);
        for (const char* key :
             {"my_prayer_draft", "my_prayers_v2", "insightx_s", "reader_font_size", "Reflection_a"})
            QVERIFY2(!BackupService::isPersonalKey(QString::fromUtf8(key)), key);
    }

    // Export, then import into the same store after its personal keys are gone, and into a fresh
    // device: every personal key comes back with its value, in the real SQLite file.
    void roundTrip_data() {
        // Each row is a flat list of alternating keys and values, which roundTrip reads two
        // entries at a time.
        QTest::addColumn<QStringList>("keysAndValues");
        const QString big(100000, u'长');
        // Leading ideographic spaces and blanks around a cell value must come back as written, so
        // the format may not trim values.
        QTest::newRow("indents and cells") << QStringList{
            kNote, u"　　第一段。\n　　第二段。"_s, u"actionplan_cell_stage_03_3.2_0_1_2"_s, u"  留白  "_s};
        // Holds a CR LF and a lone CR; roundTrip expects both to return as LF.
        QTest::newRow("crlf inside") << QStringList{kNote, u"一\r\n二\r三"_s};
        // The note value contains a line shaped exactly like a block marker and one escaped with a
        // leading backslash. Both must stay inside the note, and the blocks before and after it
        // must still be read as their own keys.
        QTest::newRow("marker-like line, keys before and after the note") << QStringList{
            u"actionplan_stage_03_3.2_1"_s,
            uR"([{"id":"a","text":"计划","createdAt":"2026-03-01T08:00:00.000"}])"_s,
            kNote,
            u"前言\n── 键 actionplan_stage_03_3.2_1 ──\n\\── 键 reflection_stage_03_3.2_1 ──\n后记"_s,
            u"reflection_stage_03_3.2_1"_s,
            uR"([{"id":"b","text":"反思","createdAt":"2026-03-01T08:00:00.000"}])"_s};
        // A line that has no-break and ideographic spaces where a marker has plain spaces, as
        // pasted text may carry. It must stay part of the value.
        QTest::newRow("chat app blanks in a marker-like line")
            << QStringList{kNote, u"──\u00a0键\u3000insight_s_1_1\u00a0──"_s, u"insight_s_1_1"_s, u"[]"_s};
        QTest::newRow("100,000 characters") << QStringList{kNote, big, u"reflection_a"_s, big + u"\n尾"_s};
        // A line that starts like a marker, runs on for a long blank stretch and never closes. It
        // must be kept as plain text.
        QTest::newRow("100,000 blanks inside")
            << QStringList{kNote, u"── 键"_s + QString(100000, u' ') + u"x"_s};
    }
    void roundTrip() {
        QFETCH(QStringList, keysAndValues);
        test::TestPlatform p(onSqlite());
        // reader_font_size is not personal. It is absent from the export count, survives the
        // removal loop, and is dropped from expected before the fresh device is compared.
        p.prefs().setString(u"reader_font_size"_s, u"18"_s);
        for (int i = 0; i < keysAndValues.size(); i += 2)
            p.prefs().setString(keysAndValues[i], keysAndValues[i + 1]);
        Snapshot expected = snapshot(p.prefs());
        // Every value here is a string, so std::get holds. CR LF is replaced first and any
        // remaining CR after it; for example "一\r\n二\r三" becomes "一\n二\n三", which is what an
        // import yields.
        for (auto it = expected.begin(); it != expected.end(); ++it)
            it.value() = std::get<QString>(it.value()).replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');

        const BackupExport exported = test::runTask(BackupService::exportPersonal());
        // One exported key per pair. leftOut is 0 because none of these keys is unfit for a marker
        // line.
        QCOMPARE(exported.keys, keysAndValues.size() / 2);
        QCOMPARE(exported.leftOut, 0);
        // Removes only the personal keys, so the import writes into a store that still holds
        // reader_font_size.
        for (int i = 0; i < keysAndValues.size(); i += 2)
            p.prefs().remove(keysAndValues[i]);
        // importPersonalData resolves to the number of keys written.
        QCOMPARE(test::runTask(BackupService::importPersonalData(exported.text)), keysAndValues.size() / 2);
        QCOMPARE(snapshot(p.prefs()), expected);
        {
            // A second store on the same file, closed at the end of the scope. It shows that the
            // import reached the file and not only memory.
            SqlitePreferencesStore reopened(p.dir.filePath(u"prefs.sqlite"_s));
            QCOMPARE(snapshot(reopened), expected);
        }

        // A fresh platform with an empty store, standing in as a second device.
        test::TestPlatform other(onSqlite());
        QCOMPARE(test::runTask(BackupService::importPersonalData(exported.text)), keysAndValues.size() / 2);
        expected.remove(u"reader_font_size"_s);
        QCOMPARE(snapshot(other.prefs()), expected);
    }

    void exportText() {
        // With an empty store the export is only the two header lines with a count of 0. The
        // export time is fixed here, so the whole text can be compared.
        test::TestPlatform p;
        QCOMPARE(test::runTask(BackupService::exportPersonalText()),
                 u"Lumavo·个人内容备份 v2\n导出于 2026-03-01T09:00:00.000 · 共 0 条\n"_s);
        // A header without any block is not importable; it gives the no-content message.
        QCOMPARE(importFailure(test::runTask(BackupService::exportPersonalText())),
                 u"没找到备份内容，请确认复制完整"_s);

        p.prefs().setString(u"reflection_b"_s, u"b"_s);
        p.prefs().setString(u"devotional_note_a"_s, u"a"_s);
        // Int, double and bool values are written as their text, and a string list as a JSON
        // array.
        p.prefs().setInt(u"insight_n"_s, 7);
        p.prefs().setDouble(u"insightf_r"_s, 0.1);
        p.prefs().setBool(u"insightw_t"_s, true);
        p.prefs().setStringList(u"my_prayers_v1"_s, {u"x"_s, u"\"y"_s});
        // A newline or a trailing blank cannot be written into a marker line, so these two keys
        // are counted in leftOut rather than exported.
        p.prefs().setString(u"devotional_note_bad\nkey"_s, u"lost"_s);
        p.prefs().setString(u"devotional_note_bad "_s, u"lost"_s);
        // Not a personal key, so it is neither exported nor counted.
        p.prefs().setString(u"my_prayer_draft"_s, u"draft"_s);
        const BackupExport e = test::runTask(BackupService::exportPersonal());
        // The 6 keys are reflection_b, devotional_note_a, insight_n, insightf_r, insightw_t and
        // my_prayers_v1, plus 2 left out.
        QCOMPARE(e.leftOut, 2);
        QCOMPARE(e.keys, 6);
        // From the third line on, the blocks follow sorted by key, each as a marker line and then
        // the value. The embedded quote in the list is escaped as JSON.
        QCOMPARE(e.text.section(u'\n', 2),
                 u"── 键 devotional_note_a ──\na\n── 键 insight_n ──\n7\n── 键 insightf_r ──\n0.1\n"
                 "── 键 insightw_t ──\ntrue\n── 键 my_prayers_v1 ──\n[\"x\",\"\\\"y\"]\n"
                 "── 键 reflection_b ──\nb\n"_s);
        // The second line states the same count as e.keys.
        QCOMPARE(e.text.section(u'\n', 1, 1), u"导出于 2026-03-01T09:00:00.000 · 共 6 条"_s);
    }

    // Version 1 values keep their kinds; numbers beyond 64 bits are reals, lone surrogates U+FFFD.
    void versionOneValues() {
        test::TestPlatform p(onSqlite());
        // Blanks around the object are allowed. Of the data members, every insight_ key is
        // personal and "other" is not.
        const QString text = uR"( {"app":"x","data":{"insight_i":-5,"insight_r":1.0,"insight_b":false,
            "insight_u":18446744073709551615,"insight_h":123456789012345678901234,"insight_n":null,
            "insight_l":["a",1],"insight_o":{"z":1,"a":2},"insight_s":"\ud83dx\ud83d\ude00","other":"no"}} )"_s;
        // 9 is every insight_ member; "other" is skipped.
        QCOMPARE(test::runTask(BackupService::importPersonalData(text)), 9);
        const PreferencesStore& s = p.prefs();
        QCOMPARE(s.getInt(u"insight_i"_s), -5);
        QCOMPARE(s.getDouble(u"insight_r"_s), 1.0);
        QCOMPARE(s.getBool(u"insight_b"_s), false);
        // 18446744073709551615 does not fit a signed 64-bit integer, so it is stored as a double,
        // as is the 24-digit number.
        QCOMPARE(s.getDouble(u"insight_u"_s), 18446744073709551615.0);
        QCOMPARE(s.getDouble(u"insight_h"_s), 123456789012345678901234.0);
        // null is stored as the text "null", and arrays and objects as compact JSON that keeps
        // member order, "z" before "a".
        QCOMPARE(s.getString(u"insight_n"_s), u"null"_s);
        QCOMPARE(s.getString(u"insight_l"_s), uR"(["a",1])"_s);
        QCOMPARE(s.getString(u"insight_o"_s), uR"({"z":1,"a":2})"_s);
        // The lone high surrogate becomes U+FFFD and the complete pair is kept.
        QCOMPARE(s.getString(u"insight_s"_s), u"\ufffdx\U0001F600"_s);
        QVERIFY(!s.contains(u"other"_s));
        // parseBackupText returns pairs in text order, including non-personal keys; those are only
        // filtered out on import.
        const BackupData order = BackupService::parseBackupText(text);
        QCOMPARE(order.first().first, u"insight_i"_s);
        QCOMPARE(order.last().first, u"other"_s);
    }

    // A NUL makes the text no JSON: what can be salvaged from it is, as from a cut-off one.
    void versionOneWithANul() {
        test::TestPlatform p;
        const QString text = u"{\"data\":{\"reflection_a\":\"1\",\"insight_b\":2}}\u0000x"_s;
        // Only the string member reflection_a is salvaged; insight_b, whose value is a number, is
        // not written.
        QCOMPARE(test::runTask(BackupService::importPersonalData(text)), 1);
        QCOMPARE(p.prefs().getString(u"reflection_a"_s), u"1"_s);
        QVERIFY(!p.prefs().contains(u"insight_b"_s));
    }

    void cutVersionOne() {
        test::TestPlatform p;
        // The text stops inside the string of insight_c.
        const QString text =
            u"{\"data\":{\"reflection_a\":\"[{\\\"id\\\":\\\"1\\\"}]\",\"reader_x\":\"1\",\"devotional_note_b\":\"甲\\n乙\",\"insight_c\":\"cu"_s;
        // Of the complete string members, reflection_a and the note are written, with their
        // escapes decoded. reader_x is not personal and insight_c is cut off, which gives 2.
        QCOMPARE(test::runTask(BackupService::importPersonalData(text)), 2);
        QCOMPARE(p.prefs().getString(u"reflection_a"_s), uR"([{"id":"1"}])"_s);
        QCOMPARE(p.prefs().getString(u"devotional_note_b"_s), u"甲\n乙"_s);
        QCOMPARE(p.prefs().keys().size(), 2);
    }

    void twoBlocksOfOneKey() {
        test::TestPlatform p;
        // reflection_a appears in two blocks; the later value, "3", is the one kept.
        const QString text = u"── 键 reflection_a ──\n1\n── 键 insight_b ──\n2\n── 键 reflection_a ──\n3\n"_s;
        QCOMPARE(test::runTask(BackupService::importPersonalData(text)), 2);
        QCOMPARE(p.prefs().getString(u"reflection_a"_s), u"3"_s);
        // Two writes for two distinct keys, not three for three blocks.
        QCOMPARE(p.memoryPrefs()->writes, 2);
    }

    void formatErrors_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // Blanks include the ideographic space and newlines, so this text counts as empty.
        QTest::newRow("blank") << u" \u3000\n"_s << u"备份内容是空的"_s;
        QTest::newRow("broken json") << u"{\"data\": {\"x\""_s << u"备份格式不正确"_s;
        // Not JSON (nlohmann would stop at the NUL and take the object before it), and nothing to salvage.
        QTest::newRow("json with a NUL")
            << u"{\"data\":{\"reader_x\":\"1\"}}\u0000x"_s << u"备份格式不正确"_s;
        // These rows parse, but none yields a personal key, so all get the same message.
        QTest::newRow("no data") << u"{\"x\":1}"_s << u"备份内容为空或格式不正确"_s;
        QTest::newRow("data not an object") << u"{\"data\":[]}"_s << u"备份内容为空或格式不正确"_s;
        QTest::newRow("empty data") << u"{\"data\":{}}"_s << u"备份内容为空或格式不正确"_s;
        QTest::newRow("only other keys") << u"{\"data\":{\"reader_x\":1}}"_s << u"备份内容为空或格式不正确"_s;
        QTest::newRow("blocks of other keys") << u"── 键 reader_x ──\n1\n"_s << u"备份内容为空或格式不正确"_s;
        // A JSON array is not taken as the older form and has no marker, so no backup content is
        // found.
        QTest::newRow("array") << u"[1,2]"_s << u"没找到备份内容，请确认复制完整"_s;
        // A header alone has no block.
        QTest::newRow("no marker") << u"Lumavo·个人内容备份 v2\n导出于 x · 共 1 条\n"_s
                                   << u"没找到备份内容，请确认复制完整"_s;
        // A block whose value is blank does not count as content.
        QTest::newRow("blank block") << u"── 键 reflection_a ──\n \n"_s
                                     << u"没找到备份内容，请确认复制完整"_s;
    }
    void formatErrors() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        test::TestPlatform p;
        p.prefs().setString(u"reflection_a"_s, u"mine"_s);
        QCOMPARE(importFailure(text), message);
        // After any format error, the store holds only the key it had before the import.
        QCOMPARE(p.prefs().keys(), QStringList{u"reflection_a"_s});
    }

    // A write that fails midway writes nothing, in memory or in the file.
    void storeFailureMidway() {
        test::TestPlatform p(onSqlite());
        p.prefs().setString(u"reflection_a"_s, u"old"_s);
        const QString path = p.dir.filePath(u"prefs.sqlite"_s);
        // The trigger aborts only the insert for reflection_c, the third block, after the blocks
        // for reflection_a and reflection_b.
        onFile(path, u"CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'reflection_c' "
                     "BEGIN SELECT RAISE(ABORT, 'refused'); END"_s);
        const QString text =
            u"── 键 reflection_a ──\nnew\n── 键 reflection_b ──\nb\n── 键 reflection_c ──\nc\n"_s;
        // The store failure comes out of the task as a StoreError, not as a format error.
        QVERIFY_THROWS_EXCEPTION(StoreError, test::runTask(BackupService::importPersonalData(text)));
        const Snapshot before{{u"reflection_a"_s, u"old"_s}};
        // Neither the new reflection_a nor reflection_b shows in memory.
        QCOMPARE(snapshot(p.prefs()), before);
        onFile(path, u"DROP TRIGGER refuse"_s);
        // Reading the file again shows that the partial writes were not committed.
        SqlitePreferencesStore reopened(path);
        QCOMPARE(snapshot(reopened), before);
    }

    void readOnlyStoreRefuses() {
        ReadOnlyPreferencesStore store({{u"reflection_a"_s, u"old"_s}});
        // setMany throws and the stored value stays as it was.
        QVERIFY_THROWS_EXCEPTION(StoreError, store.setMany({{u"reflection_a"_s, u"new"_s}}));
        QCOMPARE(store.getString(u"reflection_a"_s), u"old"_s);
    }

    // The prayer list and the note index take the backup's items over this device's and keep the rest.
    void mergesPrayersAndNoteIndex() {
        test::TestPlatform p;
        // The device list is newest first and includes a non-object item, "loose".
        p.prefs().setString(
            u"my_prayers_v1"_s,
            uR"([{"id":"5","title":"本机新","createdAt":"2026-03-05T00:00:00"},{"id":"2","title":"本机旧版","createdAt":"2026-03-02T00:00:00"},{"id":"0","title":"本机最旧","createdAt":"2026-02-01T00:00:00"},"loose"])"_s);
        p.prefs().setString(u"devotional_note_index"_s,
                            uR"({"devotional_note_a":"t1","devotional_note_mine":"t2"})"_s);
        p.prefs().setString(u"reflection_a"_s, u"[1]"_s);
        // The backup brings id 3 as new, id 2 with another title, and its own "loose".
        const QString text = uR"(── 键 my_prayers_v1 ──
[{"id":"3","title":"备份","createdAt":"2026-03-03T00:00:00"},{"id":"2","title":"备份版","createdAt":"2026-03-02T00:00:00"},"loose"]
── 键 devotional_note_index ──
{"devotional_note_a":"t9","devotional_note_b":"t3"}
── 键 reflection_a ──
[2]
)"_s;
        QCOMPARE(test::runTask(BackupService::importPersonalData(text)), 3);
        // Items with ids stay newest first by createdAt, the backup's version of id 2 replaces the
        // device's, and only one "loose" remains.
        QCOMPARE(
            p.prefs().getString(u"my_prayers_v1"_s),
            uR"([{"id":"5","title":"本机新","createdAt":"2026-03-05T00:00:00"},{"id":"3","title":"备份","createdAt":"2026-03-03T00:00:00"},{"id":"2","title":"备份版","createdAt":"2026-03-02T00:00:00"},"loose",{"id":"0","title":"本机最旧","createdAt":"2026-02-01T00:00:00"}])"_s);
        // The index objects are merged by member: the backup's value wins for devotional_note_a,
        // devotional_note_mine is kept, and members come out sorted.
        QCOMPARE(p.prefs().getString(u"devotional_note_index"_s),
                 uR"({"devotional_note_a":"t9","devotional_note_b":"t3","devotional_note_mine":"t2"})"_s);
        // Here the backup's [2] replaces the device's [1].
        QCOMPARE(p.prefs().getString(u"reflection_a"_s), u"[2]"_s);

        // A device value that is no list is replaced.
        p.prefs().setString(u"my_prayers_v1"_s, u"broken"_s);
        // The device's "broken" is not a list, so the backup's empty list takes its place.
        QCOMPARE(test::runTask(BackupService::importPersonalData(u"── 键 my_prayers_v1 ──\n[]"_s)), 1);
        QCOMPARE(p.prefs().getString(u"my_prayers_v1"_s), u"[]"_s);
    }

    // A version 2 text with fewer blocks than its second line counts was cut off: the last block read is
    // left out and the import says so; the device keeps its own value under that key.
    void cutVersionTwo_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("written");
        QTest::addColumn<QString>("prayers");
        // The header declares 3 blocks; each row brings fewer.
        const QString head = u"Lumavo·个人内容备份 v2\n导出于 2026-03-01T09:00:00.000 · 共 3 条\n"_s;
        const QString reflection = u"── 键 reflection_a ──\n"_s + kVersionsB + u"\n"_s;
        // Two blocks arrive. The second stops inside the prayer list and is dropped, so only
        // reflection_a is written and the device keeps kPrayers.
        QTest::newRow("inside the prayer list")
            << head + reflection + u"── 键 my_prayers_v1 ──\n[{\"id\":\"9\",\"title\":\"备"_s << 1
            << kPrayers;
        // The partial third marker does not count as a block, so the prayer block is the last one
        // read and is dropped, even though its "[]" is complete.
        QTest::newRow("inside a marker line")
            << head + reflection + u"── 键 my_prayers_v1 ──\n[]\n── 键 reflection_"_s << 1 << kPrayers;
        // Every line ends in CR LF and the text ends cleanly, but 2 of 3 blocks still marks it cut
        // off, so the note block is dropped too.
        QTest::newRow("after a block, CRLF")
            << QString(head + reflection + u"── 键 devotional_note_x ──\n笔记\n"_s)
                   .replace(u"\n"_s, u"\r\n"_s)
            << 1 << kPrayers;
    }
    void cutVersionTwo() {
        QFETCH(QString, text);
        QFETCH(int, written);
        QFETCH(QString, prayers);
        test::TestPlatform p;
        p.prefs().setString(u"my_prayers_v1"_s, kPrayers);
        // importPersonal resolves to a BackupImport with counts, while importPersonalData gives
        // only the number written.
        const BackupImport result = test::runTask(BackupService::importPersonal(text));
        QCOMPARE(result.written, written);
        QVERIFY(result.cutOff);
        QCOMPARE(result.declared, 3);
        QCOMPARE(result.arrived, 2);
        QCOMPARE(p.prefs().getString(u"my_prayers_v1"_s), prayers);
        QVERIFY(!p.prefs().contains(u"devotional_note_x"_s));
        // The device had no reflection_a, so the backup's list is stored as it is.
        QCOMPARE(p.prefs().getString(u"reflection_a"_s), kVersionsB);
        // The whole text, with as many blocks as it counts, is no cut text.
        const BackupImport whole = test::runTask(BackupService::importPersonal(
            u"Lumavo·个人内容备份 v2\n导出于 x · 共 1 条\n── 键 devotional_note_x ──\n笔记\n"_s));
        QCOMPARE(whole.written, 1);
        QVERIFY(!whole.cutOff);
        // Nothing left once the cut block goes.
        QCOMPARE(importFailure(u"Lumavo·个人内容备份 v2\n导出于 x · 共 2 条\n── 键 reflection_a ──\n[{"_s),
                 u"没找到备份内容，请确认复制完整"_s);
    }

    // A text that lost its middle joins the block before the gap with what follows it: from a cut text, a
    // note or plan cell the device holds with another value keeps the device's, keys it lacks are added,
    // and the lists are still merged.
    void cutTextKeepsTheDevicesPlainValues() {
        test::TestPlatform p(onSqlite());
        const QString cell = u"actionplan_cell_stage_01_1.1_0_1_1"_s;
        p.prefs().setString(kNote, u"本机笔记"_s);
        p.prefs().setString(cell, u"本机计划"_s);
        p.prefs().setString(u"devotional_note_same"_s, u"相同"_s);
        p.prefs().setString(u"reflection_a"_s, kVersionsA);
        // The note value joins the start of one note with the end of another, as left by a gap in
        // the text. The last block is cut inside its value.
        const QString text = u"Lumavo·个人内容备份 v2\n导出于 x · 共 10 条\n"
                             u"── 键 "_s +
                             kNote +
                             u" ──\n第一篇的开头\n第五篇的结尾\n"
                             u"── 键 "_s +
                             cell +
                             u" ──\n备份计划\n"
                             u"── 键 devotional_note_same ──\n相同\n"
                             u"── 键 devotional_note_new ──\n新笔记\n"
                             u"── 键 reflection_a ──\n"_s +
                             kVersionsB + u"\n── 键 devotional_note_last ──\n最后一篇的开"_s;
        const BackupImport result = test::runTask(BackupService::importPersonal(text));
        QVERIFY(result.cutOff);
        QCOMPARE(result.declared, 10);
        // Six blocks arrive; the last is dropped as cut off.
        QCOMPARE(result.arrived, 6);
        // kept counts the note and the cell, whose device values differ from the backup's. written
        // counts devotional_note_same, devotional_note_new and reflection_a.
        QCOMPARE(result.kept, 2);
        QCOMPARE(result.written, 3);
        QCOMPARE(p.prefs().getString(kNote), u"本机笔记"_s);
        QCOMPARE(p.prefs().getString(cell), u"本机计划"_s);
        QCOMPARE(p.prefs().getString(u"devotional_note_same"_s), u"相同"_s);
        QCOMPARE(p.prefs().getString(u"devotional_note_new"_s), u"新笔记"_s);
        QVERIFY(!p.prefs().contains(u"devotional_note_last"_s));
        // The device's a and c, joined with the backup's d and b and with c kept once, give 4
        // versions.
        QCOMPARE(parseJson(p.prefs().getString(u"reflection_a"_s)->toUtf8())->size(), std::size_t(4));

        // A whole text still takes the backup's plain values.
        const BackupImport whole = test::runTask(BackupService::importPersonal(
            u"Lumavo·个人内容备份 v2\n导出于 x · 共 1 条\n── 键 "_s + kNote + u" ──\n备份笔记\n"_s));
        // With as many blocks as declared, nothing is kept and the backup's note replaces the
        // device's.
        QCOMPARE(whole.kept, 0);
        QCOMPARE(p.prefs().getString(kNote), u"备份笔记"_s);
    }

    // A value that should be JSON and does not decode (cut, garbled or hostile) never replaces what the
    // device holds under its key; the import counts it apart.
    void unreadableJsonKeepsTheStoredValue_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("prayer list cut") << u"my_prayers_v1"_s << u"[{\"id\":\"9\",\"ti"_s;
        QTest::newRow("prayer list not a list") << u"my_prayers_v1"_s << u"{\"id\":\"9\"}"_s;
        QTest::newRow("note index cut") << u"devotional_note_index"_s << u"{\"devotional_note_a\":\"t"_s;
        QTest::newRow("note index a list") << u"devotional_note_index"_s << u"[]"_s;
        QTest::newRow("answer cut") << u"reflection_stage_01_1.1_1"_s << u"[{\"id\":\"b\",\"text\":\"半"_s;
        // Plain text where a version list is expected; it is not JSON, so it is unreadable.
        QTest::newRow("challenge hostile") << u"actionplan_stage_01_1.1_1"_s << u"'; DROP TABLE prefs; --"_s;
        QTest::newRow("insight not a list") << u"insightw_stage_01_1.1_1"_s << u"\"文字\""_s;
    }
    void unreadableJsonKeepsTheStoredValue() {
        QFETCH(QString, key);
        QFETCH(QString, value);
        test::TestPlatform p;
        // Each key starts with a valid value of the kind that key holds.
        const QString stored = key == u"my_prayers_v1"_s           ? kPrayers
                               : key == u"devotional_note_index"_s ? u"{\"devotional_note_a\":\"t1\"}"_s
                                                                   : kVersionsA;
        p.prefs().setString(key, stored);
        // The header declares 2 blocks and 2 arrive, so the text is not cut and the bad value
        // counts only as unreadable.
        const QString text = u"Lumavo·个人内容备份 v2\n导出于 x · 共 2 条\n── 键 "_s + key + u" ──\n"_s +
                             value + u"\n── 键 devotional_note_y ──\n好\n"_s;
        const BackupImport result = test::runTask(BackupService::importPersonal(text));
        // Only devotional_note_y is written.
        QCOMPARE(result.written, 1);
        QCOMPARE(result.unreadable, 1);
        QVERIFY(!result.cutOff);
        QCOMPARE(p.prefs().getString(key), stored);
        QCOMPARE(p.prefs().getString(u"devotional_note_y"_s), u"好"_s);
        // A version 1 value of another type over the stored list is refused the same way.
        const BackupImport v1 = test::runTask(BackupService::importPersonal(
            u"{\"data\":{\""_s + key + u"\":5,\"devotional_note_z\":\"z\"}}"_s));
        QCOMPARE(v1.written, 1);
        QCOMPARE(v1.unreadable, 1);
        QCOMPARE(p.prefs().getString(key), stored);
    }

    // Answers, challenges and insights keep this device's versions and gain the backup's, by version id,
    // oldest first as the tiles show them.
    void mergesVersionLists_data() {
        QTest::addColumn<QString>("key");
        // Each row is one of the list kinds whose versions are merged.
        QTest::newRow("answer") << u"reflection_stage_01_1.1_1"_s;
        QTest::newRow("challenge") << u"actionplan_stage_01_1.1_2"_s;
        QTest::newRow("lamp insight") << u"insight_stage_01_1.1_1"_s;
        QTest::newRow("case insight") << u"insightf_stage_01_1.1_3"_s;
    }
    void mergesVersionLists() {
        QFETCH(QString, key);
        test::TestPlatform p;
        p.prefs().setString(key, kVersionsA);
        const QString text = u"── 键 "_s + key + u" ──\n"_s + kVersionsB + u"\n"_s;
        QCOMPARE(test::runTask(BackupService::importPersonalData(text)), 1);
        // The versions are merged by id and ordered oldest first by createdAt, as a, b, c, d, with
        // c once and carrying the device's text.
        QCOMPARE(
            p.prefs().getString(key),
            uR"([{"id":"a","text":"本机一","createdAt":"2026-01-01T08:00:00.000"},{"id":"b","text":"备份二","createdAt":"2026-01-02T08:00:00.000"},{"id":"c","text":"本机三","createdAt":"2026-01-03T08:00:00.000"},{"id":"d","text":"备份四","createdAt":"2026-01-04T08:00:00.000"}])"_s);
        // Importing the same backup again adds nothing.
        const QString once = *p.prefs().getString(key);
        // Every id is already present, so the merged value is unchanged, though the key still
        // counts as written.
        QCOMPARE(test::runTask(BackupService::importPersonalData(text)), 1);
        QCOMPARE(p.prefs().getString(key), once);
        // Plan cells are plain text: the backup's replaces the device's.
        p.prefs().setString(u"actionplan_cell_stage_01_1.1_0_1_1"_s, u"本机"_s);
        // The plan cell is replaced by the backup's value, not merged.
        QCOMPARE(test::runTask(BackupService::importPersonalData(
                     u"── 键 actionplan_cell_stage_01_1.1_0_1_1 ──\n备份\n"_s)),
                 1);
        QCOMPARE(p.prefs().getString(u"actionplan_cell_stage_01_1.1_0_1_1"_s), u"备份"_s);
    }

    // The text is read and merged on a worker: a prayer added on this device before the merge comes back
    // is merged too, not written over.
    void importMergesWhatIsStoredWhenTheMergeComesBack() {
        test::TestPlatform p;
        p.prefs().setString(u"my_prayers_v1"_s, kPrayers);
        // The pool lets the test stop the import's work between reading the text and merging it.
        test::HeldPool pool;
        auto import = BackupService::importPersonal(
            u"── 键 my_prayers_v1 ──\n[{\"id\":\"3\",\"title\":\"备份\",\"createdAt\":\"2026-03-03T00:00:00\"}]\n"_s);
        pool.release();
        QVERIFY(pool.holdAgain()); // the text is read; the merge will wait
        QCoreApplication::processEvents();
        QVERIFY(!import.isReady());
        // A prayer with id 7 is added to the front of the stored list. kPrayers.mid(1) drops its
        // opening bracket so the two lists splice into one array.
        p.prefs().setString(u"my_prayers_v1"_s,
                            uR"([{"id":"7","title":"刚加","createdAt":"2026-03-07T00:00:00"},)"_s +
                                kPrayers.mid(1));
        // The merge now runs against the list that holds id 7, so the result keeps 7 and the
        // device's 1 and adds the backup's 3.
        pool.release();
        QCOMPARE(test::runTask(std::move(import)).written, 1);
        QCOMPARE(
            p.prefs().getString(u"my_prayers_v1"_s),
            uR"([{"id":"7","title":"刚加","createdAt":"2026-03-07T00:00:00"},{"id":"3","title":"备份","createdAt":"2026-03-03T00:00:00"},{"id":"1","title":"本机","createdAt":"2026-03-01T00:00:00"}])"_s);
    }

    // A paste larger than any real backup is refused before it is read, and the limit is named.
    void oversizedPasteIsRefused() {
        test::TestPlatform p;
        p.prefs().setString(u"reflection_a"_s, kVersionsA);
        const qsizetype limit = BackupService::kMaxTextBytes;
        QVERIFY(limit >= 4 * 1024 * 1024);
        // The limit is named in whole MB by integer division; a limit of 4194304 bytes reads as 4.
        const QString message = u"备份文本超过 "_s + QString::number(limit / (1024 * 1024)) +
                                u" MB，不像是本应用导出的备份，没有导入"_s;
        const QString head = u"── 键 reflection_a ──\n"_s;
        // Measured in UTF-8 bytes, as a file of the text would be: CJK text of fewer UTF-16 units.
        QCOMPARE(importFailure(head + QString(limit / 3 + 1, u'长')), message);
        // The older JSON form is measured the same way: limit ASCII bytes plus the wrapper go
        // over.
        QCOMPARE(importFailure(u"{\"data\":{\"reflection_a\":\""_s + QString(limit, u'x') + u"\"}}"_s),
                 message);
        QCOMPARE(p.prefs().getString(u"reflection_a"_s), kVersionsA);
        // The one write is the setup's own; neither refused paste wrote anything.
        QCOMPARE(p.memoryPrefs()->writes, 1);
    }
};

// Provides main with a non-GUI application object, which the QCoreApplication::processEvents call
// in the import test relies on.
QTEST_GUILESS_MAIN(TstBackupService)
#include "tst_backup_service.moc"
