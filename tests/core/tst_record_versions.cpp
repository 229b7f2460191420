/*
 * Checks the record-version helpers: the JSON text that stores a record's versions, decoding of
 * that text, ordering versions by time, and the two time formats (stored stamp and listed time).
 * It also checks new versions and their random ids, the three insight kinds and how a record key
 * maps to one, and the strict integer reader for key numbers. Table-driven slots pair each `_data`
 * method with a test that fetches its columns, so every row runs once.
 */
#include "core/insight_kind.h"
#include "core/json.h"
#include "core/record_keys.h"
#include "core/record_version.h"
#include "core/version_array.h"
#include "core/version_time.h"

#include <QRegularExpression>
#include <QTest>

using namespace lumavo;

// Registering these types with the meta-type system lets QTest data columns hold a list of
// versions and an InsightKind value.
Q_DECLARE_METATYPE(lumavo::RecordVersion)
Q_DECLARE_METATYPE(lumavo::InsightKind)

namespace {
using Versions = QList<RecordVersion>;

// id|text|createdAt per version, for compact tables.
QStringList flat(const Versions& versions) {
    // An empty field leaves nothing between the bars, so a version with only id 5 reads "5||".
    QStringList out;
    for (const auto& v : versions)
        out << v.id + u'|' + v.text + u'|' + v.createdAt;
    return out;
}
} // namespace

class TestRecordVersions : public QObject {
    Q_OBJECT
private slots:
    void encode_data() {
        QTest::addColumn<Versions>("versions");
        QTest::addColumn<QByteArray>("stored");
        QTest::newRow("one, Chinese as is")
            << Versions{{"a1", "今天想到了你 🙏", "2026-03-01T08:05:09.123"}}
            << QByteArray(R"([{"id":"a1","text":"今天想到了你 🙏","createdAt":"2026-03-01T08:05:09.123"}])");
        QTest::newRow("two, oldest first as given")
            << Versions{{"a", "一", "2026-03-01T08:00:00.000"}, {"b", "二", "2026-03-02T08:00:00.000"}}
            << QByteArray(R"([{"id":"a","text":"一","createdAt":"2026-03-01T08:00:00.000"},)"
                          R"({"id":"b","text":"二","createdAt":"2026-03-02T08:00:00.000"}])");
        QTest::newRow("escapes")
            << Versions{{"x", "他说\"走\"\n第二行\\\t\x01", ""}}
            << QByteArray(
                   "[{\"id\":\"x\",\"text\":\"他说\\\"走\\\"\\n第二行\\\\\\t\\u0001\",\"createdAt\":\"\"}]");
        QTest::newRow("none") << Versions{} << QByteArray("[]");
    }
    void encode() {
        QFETCH(Versions, versions);
        QFETCH(QByteArray, stored);
        // Decoding the expected bytes must give back the input list, so every row also proves that
        // encode and decode undo each other.
        QCOMPARE(VersionArray::encode(versions).toUtf8(), stored);
        QCOMPARE(VersionArray::decode(QString::fromUtf8(stored)), versions);
    }

    // Decoding never reports an error: text that is not one complete JSON array gives an empty
    // list. Elements that are not objects are skipped, and missing members read as empty strings.
    void decode_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("versions");
        QTest::newRow("empty text") << "" << QStringList{};
        QTest::newRow("not JSON") << "我的回答" << QStringList{};
        QTest::newRow("cut off") << R"([{"id":"a","text":"x")" << QStringList{};
        QTest::newRow("object, not array") << R"({"id":"a","text":"x","createdAt":"t"})" << QStringList{};
        QTest::newRow("string") << R"("[]")" << QStringList{};
        QTest::newRow("empty array") << "[]" << QStringList{};
        QTest::newRow("no objects") << R"([1,"x",null,[]])" << QStringList{};
        // Only the object survives; its numeric id comes back as the text "5".
        QTest::newRow("number, string and object with numeric id")
            << R"([3,"x",{"id":5}])" << QStringList{"5||"};
        // Members that are not strings become their compact JSON text (1.5, true, the nested
        // array), while null becomes an empty string.
        QTest::newRow("values as text")
            << R"([{"id":null,"text":1.5,"createdAt":true},{"text":[1,{"a":"b"}]}])"
            << QStringList{"|1.5|true", R"(|[1,{"a":"b"}]|)"};
        QTest::newRow("member order and extras ignored")
            << R"([{"createdAt":"t","extra":1,"text":"x","id":"i"}])" << QStringList{"i|x|t"};
        // Only the object's own top-level id, text and createdAt are read; same-named members
        // inside nested values do not replace them.
        QTest::newRow("members of nested values are not ours")
            << R"([{"id":"a","meta":{"id":"z","text":"q"},"list":[{"text":"r"}],"text":"x"}])"
            << QStringList{"a|x|"};
        // With a repeated member the later value wins, so the first object gets id "b" and the
        // second text "2".
        QTest::newRow("a repeated member: the last one")
            << R"([{"id":"a","text":"x","id":"b"},{"text":"y","text":2}])" << QStringList{"b|x|", "|2|"};
        // Anything after the closing bracket, even another valid array, rejects the whole input.
        QTest::newRow("text after the array") << R"([{"id":"a"}] [])" << QStringList{};
        QTest::newRow("stored order kept")
            << R"([{"id":"b","createdAt":"2"},{"id":"a","createdAt":"1"}])" << QStringList{"b||2", "a||1"};
        // Three hundred '[' inside a string are plain text, so they do not count toward the depth
        // limit tested below.
        QTest::newRow("brackets inside strings do not count")
            << "[{\"id\":\"a\",\"text\":\"" + QString(300, QLatin1Char('[')) + "\"}]"
            << QStringList{"a|" + QString(300, QLatin1Char('[')) + "|"};
    }
    void decode() {
        QFETCH(QString, stored);
        QFETCH(QStringList, versions);
        QCOMPARE(flat(VersionArray::decode(stored)), versions);
    }

    // An imported value nested far deeper than anything the app writes must not bring the app down.
    void decodeDeepNestingIsRefused() {
        // A hundred thousand nested arrays exceed the decoder's depth limit and give an empty
        // list. Fifty levels are within it, so the limit lies somewhere between those two depths.
        const QString deep = R"([{"id":"a","text":)" + QString(100000, QLatin1Char('[')) +
                             QString(100000, QLatin1Char(']')) + "}]";
        QCOMPARE(VersionArray::decode(deep), Versions{});
        const QString shallow =
            R"([{"id":"a","text":)" + QString(50, QLatin1Char('[')) + QString(50, QLatin1Char(']')) + "}]";
        QCOMPARE(VersionArray::decode(shallow).size(), 1);
    }

    // Times are compared as plain strings, not parsed. An empty time sorts first, and "not a time"
    // sorts last because 'n' comes after every digit. Versions 1 and 4 have equal times and keep
    // their given order, which shows the sort is stable.
    void sortByTimeIsStablePlainStringOrder() {
        Versions v{{"1", "", "2026-03-01T09:00:00.000"},
                   {"2", "", ""},
                   {"3", "", "2026-03-01T08:59:59.999"},
                   {"4", "", "2026-03-01T09:00:00.000"},
                   {"5", "", "not a time"}};
        VersionArray::sortByTime(v);
        QStringList ids;
        for (const auto& r : v)
            ids << r.id;
        QCOMPARE(ids, (QStringList{"2", "3", "1", "4", "5"}));
    }

    // How a version's time is listed: a zone-less time from its own fields, never shifted (a time the clock
    // skipped in a daylight-saving gap still shows); a zoned one in local time (Asia/Shanghai here).
    void shownTime_data() {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("as the stores write it") << "2026-03-01T08:05:09.123456"
                                                << "2026-03-01 08:05";
        QTest::newRow("in a daylight-saving gap") << "1986-05-04T02:30:00.000"
                                                  << "1986-05-04 02:30";
        QTest::newRow("space for T") << "2026-03-01 23:59:59"
                                     << "2026-03-01 23:59";
        QTest::newRow("date alone") << "2026-03-01"
                                    << "2026-03-01 00:00";
        // The zoned rows assume the process runs at UTC+8: 16:30Z plus eight hours rolls over to
        // 00:30 on the next day. A lower-case z is accepted.
        QTest::newRow("utc shown local") << "2026-03-01T16:30:00z"
                                         << "2026-03-02 00:30";
        // 08:05 at -05:00 is 13:05 UTC, which becomes 21:05 at UTC+8.
        QTest::newRow("offset shown local") << "2026-03-01T08:05:00-05:00"
                                            << "2026-03-01 21:05";
        // The listed year is not padded, so 0999 shows as 999. Seconds and fractions are always
        // dropped from the listed time.
        QTest::newRow("year as a plain number") << "0999-01-02T00:00:00.000"
                                                << "999-01-02 00:00";
        // Text that does not parse is listed unchanged. The same holds for an hour without minutes
        // and for a zone letter after a date alone.
        QTest::newRow("not a time") << "某天"
                                    << "某天";
        QTest::newRow("hour only") << "2026-03-01T08"
                                   << "2026-03-01T08";
        QTest::newRow("zone after a date alone") << "2026-03-01Z"
                                                 << "2026-03-01Z";
    }
    void shownTime() {
        QFETCH(QString, createdAt);
        QFETCH(QString, shown);
        QCOMPARE(VersionTime::shown(createdAt), shown);
    }

    // Stamps are local time as yyyy-MM-ddTHH:mm:ss.zzz, with the year padded to four digits and
    // always three millisecond digits.
    void stamp_data() {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("text");
        QTest::newRow("millis") << QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9, 123))
                                << "2026-03-01T08:05:09.123";
        QTest::newRow("whole second")
            << QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)) << "2026-12-31T23:59:59.000";
        QTest::newRow("short year padded")
            << QDateTime(QDate(999, 1, 2), QTime(0, 0)) << "0999-01-02T00:00:00.000";
        // Midnight and 7 ms UTC stamps as 08:00:00.007 at UTC+8, and the stamp carries no zone
        // suffix.
        QTest::newRow("UTC shown as local")
            << QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0, 7), Qt::UTC) << "2026-03-01T08:00:00.007";
    }
    void stamp() {
        QFETCH(QDateTime, at);
        QFETCH(QString, text);
        QCOMPARE(RecordVersion::stamp(at), text);
    }

    // Two versions made from the same text and time must still get different ids. The id is a
    // lower-case version-4 UUID without braces.
    void makeGivesFreshV4Ids() {
        const QDateTime at(QDate(2026, 3, 1), QTime(9, 0));
        const auto a = RecordVersion::make("一", at);
        const auto b = RecordVersion::make("一", at);
        // Requires a '4' as the version digit and one of 8, 9, a or b as the variant digit.
        static const QRegularExpression v4(
            "^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
        QVERIFY(v4.isValid());
        QVERIFY2(v4.match(a.id).hasMatch(), qPrintable(a.id));
        QVERIFY(a.id != b.id);
        QCOMPARE(a.text, QString("一"));
        QCOMPARE(a.createdAt, QString("2026-03-01T09:00:00.000"));
        // toJson must dump compact text with members in the order id, text, createdAt, matching
        // what VersionArray::encode writes.
        QCOMPARE(
            QByteArray(a.toJson().dump().c_str()),
            ("{\"id\":\"" + a.id + "\",\"text\":\"一\",\"createdAt\":\"2026-03-01T09:00:00.000\"}").toUtf8());
    }

    void insightKinds_data() {
        QTest::addColumn<InsightKind>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("label");
        // Each kind has a fixed index, a key prefix and a display label.
        QTest::newRow("lamp") << InsightKind(InsightKind::lamp) << 0 << "insight_"
                              << "亮光";
        QTest::newRow("ambrel") << InsightKind(InsightKind::ambrel) << 1 << "insightw_"
                                << "批注";
        QTest::newRow("footprint") << InsightKind(InsightKind::footprint) << 2 << "insightf_"
                                   << "脚印";
    }
    void insightKinds() {
        QFETCH(InsightKind, kind);
        QFETCH(int, index);
        QFETCH(QString, prefix);
        QFETCH(QString, label);
        QCOMPARE(kind.index(), index);
        QCOMPARE(kind.prefix(), prefix);
        QCOMPARE(kind.label(), label);
        // values() lists the kinds in index order, so an index picks its kind.
        QVERIFY(InsightKind::values()[index] == kind);
    }

    // A key matches a kind only if it starts with the kind's full prefix, underscore included, in
    // the same letter case. Anything after the prefix is not checked.
    void kindFromKey_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("kind"); // -1: none
        QTest::newRow("lamp") << "insight_stage_03_3.2_2" << 0;
        QTest::newRow("ambrel") << "insightw_stage_05_5.4_3" << 1;
        QTest::newRow("footprint") << "insightf_stage_05_5.4_1" << 2;
        // The prefix alone with nothing after it already counts as lamp.
        QTest::newRow("bare lamp prefix") << "insight_" << 0;
        QTest::newRow("other letter") << "insightx_stage_01_1.1_1" << -1;
        QTest::newRow("no underscore") << "insights" << -1;
        QTest::newRow("prefix alone without _") << "insightw" << -1;
        QTest::newRow("upper case") << "Insight_stage_01_1.1_1" << -1;
        QTest::newRow("reflection") << "reflection_stage_01_1.1_1" << -1;
        QTest::newRow("empty") << "" << -1;
    }
    void kindFromKey() {
        QFETCH(QString, key);
        QFETCH(int, kind);
        const auto found = InsightKind::fromKey(key);
        QCOMPARE(found ? found->index() : -1, kind);
    }

    // Only plain ASCII digits with an optional leading minus are accepted, and the value must fit
    // in a 32-bit int. -999 stands for "no number".
    void parseNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("value"); // -999: none
        QTest::newRow("one") << "1" << 1;
        QTest::newRow("leading zero") << "02" << 2;
        QTest::newRow("negative") << "-3" << -3;
        QTest::newRow("int max") << "2147483647" << 2147483647;
        // The literal 2147483648 does not fit in an int, so the minimum is written as a long long
        // and then narrowed.
        QTest::newRow("int min") << "-2147483648" << int(-2147483648LL);
        QTest::newRow("past int") << "2147483648" << -999;
        QTest::newRow("huge") << "99999999999999999999999" << -999;
        QTest::newRow("empty") << "" << -999;
        QTest::newRow("minus only") << "-" << -999;
        QTest::newRow("plus") << "+1" << -999;
        QTest::newRow("blank around") << " 1" << -999;
        QTest::newRow("full-width") << "３" << -999;
        QTest::newRow("word") << "abc" << -999;
        QTest::newRow("real") << "1.0" << -999;
    }
    void parseNumber() {
        QFETCH(QString, text);
        QFETCH(int, value);
        const auto n = RecordKeys::parseNumber(text);
        QCOMPARE(n ? *n : -999, value);
    }
};

// Runs the slots under a QCoreApplication without a GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestRecordVersions)
#include "tst_record_versions.moc"
