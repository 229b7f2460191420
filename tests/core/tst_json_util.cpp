/*
 * Tests the JSON helpers: parseJson, parseJsonObject and the event-driven streamJson, the depth
 * and NUL checks they share, compact dumping, QString conversion and string escaping. It also
 * tests how ReadMap and VersionArray decode texts those checks refuse. Counter is a JsonEvents
 * sink that tallies scalar values and nulls, so streamJson can be driven through a text and its
 * overflow-as-null mode measured. The anonymous-namespace helpers build nested texts and values of
 * a chosen depth. Most slots run several helpers on the same text, so a disagreement between them
 * fails the test.
 */
#include "core/json_util.h"
#include "core/read_map.h"
#include "core/version_array.h"

#include <QTest>
#include <nlohmann/json.hpp>

using namespace lumavo;

namespace {

// Counts the events of a text, to check that streamJson saw it through.
class Counter final : public JsonEvents {
public:
    // Scalar events, nulls included; container and key events are accepted without counting.
    int values = 0;
    // Nulls alone, which in overflow-as-null mode include each number read as null.
    int nulls = 0;
    bool null() override {
        ++nulls;
        return seen();
    }
    bool boolean(bool) override { return seen(); }
    bool integer(qint64) override { return seen(); }
    bool unsignedInteger(quint64) override { return seen(); }
    bool real(double) override { return seen(); }
    bool string(std::string&) override { return seen(); }
    bool startObject() override { return true; }
    bool key(std::string&) override { return true; }
    bool endObject() override { return true; }
    bool startArray() override { return true; }
    bool endArray() override { return true; }

private:
    bool seen() {
        ++values;
        return true;
    }
};

// True when streamJson gets through the whole text with a fresh Counter and no overflow mode
// given.
bool streams(const QByteArray& text) {
    Counter c;
    return streamJson(text, c);
}

// `levels` arrays ("[[…]]") or objects ({"a":{"a":…0}}) inside one another.
QByteArray nested(int levels, bool objects) {
    // nested(3, false) is [[[]]] and nested(2, true) is {"a":{"a":0}}, each exactly levels deep;
    // with 0 object levels only the 0 remains.
    if (!objects)
        return QByteArray(levels, '[') + QByteArray(levels, ']');
    return QByteArray("{\"a\":").repeated(levels) + "0" + QByteArray(levels, '}');
}

// A read map and a version array that carry `inner` in one member, `levels` deep overall.
QByteArray readMapHolding(int levels, bool objects) {
    // The outer object is one level, so levels − 1 inside makes the total levels. The stage key
    // beside it shows whether ReadMap keeps the valid entry when the other member is refused.
    return "{\"stage_01.1.2\":5,\"x\":" + nested(levels - 1, objects) + "}";
}
QByteArray versionsHolding(int levels, bool objects) {
    // An array and an object wrap the inner value, hence levels − 2.
    return "[{\"id\":\"a\",\"text\":" + nested(levels - 2, objects) + "}]";
}

// Builds a value `levels` deep without recursion.
Json deepValue(int levels) {
    Json root = Json::array();
    Json* at = &root;
    // Each new array goes into the innermost one, and at moves to it. Arrays already passed are
    // not pushed to again, so at keeps pointing into root; one level or fewer gives a lone [].
    for (int i = 1; i < levels; ++i) {
        at->push_back(Json::array());
        at = &at->back();
    }
    return root;
}

} // namespace

class TestJsonUtil : public QObject {
    Q_OBJECT
private slots:
    // Every parse helper refuses text that holds a NUL byte: the parser would end the input there and take
    // a corrupted stored token or read map for a good one. Without the fault, the same text is accepted.
    void nulIsNotJson_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QByteArray>("clean");
        const QByteArray token = R"({"id":"dev-A","exp":2000000000})";
        const QByteArray map = R"({"stage_01.1.2":5})";
        const QByteArray versions = R"([{"id":"a","text":"x","createdAt":"t"}])";
        // The explicit lengths keep the NUL and the bytes after it; a plain char* would end at the
        // NUL.
        QTest::newRow("token, NUL, garbage") << token + QByteArray("\0garbage", 8) << token;
        QTest::newRow("read map, NUL, garbage") << map + QByteArray("\0garbage", 8) << map;
        QTest::newRow("versions, NUL, garbage") << versions + QByteArray("\0}}", 3) << versions;
        QTest::newRow("trailing NUL alone") << map + QByteArray(1, '\0') << map;
        QTest::newRow("leading NUL") << QByteArray(1, '\0') + map << map;
        QTest::newRow("NUL between tokens")
            << QByteArray("{\"stage_01.1.2\":\0 5}", 20) << QByteArray(R"({"stage_01.1.2": 5})");
    }
    // QString::fromUtf8 on a QByteArray keeps the NUL, so the decoders see it too. A read map then
    // decodes empty, and a version array gives no entries while its clean text gives one.
    void nulIsNotJson() {
        QFETCH(QByteArray, text);
        QFETCH(QByteArray, clean);
        QVERIFY(!parseJson(text));
        QVERIFY(!parseJsonObject(text));
        QVERIFY(!streams(text));
        QVERIFY(parseJson(clean));
        QVERIFY(streams(clean));
        if (clean.startsWith('{')) {
            QVERIFY(ReadMap::decode(QString::fromUtf8(text)).isEmpty());
            QVERIFY(parseJsonObject(clean));
        } else {
            QCOMPARE(VersionArray::decode(QString::fromUtf8(text)).size(), 0);
            QCOMPARE(VersionArray::decode(QString::fromUtf8(clean)).size(), 1);
        }
    }

    // Nesting is refused past kMaxJsonDepth by every parse helper, before the deep part is built; a reply
    // 200,000 deep used to overflow the stack.
    void depthLimit_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("accepted");
        // Arrays and objects each get the same three depths bare, inside a read map and inside a
        // version array.
        for (bool objects : {false, true}) {
            const char* kind = objects ? "objects" : "arrays";
            QTest::addRow("%s at the limit", kind) << nested(kMaxJsonDepth, objects) << true;
            QTest::addRow("%s one past", kind) << nested(kMaxJsonDepth + 1, objects) << false;
            QTest::addRow("%s 200000 deep", kind) << nested(200000, objects) << false;
            QTest::addRow("read map with %s at the limit", kind)
                << readMapHolding(kMaxJsonDepth, objects) << true;
            QTest::addRow("read map with %s one past", kind)
                << readMapHolding(kMaxJsonDepth + 1, objects) << false;
            QTest::addRow("read map with %s 200000 deep", kind) << readMapHolding(200000, objects) << false;
            QTest::addRow("versions with %s at the limit", kind)
                << versionsHolding(kMaxJsonDepth, objects) << true;
            QTest::addRow("versions with %s one past", kind)
                << versionsHolding(kMaxJsonDepth + 1, objects) << false;
            QTest::addRow("versions with %s 200000 deep", kind) << versionsHolding(200000, objects) << false;
        }
    }
    // Every accepted row sits exactly at the limit and is written without blanks, so its depth is
    // kMaxJsonDepth and dumpCompact reproduces it byte for byte. At the limit ReadMap keeps only
    // the stage entry and drops "x". One past, the whole map is refused and encodes as {}. Bare
    // object nests start with {"a" and decode empty.
    void depthLimit() {
        QFETCH(QByteArray, text);
        QFETCH(bool, accepted);
        const auto parsed = parseJson(text);
        QCOMPARE(parsed.has_value(), accepted);
        QCOMPARE(streams(text), accepted);
        if (parsed) {
            QCOMPARE(jsonDepth(*parsed), kMaxJsonDepth);
            // What was read is written back unchanged.
            QCOMPARE(dumpCompact(*parsed), text);
        }
        const QString asText = QString::fromUtf8(text);
        if (text.startsWith('{')) {
            QCOMPARE(parseJsonObject(text).has_value(), accepted);
            const ReadMap map = ReadMap::decode(asText);
            if (text.startsWith("{\"stage_01"))
                QCOMPARE(map.encode(), accepted ? QString(R"({"stage_01.1.2":5})") : QString("{}"));
            else
                QVERIFY(map.isEmpty());
        } else {
            // An array root is never an object, and only a version array within the limit yields
            // its one entry.
            QVERIFY(!parseJsonObject(text));
            const auto versions = VersionArray::decode(asText);
            QCOMPARE(versions.size(), text.startsWith("[{") && accepted ? 1 : 0);
        }
    }

    void dumpRefusesDeepValues_data() {
        QTest::addColumn<int>("levels");
        QTest::newRow("at the limit") << kMaxJsonDepth;
        QTest::newRow("one past") << kMaxJsonDepth + 1;
        QTest::newRow("200000 deep") << 200000;
    }
    // Values past the limit are refused on output too: dumpCompact gives an empty QByteArray and
    // jsonValueText an empty string. At the limit the dump equals the nested text.
    void dumpRefusesDeepValues() {
        QFETCH(int, levels);
        const Json value = deepValue(levels);
        QCOMPARE(jsonDepth(value), levels);
        const bool within = levels <= kMaxJsonDepth;
        QCOMPARE(dumpCompact(value), within ? nested(levels, false) : QByteArray());
        QCOMPARE(jsonValueText(value).isEmpty(), !within);
    }

    // Scalars are 0 and each container adds one. The path object, "a" array, inner object, "b"
    // array gives 4, while "c":{} reaches only 2.
    void depthCountsContainersOnly() {
        QCOMPARE(jsonDepth(Json(5)), 0);
        QCOMPARE(jsonDepth(Json::array()), 1);
        QCOMPARE(jsonDepth(*parseJson(R"({"a":[1,{"b":[]}],"c":{}})")), 4);
    }

    // A leading U+FEFF inside a JSON string is a character, not a byte-order mark.
    void leadingBomKept_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("escaped") << QByteArray(R"({"k":"\uFEFFabc.1"})");
        QTest::newRow("raw bytes") << QByteArray("{\"k\":\"\xEF\xBB\xBF"
                                                 "abc.1\"}");
    }
    // Both forms come back with U+FEFF as the first character through jsonString, jsonValueText
    // and a toStd/toQString round trip.
    void leadingBomKept() {
        QFETCH(QByteArray, text);
        const QString expected = QChar(0xFEFF) + QStringLiteral("abc.1");
        const auto obj = parseJsonObject(text);
        QVERIFY(obj);
        QCOMPARE(jsonString(*obj, "k"), std::optional<QString>(expected));
        QCOMPARE(jsonValueText(obj->at("k")), expected);
        QCOMPARE(toQString(toStd(expected)), expected);
    }
    // Six bytes give two U+FEFF characters, so neither is dropped as a mark; the lone 0xFF becomes
    // U+FFFD.
    void toQStringStillRepairsAndReplaces() {
        QCOMPARE(toQString("\xEF\xBB\xBF\xEF\xBB\xBF"), QString(2, QChar(0xFEFF)));
        QCOMPARE(toQString("a\xFF"), QStringLiteral("a\uFFFD"));
        QCOMPARE(toQString(std::string()), QString());
    }

    // The parser fails a whole text on a number beyond a double's range; readers that keep what they can
    // ask for such a number as null instead, and nothing else changes.
    void numberOverflow_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("failsWhole");
        QTest::addColumn<int>("nullsWhenAsked"); // -1: malformed either way
        // 0.001e312 is 1e309, and 1.8e308 exceeds 1.7976931348623157e308, so both overflow. 1e-400
        // and zeros with any exponent read as 0, and 400 nines come to about 1e400. The −1 rows
        // are malformed apart from their size, so null mode still refuses them.
        QTest::newRow("1e400") << QByteArray("[1e400,2]") << true << 1;
        QTest::newRow("negative") << QByteArray("[-1e400]") << true << 1;
        QTest::newRow("upper E, plus") << QByteArray("[1E+400]") << true << 1;
        QTest::newRow("long integer") << "[" + QByteArray(400, '9') + "]" << true << 1;
        QTest::newRow("just past the largest") << QByteArray("[1.8e308]") << true << 1;
        QTest::newRow("fraction shifts the power") << QByteArray("[0.001e312]") << true << 1;
        QTest::newRow("largest double") << QByteArray("[1.7976931348623157e308]") << false << 0;
        QTest::newRow("underflow is zero") << QByteArray("[1e-400]") << false << 0;
        QTest::newRow("zero, huge exponent") << QByteArray("[0e99999,0.000e999]") << false << 0;
        QTest::newRow("huge exponent") << QByteArray("[1e99999999999999999999]") << true << 1;
        QTest::newRow("inside a string") << QByteArray("[\"1e400\",\"\\\"1e400\"]") << false << 0;
        QTest::newRow("two") << QByteArray(R"({"a":1e400,"b":[2e999]})") << true << 2;
        QTest::newRow("trailing letter") << QByteArray("[1e400x]") << true << -1;
        QTest::newRow("second point") << QByteArray("[1e400.5]") << true << -1;
        QTest::newRow("leading zero") << QByteArray("[01e400]") << true << -1;
        QTest::newRow("sign only") << QByteArray("[-]") << true << -1;
    }
    // In AsNull mode the call succeeds exactly when the text is otherwise well formed. nulls then
    // counts the replaced numbers, since no row holds a literal null.
    void numberOverflow() {
        QFETCH(QByteArray, text);
        QFETCH(bool, failsWhole);
        QFETCH(int, nullsWhenAsked);
        QCOMPARE(!parseJson(text), failsWhole);
        QCOMPARE(!streams(text), failsWhole);
        Counter c;
        QCOMPARE(streamJson(text, c, NumberOverflow::AsNull), nullsWhenAsked >= 0);
        if (nullsWhenAsked >= 0)
            QCOMPARE(c.nulls, nullsWhenAsked);
    }

    // AsNull relaxes number overflow only. An empty or cut-off text, trailing text, an invalid
    // UTF-8 sequence, a raw tab inside a string and a comment are refused in every mode.
    void malformedStillRefused_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("cut off") << QByteArray(R"({"a":)");
        QTest::newRow("trailing text") << QByteArray("{} x");
        QTest::newRow("bad UTF-8") << QByteArray("[\"\xC3\x28\"]");
        QTest::newRow("raw control") << QByteArray("[\"a\tb\"]");
        QTest::newRow("comment") << QByteArray("[1 /* x */]");
    }
    void malformedStillRefused() {
        QFETCH(QByteArray, text);
        QVERIFY(!parseJson(text));
        QVERIFY(!streams(text));
        Counter c;
        QVERIFY(!streamJson(text, c, NumberOverflow::AsNull));
    }

    // appendJsonString appends the quoted, escaped form after what out already holds. It must
    // equal dumpCompact byte for byte for quotes, backslash, slash, control bytes, DEL, multibyte
    // UTF-8 and a stray 0xFF.
    void appendJsonStringMatchesDump() {
        for (const std::string& s :
             {std::string("plain"), std::string("q\"b\\s/\n\t\x01\x7F"),
              std::string("\xE9\xA9\xBB\xE8\xB6\xB3 \xF0\x9F\x99\x8F"), std::string("bad\xFF")}) {
            std::string out = "x";
            appendJsonString(out, s);
            QCOMPARE(QByteArray::fromStdString(out), "x" + dumpCompact(Json(s)));
        }
    }
};

QTEST_GUILESS_MAIN(TestJsonUtil)
#include "tst_json_util.moc"
