/*
 * Tests ReadKey and ReadMap. ReadKey normalises stage ids to "stage_NN", builds read keys from a
 * stage and a section, and pulls stage, section and trailing number pairs out of ids. ReadMap
 * holds the earliest time for each key in insertion order. It decodes stored JSON text,
 * normalising keys and merging those that become equal, and it encodes back to compact JSON.
 * Decoding drops members it cannot use one by one, but falls back to an empty map when the text as
 * a whole does not parse as an object.
 */
#include "core/json_util.h"
#include "core/read_key.h"
#include "core/read_map.h"

#include <QTest>
#include <nlohmann/json.hpp>

using lumavo::ReadKey;
using lumavo::ReadMap;

class TestReadMap : public QObject {
    Q_OBJECT
private slots:
    void normStage_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        // normStage takes the first run of ASCII digits, drops leading zeros and pads to two
        // digits: "3" → "stage_03", "stage_007" → "stage_07", while "stage_124" keeps three
        // digits.
        QTest::newRow("one digit") << "stage_3"
                                   << "stage_03";
        QTest::newRow("bare number") << "3"
                                     << "stage_03";
        QTest::newRow("already normal") << "stage_03"
                                        << "stage_03";
        QTest::newRow("three digits") << "stage_124"
                                      << "stage_124";
        QTest::newRow("leading zeros") << "stage_007"
                                       << "stage_07";
        QTest::newRow("zero") << "stage_0"
                              << "stage_00";
        // Only the first digit run counts, so "s3x12" becomes "stage_03" and the 12 is lost.
        QTest::newRow("first run only") << "s3x12"
                                        << "stage_03";
        QTest::newRow("digits inside text") << QString::fromUtf8("第3阶段") << "stage_03";
        // Text without an ASCII digit, full-width digits included, comes back unchanged.
        QTest::newRow("no digit") << "abc"
                                  << "abc";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("full-width digit is no digit")
            << QString::fromUtf8("stage_３") << QString::fromUtf8("stage_３");
        // A digit run too long to hold as a number also leaves the text unchanged.
        QTest::newRow("longer than int64") << "stage_99999999999999999999"
                                           << "stage_99999999999999999999";
    }
    void normStage() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(ReadKey::normStage(text), expected);
    }

    void readKey() {
        // The stage part is normalised and the section id is appended after a point.
        QCOMPARE(ReadKey::make("3", "3.2"), QString("stage_03.3.2"));
        QCOMPARE(ReadKey::make("stage_03", "zhu"), QString("stage_03.zhu"));
        // The section id is kept as given.
        QCOMPARE(ReadKey::make("stage_3", " 3.02"), QString("stage_03. 3.02"));
    }

    void numbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("stageNum");
        QTest::addColumn<qint64>("sectionNum");
        // A part that cannot be read gives 1: "stage_03" has no section, so it reads as stage 3
        // and section 1.
        QTest::newRow("stage id") << "stage_03" << qint64(3) << qint64(1);
        QTest::newRow("two-digit section") << "3.12" << qint64(3) << qint64(12);
        QTest::newRow("stopover") << "zhu" << qint64(1) << qint64(1);
        QTest::newRow("ends in a point") << "3." << qint64(3) << qint64(1);
        QTest::newRow("no point") << "12" << qint64(12) << qint64(1);
        // Here both numbers come from the text after the last point, so "a.b.7" reads 7 for each.
        QTest::newRow("last point counts") << "a.b.7" << qint64(7) << qint64(7);
        // Every "stage_" is removed, so "stage_stage_05.2" reads as 5 and 2.
        QTest::newRow("stage_ removed everywhere") << "stage_stage_05.2" << qint64(5) << qint64(2);
        QTest::newRow("too long to hold")
            << "99999999999999999999.99999999999999999999" << qint64(1) << qint64(1);
        QTest::newRow("full-width") << QString::fromUtf8("３.２") << qint64(1) << qint64(1);
    }
    void numbers() {
        QFETCH(QString, text);
        QFETCH(qint64, stageNum);
        QFETCH(qint64, sectionNum);
        QCOMPARE(ReadKey::stageNum(text), stageNum);
        QCOMPARE(ReadKey::sectionNum(text), sectionNum);
    }

    void endingNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("found");
        QTest::addColumn<qint64>("first");
        QTest::addColumn<qint64>("second");
        // The text must end in digits, a point and digits; in a read key the last two numbers are
        // taken, so "stage_02.2.10" gives 2 and 10.
        QTest::newRow("section id") << "2.1" << true << qint64(2) << qint64(1);
        QTest::newRow("read key") << "stage_02.2.10" << true << qint64(2) << qint64(10);
        QTest::newRow("leading zeros") << "02.01" << true << qint64(2) << qint64(1);
        // Trailing text, a missing number on either side, a non-numeric id or a number that
        // overflows gives no value.
        QTest::newRow("trailing text") << "2.1x" << false << qint64(0) << qint64(0);
        QTest::newRow("no first number") << ".1" << false << qint64(0) << qint64(0);
        QTest::newRow("no second number") << "2." << false << qint64(0) << qint64(0);
        QTest::newRow("stopover") << "zhu" << false << qint64(0) << qint64(0);
        QTest::newRow("too long") << "99999999999999999999.2" << false << qint64(0) << qint64(0);
    }
    void endingNumbers() {
        QFETCH(QString, text);
        QFETCH(bool, found);
        const auto r = ReadKey::endingNumbers(text);
        QCOMPARE(r.has_value(), found);
        // The numbers are fetched only when a pair is expected, because the failing rows carry
        // zeros that are never compared.
        if (found) {
            QFETCH(qint64, first);
            QFETCH(qint64, second);
            QCOMPARE(r->first, first);
            QCOMPARE(r->second, second);
        }
    }

    // The stored text and what it reads back as, written again.
    void decode_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("readBack");
        // Text that is not JSON, is cut off, or is an array or a scalar all decode to an empty
        // map.
        QTest::newRow("empty object") << "{}"
                                      << "{}";
        QTest::newRow("not JSON") << "read"
                                  << "{}";
        QTest::newRow("cut off") << R"({"stage_01.1.2":1)"
                                 << "{}";
        QTest::newRow("not an object") << "[1,2]"
                                       << "{}";
        // Keys are normalised when read, so "stage_3.1.2" is stored as "stage_03.1.2".
        QTest::newRow("short stage") << R"({"stage_3.1.2":500})"
                                     << R"({"stage_03.1.2":500})";
        // When two keys normalise to the same one, the smaller time is kept, whichever comes
        // first.
        QTest::newRow("merge keeps smaller, later") << R"({"stage_3.1.2":500,"stage_03.1.2":400})"
                                                    << R"({"stage_03.1.2":400})";
        QTest::newRow("merge keeps smaller, first") << R"({"stage_03.1.2":400,"stage_3.1.2":500})"
                                                    << R"({"stage_03.1.2":400})";
        // The merged key stays where its first form appeared, ahead of "stage_02.2.2", and takes
        // the smaller value, 1.
        QTest::newRow("merge keeps first place") << R"({"stage_3.1.2":9,"stage_02.2.2":5,"stage_03.1.2":1})"
                                                 << R"({"stage_03.1.2":1,"stage_02.2.2":5})";
        QTest::newRow("bare key") << R"({"3.2":100})"
                                  << R"({"stage_03.2":100})";
        // A key without a point is dropped, and so is one with nothing after its point.
        QTest::newRow("key without point dropped") << R"({"abc":1,"stage_03.3.2":5})"
                                                   << R"({"stage_03.3.2":5})";
        QTest::newRow("no section part") << R"({"stage_03":1,"stage_03.":2,"3.":3})"
                                         << "{}";
        // A stage part with no digit is kept as is, because normStage returns it unchanged.
        QTest::newRow("stage part without digit") << R"({"x.1":7})"
                                                  << R"({"x.1":7})";
        QTest::newRow("order kept, never sorted")
            << R"({"stage_05.5.2":3,"stage_01.1.2":1,"stage_03.zhu":2})"
            << R"({"stage_05.5.2":3,"stage_01.1.2":1,"stage_03.zhu":2})";
        // Fractions are cut toward zero: 1.9 gives 1 and -1.9 gives -1.
        QTest::newRow("fraction cut") << R"({"stage_01.1.2":1.9,"stage_01.1.3":-1.9})"
                                      << R"({"stage_01.1.2":1,"stage_01.1.3":-1})";
        // Strings, booleans, null and arrays cost only their own member.
        QTest::newRow("bad members dropped alone")
            << R"({"stage_01.1.2":1,"stage_01.1.3":"2","stage_01.1.4":true,"stage_01.1.5":null,"stage_01.1.6":[1]})"
            << R"({"stage_01.1.2":1})";
        // Numbers outside the int64 range, such as 1e300 or 18446744073709551615, are dropped
        // alone.
        QTest::newRow("beyond int64 dropped")
            << R"({"a.1":1e300,"a.2":18446744073709551615,"stage_01.1.2":2})"
            << R"({"stage_01.1.2":2})";
        QTest::newRow("non-ASCII kept as is")
            << QString::fromUtf8(R"({"stage_01.驻足":5})") << QString::fromUtf8(R"({"stage_01.驻足":5})");
        // A number beyond a double's range costs only its own member.
        QTest::newRow("1e400 dropped alone") << R"({"a.1":1e400,"stage_01.1.2":2})"
                                             << R"({"stage_01.1.2":2})";
        // Overflow in any spelling, sign or exponent case costs only that member.
        QTest::newRow("overflows of every form dropped")
            << R"({"stage_01.1.1":-1e400,"stage_01.1.2":1,"stage_01.1.3":1E+400,"stage_01.1.4":1.8e308})"
            << R"({"stage_01.1.2":1})";
        QTest::newRow("long integer dropped")
            << R"({"stage_01.1.1":)" + QString(400, u'9') + R"(,"stage_01.1.2":1})"
            << R"({"stage_01.1.2":1})";
        // The overflowing numbers sit in member "x", which has no point and is dropped anyway; the
        // rest of the document still decodes.
        QTest::newRow("overflow inside a nested member") << R"({"stage_01.1.2":1,"x":[1e400,{"y":2e999}]})"
                                                         << R"({"stage_01.1.2":1})";
        // A number too small for a double becomes 0 and is kept.
        QTest::newRow("underflow reads as zero") << R"({"stage_01.1.2":1e-400})"
                                                 << R"({"stage_01.1.2":0})";
        // "1e400" inside a key or a string value is only text; the string value and the member
        // with a real 1e400 are dropped.
        QTest::newRow("1e400 in keys and strings is text")
            << "{\"stage_01.1e400\":3,\"stage_01.1.2\":\"1e400\",\"a\\\"1e400.1\":1e400,\"stage_01.1.3\":4}"
            << R"({"stage_01.1e400":3,"stage_01.1.3":4})";
        // A malformed number breaks the whole parse, so even the valid member is lost.
        QTest::newRow("malformed number still costs all") << R"({"stage_01.1.2":1,"a.1":1e400x})"
                                                          << "{}";
        // A repeated member keeps the position it first had and takes the value given last.
        QTest::newRow("member twice: first place, last value")
            << R"({"stage_01.1.2":7,"stage_01.1.3":1,"stage_01.1.2":5})"
            << R"({"stage_01.1.2":5,"stage_01.1.3":1})";
        // When the last value is not a number, the member disappears entirely, earlier value
        // included.
        QTest::newRow("member twice, last not a number")
            << R"({"stage_01.1.2":7,"stage_01.1.3":1,"stage_01.1.2":"x"})"
            << R"({"stage_01.1.3":1})";
        // A leading U+FEFF inside a key is not stripped.
        QTest::newRow("leading U+FEFF in a key kept")
            << QString::fromUtf8(R"({"\uFEFFabc.1":5})") << QStringLiteral("{\"\uFEFFabc.1\":5}");
        // Anything after the object, even after a NUL, makes the whole text fail.
        QTest::newRow("NUL then garbage") << QStringLiteral("{\"stage_01.1.2\":5}") + QChar(0) + "garbage"
                                          << "{}";
        QTest::newRow("scalar") << "5"
                                << "{}";
    }
    void decode() {
        QFETCH(QString, stored);
        QFETCH(QString, readBack);
        // Maps are compared through their encoded text, which checks both order and values.
        QCOMPARE(ReadMap::decode(stored).encode(), readBack);
    }

    // Text the map writes reads back to the same map and the same bytes, in the stored order.
    void roundTrip_data() {
        QTest::addColumn<QString>("stored");
        // Order is kept and negative times are allowed.
        QTest::newRow("order") << R"({"stage_24.24.2":3,"stage_01.1.2":1,"stage_03.zhu":-2})";
        QTest::newRow("escapes")
            << "{\"stage_01.a\\\"b\\\\c\":1,\"stage_01.\\u0001\\t\\n\":2,\"stage_01.\\u001f\":3}";
        QTest::newRow("non-ASCII and emoji") << QString::fromUtf8(R"({"stage_01.驻足":5,"stage_02.🙏":6})");
        QTest::newRow("leading U+FEFF") << QStringLiteral("{\"\uFEFFabc.1\":5}");
        // Both ends of the int64 range survive unchanged.
        QTest::newRow("int64 ends")
            << R"({"stage_01.1.2":9223372036854775807,"stage_01.1.3":-9223372036854775808})";
        QTest::newRow("empty") << "{}";
    }
    void roundTrip() {
        QFETCH(QString, stored);
        const ReadMap map = ReadMap::decode(stored);
        // Comparing UTF-8 bytes checks both the escaping and the non-ASCII output.
        QCOMPARE(map.encode().toUtf8(), stored.toUtf8());
        QCOMPARE(ReadMap::decode(map.encode()), map);
    }

    // The text written directly is byte for byte what a JSON object of the same members dumps.
    void encodeMatchesObjectDump() {
        ReadMap map;
        lumavo::Json obj = lumavo::Json::object();
        for (int i = 0; i < 3000; ++i) {
            // Scrambled order, odd characters, and negative and large times.
            const int n = (i * 7919) % 3000;
            // The tails rotate through U+FEFF, quote and slash characters, CJK text and control
            // characters (including NUL when n is 0), to exercise escaping.
            const QString tail = n % 5 == 0   ? QString(QChar(0xFEFF))
                                 : n % 5 == 1 ? QStringLiteral("\"\\/")
                                 : n % 5 == 2 ? QStringLiteral("驻足")
                                              : QString(QChar(n % 32));
            const QString key = QStringLiteral("stage_%1.%2.%3").arg(n % 24 + 1).arg(n).arg(tail);
            // Odd n gives negative times: n = 3 gives -3,000,000,021. The largest size, about
            // 3e12, fits easily in int64.
            const qint64 ms = (n % 2 ? -1 : 1) * qint64(n) * 1'000'000'007LL;
            map.keepEarliest(key, ms);
            obj[lumavo::toStd(key)] = ms;
        }
        // encode writes the text by hand, and it must equal what the JSON library dumps for the
        // same members in the same order.
        QCOMPARE(map.encode().toUtf8(), lumavo::dumpCompact(obj));
        // Decoding normalises stage ids such as "stage_1" to "stage_01", so the result is compared
        // with the normalised map.
        QCOMPARE(ReadMap::decode(map.encode()), map.normalized());
    }

    void keepEarliest() {
        ReadMap m;
        // keepEarliest returns true when it adds a key or lowers its time, and false for an equal
        // or later time.
        QVERIFY(m.keepEarliest("stage_02.2.2", 500));
        QVERIFY(m.keepEarliest("stage_01.1.2", 300));
        QVERIFY(!m.keepEarliest("stage_02.2.2", 500)); // equal: unchanged
        QVERIFY(!m.keepEarliest("stage_02.2.2", 900));
        QVERIFY(m.keepEarliest("stage_02.2.2", 100));
        // Lowering a time does not move the key; insertion order stays.
        QCOMPARE(m.keys(), QStringList({"stage_02.2.2", "stage_01.1.2"}));
        QCOMPARE(m.value("stage_02.2.2"), std::optional<qint64>(100));
        // A missing key gives nullopt.
        QCOMPARE(m.value("stage_09.9.9"), std::nullopt);
        QCOMPARE(m.encode(), QString(R"({"stage_02.2.2":100,"stage_01.1.2":300})"));
    }
};

// Run without a GUI application.
QTEST_GUILESS_MAIN(TestReadMap)
#include "tst_read_map.moc"
