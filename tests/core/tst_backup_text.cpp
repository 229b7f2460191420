/*
 * Tests the plain-text backup format. It covers the marker line that opens each block (dashes, 键,
 * the key, dashes), writing a backup and reading its blocks back, the guess at whether a text is a
 * backup, the repair of lone surrogate escapes in JSON, and salvaging members from JSON that does
 * not parse. The hand-written marker matcher is checked against the ECMAScript pattern compiled by
 * ecma::regex, first on every short line and then on long blank runs. Round-trip rows place the
 * value between two neighbour blocks, so a value that moves a block boundary shows up as a wrong
 * neighbour.
 */
#include "core/backup_text.h"
#include "core/ecma_regex.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

class TstBackupText : public QObject {
    Q_OBJECT
private slots:
    // The hand-written marker matcher against the pattern itself, on every line of up to six pieces
    // over the pieces that matter (the shortest marker line is five of them), and on longer mixes.
    void markerMatcherEqualsPattern() {
        // The capture is lazy and is followed by optional blanks, two dashes and the end of the
        // text. A key therefore loses its trailing blanks. It also keeps any inner dashes that are
        // not at the very end.
        const QRegularExpression re = ecma::regex(uR"(^──\s*键\s+(.+?)\s*──\s*$)"_s);
        QVERIFY(re.isValid());
        // The pieces are the double dash, a lone dash (so runs such as three dashes occur), 键, a
        // plain blank, an ideographic blank, a key letter, and U+2028. U+2028 counts as white
        // space for \s but stops ".".
        const QStringList alphabet{u"──"_s, u"─"_s, u"键"_s, u" "_s, u"\u3000"_s, u"x"_s, u"\u2028"_s};
        auto check = [&](const QString& line) {
            const auto m = re.match(line);
            const auto mine = BackupText::markerKey(line);
            // A line fails when only one side finds a marker, or when both find one but the
            // matcher's key differs from capture group 1.
            if (m.hasMatch() != mine.has_value() || (mine && m.captured(1) != *mine)) {
                qWarning() << "line" << line << "pattern" << m.hasMatch() << m.captured(1) << "matcher"
                           << (mine ? mine->toString() : u"(none)"_s);
                return false;
            }
            return true;
        };
        // Counts the lines the matcher accepts, so the check below proves that accepting lines
        // were reached as well as refusing ones.
        int matched = 0;
        // Builds every line of len pieces from the seven-piece alphabet. That is
        // 1+7+49+343+2401+16807+117649 = 137257 lines over all lengths.
        for (int len = 0; len <= 6; ++len) {
            // An odometer in base alphabet.size(), with the least significant digit first.
            QList<int> digits(len, 0);
            while (true) {
                QString line;
                for (int d : digits)
                    line += alphabet[d];
                QVERIFY(check(line));
                matched += BackupText::markerKey(line).has_value();
                // Bumps digit 0 and carries: a digit that reaches the alphabet size goes back to 0
                // and the next one is bumped. A carry past the last digit means every combination
                // has been built. For len 0 this happens right after the empty line is checked.
                int i = 0;
                while (i < len && ++digits[i] == alphabet.size())
                    digits[i++] = 0;
                if (i == len)
                    break;
            }
        }
        // The five-piece marker lines, such as dashes, 键, blank, x, dashes, must be among the
        // accepted ones.
        QVERIFY(matched > 100);
        // Longer lines the enumeration cannot reach. They include dashes inside the key, a key
        // that is a line separator or contains one, 键 used as the key, three dashes at either end,
        // a key touching the closing dashes, and a leading tab.
        for (const QString& line :
             {u"── 键 devotional_note_a::b ──"_s, u"──键\u00a0reflection_s_1_1\u3000──"_s,
              u"── 键 a ── b ──"_s, u"── 键 \u2028 ──"_s, u"── 键 x\u2028y ──"_s, u"── 键  ──  ──"_s,
              u"── 键 键 ──"_s, u"─── 键 x ──"_s, u"── 键 x ───"_s, u"── 键 x──"_s, u"\t── 键 x ──"_s})
            QVERIFY(check(line));
    }

    void markerMatcherIsLinear() {
        // 100,000 blanks in each place the pattern backtracks over; the matcher returns at once.
        const QString blanks(100000, u' ');
        // With no closing dashes there is no marker, however long the blank run is.
        QVERIFY(!BackupText::markerKey(u"── 键"_s + blanks + u"x"_s));
        // The blanks on both sides of x are trimmed, leaving the key x.
        QCOMPARE(BackupText::markerKey(u"── 键"_s + blanks + u"x"_s + blanks + u"──"_s)->toString(), u"x"_s);
        // The text must end in the closing dashes. Here x follows them, so the line is no marker.
        QVERIFY(!BackupText::markerKey(u"── 键"_s + blanks + u"──"_s + blanks + u"x"_s));
        // \s+ gives back one blank because the capture needs at least one character. That one
        // blank becomes the key.
        QCOMPARE(BackupText::markerKey(u"── 键"_s + blanks + u"──"_s)->toString(), u" "_s);
    }

    // A key that could not be read back from its own marker line is refused. Line breaks would
    // split the line, trailing blanks would be trimmed off the capture, and an empty key captures
    // nothing. Inner blanks and dashes survive the lazy capture, because the match must still end
    // at the text's end.
    void keysThatCannotStandOnAMarker_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("stands");
        QTest::newRow("plain") << u"reflection_stage_01_1.1_1"_s << true;
        QTest::newRow("inner blank") << u"devotional_note_每日 亮光::标题 二"_s << true;
        QTest::newRow("dashes inside") << u"devotional_note_a ── b"_s << true;
        // On a marker line this key is followed by a blank and dashes. The lazy capture cannot
        // stop before the key's own dashes, since the closing dashes must end the line.
        QTest::newRow("ends in dashes") << u"devotional_note_a──"_s << true;
        QTest::newRow("line feed") << u"devotional_note_a\nb"_s << false;
        QTest::newRow("carriage return") << u"devotional_note_a\rb"_s << false;
        QTest::newRow("line separator") << u"devotional_note_a\u2028b"_s << false;
        QTest::newRow("paragraph separator") << u"devotional_note_a\u2029b"_s << false;
        QTest::newRow("trailing blank") << u"devotional_note_a "_s << false;
        QTest::newRow("trailing ideographic") << u"devotional_note_a\u3000"_s << false;
        QTest::newRow("trailing next line") << u"devotional_note_a\u0085"_s << false;
        QTest::newRow("empty") << QString() << false;
    }
    void keysThatCannotStandOnAMarker() {
        QFETCH(QString, key);
        QFETCH(bool, stands);
        QCOMPARE(BackupText::canStandOnMarker(key), stands);
    }

    // What goes in comes back, but for blank lines at a value's ends and line breaks, which become "\n".
    void valuesRoundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("back");
        QTest::newRow("indent") << u"　　第一段\n　　第二段  "_s << u"　　第一段\n　　第二段  "_s;
        QTest::newRow("cell spaces") << u"  a  "_s << u"  a  "_s;
        QTest::newRow("crlf and cr") << u"a\r\nb\rc"_s << u"a\nb\nc"_s;
        QTest::newRow("blank lines at the ends") << u"\n \nab\n\t\n"_s << u"ab"_s;
        QTest::newRow("blank lines inside") << u"a\n\n\nb"_s << u"a\n\n\nb"_s;
        QTest::newRow("marker line") << u"前\n── 键 actionplan_stage_03_3.2_1 ──\n后"_s
                                     << u"前\n── 键 actionplan_stage_03_3.2_1 ──\n后"_s;
        QTest::newRow("marker line first") << u"── 键 x ──"_s << u"── 键 x ──"_s;
        QTest::newRow("indented marker") << u"a\n  ──\u00a0键 x ──  \nb"_s << u"a\n  ──\u00a0键 x ──  \nb"_s;
        QTest::newRow("escaped marker")
            << u"\\── 键 x ──\n\\\\── 键 y ──"_s << u"\\── 键 x ──\n\\\\── 键 y ──"_s;
        QTest::newRow("backslash before blanks") << u"\\  ── 键 x ──"_s << u"\\  ── 键 x ──"_s;
        QTest::newRow("backslash text") << u"\\n and \\ alone\n\\"_s << u"\\n and \\ alone\n\\"_s;
        QTest::newRow("marker after crlf") << u"a\r\n── 键 x ──\r\nb"_s << u"a\n── 键 x ──\nb"_s;
        // A value of blanks only reads back empty. The test then expects no block for k at all.
        QTest::newRow("blank only") << u" \n\u3000"_s << QString();
    }
    void valuesRoundTrip() {
        QFETCH(QString, value);
        QFETCH(QString, back);
        // The timestamp goes only into the header line. readBlocks ignores it.
        const QString text =
            BackupText::write(u"2026-03-01T09:00:00.000"_s,
                              {{u"a_before"_s, u"甲"_s}, {u"k"_s, value}, {u"z_after"_s, u"乙"_s}});
        QList<BackupBlock> expected{{u"a_before"_s, u"甲"_s}};
        // An empty read-back value means the block vanished, so only the two neighbours are
        // expected.
        if (!back.isEmpty())
            expected.append({u"k"_s, back});
        expected.append({u"z_after"_s, u"乙"_s});
        QCOMPARE(BackupText::readBlocks(text), expected);
    }

    // Output is a title line, an export line with the timestamp and block count, then each block's
    // marker line and value. Every line ends in "\n".
    void writtenText() {
        QCOMPARE(BackupText::write(u"2026-03-01T09:00:00.000"_s, {}),
                 u"Lumavo·个人内容备份 v2\n导出于 2026-03-01T09:00:00.000 · 共 0 条\n"_s);
        // The empty value still counts toward "共 2 条" and still writes its own empty line after
        // its marker.
        QCOMPARE(BackupText::write(u"T"_s, {{u"a"_s, u"1\n2"_s}, {u"b"_s, QString()}}),
                 u"Lumavo·个人内容备份 v2\n导出于 T · 共 2 条\n── 键 a ──\n1\n2\n── 键 b ──\n\n"_s);
    }

    void readingBlocks_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("keysAndValues");
        // The header is optional: reading starts at the first marker, and anything before it is
        // dropped.
        QTest::newRow("no header") << u"── 键 a ──\n1\n── 键 b ──\n2"_s << QStringList{"a", "1", "b", "2"};
        QTest::newRow("text before the first marker") << u"你好\n── 键 a ──\n1"_s << QStringList{"a", "1"};
        // A repeated key keeps the position of its first block and takes the later value, giving
        // a,3 then b,2.
        QTest::newRow("two blocks of one key")
            << u"── 键 a ──\n1\n── 键 b ──\n2\n── 键 a ──\n3\n"_s << QStringList{"a", "3", "b", "2"};
        // A later block that holds only blanks does not replace an earlier real value.
        QTest::newRow("a later blank block keeps the earlier value")
            << u"── 键 a ──\n1\n── 键 a ──\n \n"_s << QStringList{"a", "1"};
        // No-break and ideographic blanks around the marker parts are accepted, and CRLF after the
        // marker is taken as a line break.
        QTest::newRow("chat app blanks")
            << u"──\u00a0键\u3000a\u00a0──\u3000\r\n1"_s << QStringList{"a", "1"};
        // A text cut off mid-block still yields the partial last value.
        QTest::newRow("cut inside a block")
            << u"── 键 a ──\n1\n── 键 b ──\n半"_s << QStringList{"a", "1", "b", "半"};
        QTest::newRow("nothing") << u"{"_s << QStringList{};
    }
    void readingBlocks() {
        QFETCH(QString, text);
        QFETCH(QStringList, keysAndValues);
        QStringList got;
        for (const BackupBlock& b : BackupText::readBlocks(text))
            got << b.key << b.value;
        QCOMPARE(got, keysAndValues);
    }

    void looksLikeBackup_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("looks");
        // Blanks, ideographic blanks and the byte order mark are skipped before looking. A text of
        // nothing else is not a backup.
        QTest::newRow("blank") << u" \u3000\ufeff\n"_s << false;
        // A JSON object or array start, after skipped leading blanks, counts as a backup.
        QTest::newRow("object") << u"\ufeff {\"data\":{}}"_s << true;
        QTest::newRow("array") << u"[1]"_s << true;
        // The title counts anywhere in the text and with any version number.
        QTest::newRow("title") << u"abc Lumavo·个人内容备份 v9"_s << true;
        QTest::newRow("marker") << u"x\n── 键 a ──"_s << true;
        QTest::newRow("other") << u"购物清单"_s << false;
    }
    void looksLikeBackup() {
        QFETCH(QString, text);
        QFETCH(bool, looks);
        QCOMPARE(BackupText::looksLikeBackup(text), looks);
    }

    void surrogateEscapes_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("repaired");
        QTest::newRow("pair kept") << QByteArray("[\"\\ud83d\\ude00\"]")
                                   << QByteArray("[\"\\ud83d\\ude00\"]");
        QTest::newRow("lone high") << QByteArray("[\"a\\ud83db\"]") << QByteArray("[\"a\\uFFFDb\"]");
        QTest::newRow("lone low") << QByteArray("[\"\\uDE00\"]") << QByteArray("[\"\\uFFFD\"]");
        // The first high surrogate has no low one after it, so it is replaced. The second pairs
        // with the following low surrogate.
        QTest::newRow("high then high")
            << QByteArray("[\"\\ud83d\\ud83d\\ude00\"]") << QByteArray("[\"\\uFFFD\\ud83d\\ude00\"]");
        // An escaped backslash makes the following "ud83d" plain text, not an escape.
        QTest::newRow("escaped backslash") << QByteArray("[\"\\\\ud83d\"]") << QByteArray("[\"\\\\ud83d\"]");
        // A lone high surrogate at the very end of truncated input is still replaced.
        QTest::newRow("at the end") << QByteArray("[\"\\ud83d") << QByteArray("[\"\\uFFFD");
    }
    void surrogateEscapes() {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, repaired);
        QCOMPARE(BackupText::repairSurrogateEscapes(json), repaired);
    }

    // salvage takes members out of a "data" object that may be cut off and not parse, keeping only
    // keys the predicate accepts.
    void salvage() {
        QVERIFY(ecma::regex(BackupText::salvagePattern()).isValid());
        const auto all = [](const QString&) { return true; };
        // The sample has escaped quotes and newlines, spaces around a colon, a lone surrogate
        // escape, a value holding escaped JSON, and a last string with no closing quote.
        const QString text =
            u"{\"data\":{\"reflection_a\":\"x\\\"y\\n\",\"other_key\":\"1\",\"insightw_b\" : \"\\ud83d\",\"my_prayers_v1\":\"[{\\\"id\\\":\\\"1\\\"}]\",\"devotional_note_c\":\"cut here"_s;
        // other_key is absent even though the predicate accepts everything, so the salvage pattern
        // itself limits which keys qualify. The unterminated last member is dropped, and the lone
        // surrogate comes back as U+FFFD.
        const QList<BackupBlock> expected{{u"reflection_a"_s, u"x\"y\n"_s},
                                          {u"insightw_b"_s, u"\ufffd"_s},
                                          {u"my_prayers_v1"_s, u"[{\"id\":\"1\"}]"_s}};
        QCOMPARE(BackupText::salvage(text, all), expected);
        // A predicate on the key prefix leaves only insightw_b.
        QCOMPARE(BackupText::salvage(text, [](const QString& k) { return k.startsWith(u"insight"); }).size(),
                 1);
        // A member far past the length at which the plain pattern gives up.
        const QString big(100000, u'字');
        const auto long_ = BackupText::salvage(
            u"{\"data\":{\"devotional_note_x\":\""_s + big + u"\\n\",\"reflection_"_s, all);
        // The trailing "reflection_ with no value yields nothing, so the one block is the long
        // member.
        QCOMPARE(long_.size(), 1);
        QCOMPARE(long_[0].value, big + u"\n"_s);
    }
};

QTEST_GUILESS_MAIN(TstBackupText)
#include "tst_backup_text.moc"
