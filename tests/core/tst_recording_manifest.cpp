/*
 * Checks how the recording manifest is read: lesson entries with byte sizes, source-text kinds and
 * audio segments, chosen either in full or lamp-only. Any member of the wrong type rejects the
 * whole manifest with an error. It also checks how a lesson key becomes a file name stem. It then
 * tests the MP3 frame scanner on hand-built files: the byte ranges it returns must cover only
 * playable audio frames, leaving out ID3 tags, Xing/Info header frames, junk and cut-off frames.
 */
#include "core/mp3_frames.h"
#include "core/recording_manifest.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

// Registered so a data column can hold the expected list of {offset, length} ranges.
Q_DECLARE_METATYPE(QList<Mp3Frames::Range>)

namespace {

// An MPEG-1 Layer III frame of 417 bytes (128 kbit/s, 44.1 kHz, stereo), silent; `tag` goes where a
// Xing/Info header sits (after 32 bytes of side information).
QByteArray frame(const char* tag = nullptr) {
    // 417 is the MPEG-1 Layer III length at these settings: 144 × 128000 / 44100 rounded down,
    // with no padding.
    QByteArray f(417, '\0');
    f[0] = char(0xFF);
    f[1] = char(0xFB);
    f[2] = char(0x90);
    f[3] = char(0x00);
    // Offset 36 is the 4-byte frame header plus the 32 bytes of side information.
    if (tag)
        f.replace(36, 4, tag);
    return f;
}

// The header is "ID3", version 4.0 and zero flags, followed by the size as four syncsafe bytes of
// 7 bits each. The tag is therefore bodySize + 10 bytes long.
QByteArray id3v2(int bodySize) {
    QByteArray t("ID3\x04\x00\x00", 6);
    t += char((bodySize >> 21) & 0x7F);
    t += char((bodySize >> 14) & 0x7F);
    t += char((bodySize >> 7) & 0x7F);
    t += char(bodySize & 0x7F);
    return t + QByteArray(bodySize, '\xFF'); // sync-like bytes inside the tag must not count
}

} // namespace

class TestRecordingManifest : public QObject {
    Q_OBJECT
private slots:
    // Fractional bytes are cut toward zero (30.9 becomes 30), and a numeric source kind becomes
    // the text "2". The lamp mode keeps only segments flagged lamp and takes its size from
    // lamp_bytes. An empty lesson object gives a default entry, and a manifest without "lessons"
    // gives an empty list rather than a failure.
    void readsEntriesAndSegments() {
        const QByteArray text = R"({"lessons":[
            {"key":"stage_01#1.1","title":"t","bytes":30.9,"has_original":true,"original_kinds":["希伯来文",2],
             "lamp_bytes":20,"lamp_segments":1,
             "segments":[{"url":"a/01.mp3","bytes":10,"name":"01.mp3"},{"url":"a/02.mp3","bytes":20,"lamp":true}]},
            {}]})";
        const auto entries = RecordingManifest::parse(text);
        QVERIFY(entries);
        QCOMPARE(entries->size(), 2);
        const RecordingEntry& e = entries->at(0);
        QCOMPARE(e.key, u"stage_01#1.1"_s);
        QCOMPARE(e.bytes, 30);
        QVERIFY(e.hasSource);
        QCOMPARE(e.sourceKinds, QStringList({u"希伯来文"_s, u"2"_s}));
        QCOMPARE(e.segsFor(AudioDownloadMode::full).size(), 2);
        QCOMPARE(e.segsFor(AudioDownloadMode::lamp), QList<AudioSegment>({{u"a/02.mp3"_s, 20, true}}));
        QCOMPARE(e.bytesFor(AudioDownloadMode::lamp), 20);
        QCOMPARE(e.bytesFor(AudioDownloadMode::full), 30);
        QCOMPARE(entries->at(1), RecordingEntry{});
        QCOMPARE(RecordingManifest::parse("{}"), QList<RecordingEntry>());
    }

    // Each row puts one value of the wrong JSON type, or an out-of-range number, into an otherwise
    // valid manifest.
    void aValueOfAnotherTypeFailsTheWholeManifest_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("not json") << QByteArray("{");
        QTest::newRow("lessons not a list") << QByteArray(R"({"lessons":{}})");
        QTest::newRow("entry not an object") << QByteArray(R"({"lessons":[1]})");
        QTest::newRow("key a number") << QByteArray(R"({"lessons":[{"key":1}]})");
        QTest::newRow("title a list") << QByteArray(R"({"lessons":[{"title":[]}]})");
        QTest::newRow("bytes a text") << QByteArray(R"({"lessons":[{"bytes":"12"}]})");
        QTest::newRow("segment not an object") << QByteArray(R"({"lessons":[{"segments":["a"]}]})");
        QTest::newRow("lamp a number") << QByteArray(R"({"lessons":[{"segments":[{"lamp":1}]}]})");
        QTest::newRow("has_original a text") << QByteArray(R"({"lessons":[{"has_original":"true"}]})");
        QTest::newRow("huge bytes") << QByteArray(R"({"lessons":[{"bytes":1e300}]})");
        QTest::newRow("kinds not a list") << QByteArray(R"({"lessons":[{"original_kinds":"x"}]})");
    }
    void aValueOfAnotherTypeFailsTheWholeManifest() {
        QFETCH(QByteArray, text);
        QString error;
        // The whole parse fails with nullopt rather than skipping the bad entry, and it must fill
        // the error text.
        QCOMPARE(RecordingManifest::parse(text, &error), std::nullopt);
        QVERIFY(!error.isEmpty());
    }

    // '#', '/', '\' and ':' each become '_', and the lamp stem adds "_lamp". Only a key that is
    // empty, "." or ".." gives no stem, so "../x" is kept as ".._x".
    void fileStems_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("full");
        QTest::addColumn<QString>("lamp");
        QTest::newRow("section") << u"stage_03#3.2"_s << u"stage_03_3.2"_s << u"stage_03_3.2_lamp"_s;
        QTest::newRow("guide page") << u"toc#目录"_s << u"toc_目录"_s << u"toc_目录_lamp"_s;
        QTest::newRow("separators") << u"a/b\\c:d"_s << u"a_b_c_d"_s << u"a_b_c_d_lamp"_s;
        QTest::newRow("parent") << u"../x"_s << u".._x"_s << u".._x_lamp"_s;
        // Each UTF-16 unit of a character outside the BMP becomes one '_', so the emoji turns into
        // "__".
        QTest::newRow("astral: one per unit") << u"a😀"_s << u"a__"_s << u"a___lamp"_s;
        QTest::newRow("empty") << u""_s << QString() << QString();
        QTest::newRow("dot") << u"."_s << QString() << QString();
        QTest::newRow("dot dot") << u".."_s << QString() << QString();
    }
    void fileStems() {
        QFETCH(QString, key);
        QFETCH(QString, full);
        QFETCH(QString, lamp);
        QCOMPARE(RecordingManifest::fileStem(key, AudioDownloadMode::full).value_or(QString()), full);
        QCOMPARE(RecordingManifest::fileStem(key, AudioDownloadMode::lamp).value_or(QString()), lamp);
        // Segment part files are numbered with three zero-padded digits.
        QCOMPARE(RecordingManifest::partFileName(7), u"007.mp3"_s);
    }

    void playableFramesLeaveOutTagsAndHeaders_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QList<Mp3Frames::Range>>("ranges");
        const QByteArray a = frame(), info = frame("Info"), xing = frame("Xing");
        // Back-to-back frames merge into a single range.
        QTest::newRow("plain frames") << a + a + a << QList<Mp3Frames::Range>{{0, 3 * 417}};
        // Info frames at 0 and 1251 are dropped. The audio at 417 to 1250 and the frame at 1668
        // give two ranges.
        QTest::newRow("two joined parts with Info headers")
            << info + a + a + info + a << QList<Mp3Frames::Range>{{417, 834}, {1668, 417}};
        QTest::newRow("Xing header") << xing + a << QList<Mp3Frames::Range>{{417, 417}};
        // Each tag is its body plus 10 bytes: the first frame starts at 50 and the second at 50 +
        // 417 + 30 = 497. The 0xFF bytes in the tag bodies are not taken as frame sync.
        QTest::newRow("ID3v2 before each part")
            << id3v2(40) + a + id3v2(20) + a << QList<Mp3Frames::Range>{{50, 417}, {497, 417}};
        // "TAG" plus 125 bytes makes the 128-byte ID3v1 tag, so the next frame starts at 417 + 128
        // = 545.
        QTest::newRow("ID3v1 after a part") << a + QByteArray("TAG") + QByteArray(125, 'x') + a
                                            << QList<Mp3Frames::Range>{{0, 417}, {545, 417}};
        // The six junk bytes begin with sync bytes but do not form a valid frame and are skipped,
        // so the second frame starts at 423.
        QTest::newRow("junk between frames")
            << a + QByteArray("\xFF\xFBjunk", 6) + a << QList<Mp3Frames::Range>{{0, 417}, {423, 417}};
        // A last frame shorter than its header's length is left out.
        QTest::newRow("a cut-off last frame") << a + a.left(100) << QList<Mp3Frames::Range>{{0, 417}};
        QTest::newRow("no audio") << QByteArray(5000, 'x') << QList<Mp3Frames::Range>{};
        QTest::newRow("empty") << QByteArray() << QList<Mp3Frames::Range>{};
    }
    void playableFramesLeaveOutTagsAndHeaders() {
        QFETCH(QByteArray, file);
        QFETCH(QList<Mp3Frames::Range>, ranges);
        QCOMPARE(Mp3Frames::playableRanges(reinterpret_cast<const uchar*>(file.constData()), file.size()),
                 ranges);
    }

    void frameLengths_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<int>("length");
        // 0x92 sets the padding bit, which adds one byte (418).
        QTest::newRow("MPEG-1 L3 128k 44.1k") << QByteArray("\xFF\xFB\x90\x00", 4) << 417;
        QTest::newRow("padded") << QByteArray("\xFF\xFB\x92\x00", 4) << 418;
        // MPEG-2 Layer III uses 72 × bitrate / sample rate: 72 × 32000 / 22050 rounds down to 104.
        QTest::newRow("MPEG-2 L3 32k 22.05k mono") << QByteArray("\xFF\xF3\x40\xC4", 4) << 104;
        // Free bitrate has no length that can be computed, and a reserved sample-rate index or a
        // missing sync gives no frame. All three return 0.
        QTest::newRow("free bitrate") << QByteArray("\xFF\xFB\x00\x00", 4) << 0;
        QTest::newRow("bad rate") << QByteArray("\xFF\xFB\x9C\x00", 4) << 0;
        QTest::newRow("no sync") << QByteArray("\xFE\xFB\x90\x00", 4) << 0;
    }
    void frameLengths() {
        QFETCH(QByteArray, header);
        QFETCH(int, length);
        QCOMPARE(Mp3Frames::frameLength(reinterpret_cast<const uchar*>(header.constData())), length);
    }
};

QTEST_GUILESS_MAIN(TestRecordingManifest)
#include "tst_recording_manifest.moc"
