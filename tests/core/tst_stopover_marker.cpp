/*
 * Checks StopoverMarker::find and StopoverMarker::title against two regular expressions built by
 * ecma::regex, which act as the reference. find must give the same start and end as the marker
 * pattern, and title the same first capture as the title pattern. Fixed rows, 30000 random short
 * texts and a 200000-character run of 第 are compared. byRegex and byMarker render both results in
 * one format, so a single QCOMPARE covers position and title.
 */
#include "core/ecma_regex.h"
#include "core/stopover_marker.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

const QRegularExpression& markerPattern() {
    // The optional prefix takes a stage number of any length before 驻足; the static means it is
    // built once.
    static const QRegularExpression re = ecma::regex(u"(?:第.+程)?驻足[｜|]");
    return re;
}

const QRegularExpression& titlePattern() {
    static const QRegularExpression re = ecma::regex(u"(?:第.+程)?驻足[｜|]\\s*(.+?)(?:\\n|$)");
    return re;
}

// What the course's regular expressions find, as "start-end" and the title; "-" for no match.
QString byRegex(const QString& s) {
    // Both patterns run on the whole string, and the first match of each is reported.
    const QRegularExpressionMatch m = markerPattern().match(s);
    const QRegularExpressionMatch t = titlePattern().match(s);
    return (m.hasMatch() ? u"%1-%2"_s.arg(m.capturedStart()).arg(m.capturedEnd()) : u"-"_s) + u" / "_s +
           (t.hasMatch() ? u'[' + t.captured(1) + u']' : u"-"_s);
}

// Uses the same "start-end / [title]" format as byRegex, with "-" for an empty optional.
QString byMarker(const QString& s) {
    const auto m = StopoverMarker::find(s);
    const auto t = StopoverMarker::title(s);
    return (m ? u"%1-%2"_s.arg(m->start).arg(m->end) : u"-"_s) + u" / "_s + (t ? u'[' + *t + u']' : u"-"_s);
}

} // namespace

class TestStopoverMarker : public QObject {
    Q_OBJECT
private slots:
    void patternsAreValid() {
        QVERIFY(markerPattern().isValid());
        QVERIFY(titlePattern().isValid());
    }

    void sameAsTheCoursePatterns_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain marker") << u"正文\n驻足｜回望来路\n内容"_s;
        QTest::newRow("ascii bar") << u"驻足|回望"_s;
        QTest::newRow("stage form") << u"正文\n第5程驻足｜回望来路\n内容"_s;
        // The greedy .+ starts at the first 第 and reaches the last marker on the line, so the
        // match ends after 乙's marker.
        QTest::newRow("greedy to the last marker of the line") << u"第1程驻足｜甲第2程驻足｜乙\n丙"_s;
        QTest::newRow("第 with nothing before 程") << u"第程驻足｜甲"_s;
        QTest::newRow("第 on an earlier line") << u"第一\n程驻足｜甲"_s;
        QTest::newRow("plain marker before a 第") << u"驻足｜甲 第1程驻足｜乙"_s;
        QTest::newRow("title on a later line") << u"驻足｜ \n\n  标题\n内容"_s;
        QTest::newRow("title line ends in \\r") << u"驻足｜标题\r\n内容"_s;
        QTest::newRow("only blanks after") << u"驻足｜ \t"_s;
        QTest::newRow("blank title before a line break") << u"驻足｜  \n"_s;
        QTest::newRow("second marker has the title") << u"驻足｜\r第2程驻足｜标题"_s;
        // U+2028 ends the line for ".", so 第 cannot reach 程 and only the plain marker matches.
        QTest::newRow("U+2028 ends the line") << u"第1\u2028程驻足｜甲"_s;
        QTest::newRow("U+0085 is no blank") << u"驻足｜\u0085甲"_s;
        QTest::newRow("no marker") << u"驻足 ｜ 第 程 驻足"_s;
    }
    void sameAsTheCoursePatterns() {
        QFETCH(QString, text);
        QCOMPARE(byMarker(text), byRegex(text));
    }

    // Short texts of the characters that matter, against the regex engine.
    void sameOnRandomTexts() {
        const QString alphabet = u"第程驻足｜|x \t\n\r\u2028\u3000\u0085"_s;
        // A fixed seed makes any failing text repeatable.
        QRandomGenerator rng(20240601);
        for (int run = 0; run < 30000; ++run) {
            QString s;
            // Lengths run from 0 to 15 characters, and the empty string is included.
            const int length = int(rng.bounded(16));
            for (int k = 0; k < length; ++k)
                s += alphabet[int(rng.bounded(alphabet.size()))];
            QCOMPARE(byMarker(s), byRegex(s));
        }
    }

    void longLinesStayLinear() {
        // Quadratic before: every "第" searched to the end of its line. These finish at once now.
        const QString many = QString(200000, u'第');
        QVERIFY(!StopoverMarker::find(many));
        QVERIFY(!StopoverMarker::title(many));
        const QString late = many + u"程驻足｜标题"_s;
        const auto m = StopoverMarker::find(late);
        QVERIFY(m);
        QCOMPARE(m->start, 0);
        // The marker ends after 驻足｜, just before the two units of 标题.
        QCOMPARE(m->end, late.size() - 2);
        QCOMPARE(StopoverMarker::title(late), std::optional<QString>(u"标题"_s));
    }
};

QTEST_APPLESS_MAIN(TestStopoverMarker)
#include "tst_stopover_marker.moc"
