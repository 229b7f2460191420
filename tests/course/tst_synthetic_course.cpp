#include "core/json.h"
#include "core/markup_line_reader.h"
#include "core/section_markup_parser.h"
#include "core/stopover_markup_parser.h"
#include "support/synthetic_course.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <qfloat16.h> // QCOMPARE on JSON values looks at every conversion, qfloat16 among them

using namespace Qt::StringLiterals;
using namespace lumavo;
using lumavo::test::SyntheticCourseShape;

namespace {

bool hasUnpairedSurrogate(const QString& s) {
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s[i];
        if (c.isHighSurrogate()) {
            if (i + 1 >= s.size() || !s[i + 1].isLowSurrogate())
                return true;
            ++i;
        } else if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

QString str(const Json& v) {
    return toQString(v.get<std::string>());
}

} // namespace

class TestSyntheticCourse : public QObject {
    Q_OBJECT
private slots:
    void sectionHasExactLength_data() {
        QTest::addColumn<int>("length");
        const int min = test::syntheticSectionMinimumLength();
        QTest::newRow("empty") << 0;
        QTest::newRow("tiny") << 7;
        QTest::newRow("just below minimum") << min - 1;
        QTest::newRow("minimum") << min;
        QTest::newRow("minimum + 1") << min + 1;
        QTest::newRow("5k") << 5000;
        QTest::newRow("benchmark size") << 20000;
        QTest::newRow("odd large") << 20011;
        QTest::newRow("100k") << 100000;
    }
    void sectionHasExactLength() {
        QFETCH(int, length);
        for (const auto& [stage, section] : {std::pair{1, 1}, std::pair{9, 12}, std::pair{24, 15}}) {
            const QString content = test::syntheticSectionContent(stage, section, length);
            QCOMPARE(content.size(), qsizetype(length));
            QVERIFY(!hasUnpairedSurrogate(content));
            QCOMPARE(test::syntheticSectionContent(stage, section, length), content); // deterministic
        }
    }

    void sectionUsesEveryBlockKind_data() {
        QTest::addColumn<int>("length");
        QTest::newRow("minimum") << test::syntheticSectionMinimumLength();
        QTest::newRow("benchmark size") << 20000;
    }
    void sectionUsesEveryBlockKind() {
        QFETCH(int, length);
        const QString content = test::syntheticSectionContent(3, 4, length);
        const SectionParseResult parsed = SectionMarkupParser::parseAll(content);
        QCOMPARE(parsed.body.split(u'\n').size(), 3); // three header lines
        QCOMPARE(parsed.sections.size(), 7);
        for (int rank = 0; rank < 7; ++rank)
            QCOMPARE(parsed.sections[rank].rank(), rank); // in rank order, one of each
        for (const BlockRecord& b : parsed.sections) {
            QVERIFY(!b.content.isEmpty());
            if (b.kind == BlockKind::Ambrel || b.kind == BlockKind::Footprint)
                QVERIFY2(!b.cases.isEmpty(), qPrintable(b.icon));
        }
        const BlockRecord& lamp = parsed.sections[int(BlockKind::Lamp)];
        QVERIFY(lamp.content.startsWith(u"📖"_s));
        const QList<MarkupItem> well =
            MarkupLineReader::readWellBlock(parsed.sections[int(BlockKind::Well)].content);
        QVERIFY(std::any_of(well.begin(), well.end(),
                            [](const MarkupItem& i) { return i.kind == MarkupItem::Kind::SubHeading; }));
        QVERIFY(std::any_of(well.begin(), well.end(), [](const MarkupItem& i) {
            return i.kind == MarkupItem::Kind::Question && !i.tag.isEmpty();
        }));
        const QList<MarkupItem> path =
            MarkupLineReader::readPathBlock(parsed.sections[int(BlockKind::Path)].content);
        QVERIFY(std::any_of(path.begin(), path.end(),
                            [](const MarkupItem& i) { return i.kind == MarkupItem::Kind::Challenge; }));
        if (length >= 5000) {
            // Long sections grow every block: many lamp verses, cases of both kinds of number, plan tables.
            QVERIFY(lamp.content.count(u"📖"_s) >= 10);
            QVERIFY(lamp.content.contains(u"📊TBLSTART"_s));
            QVERIFY(content.contains(u"λόγος"_s) && content.contains(u"דָּבָר"_s));
            const QList<CaseRecord>& cases = parsed.sections[int(BlockKind::Footprint)].cases;
            QVERIFY(cases.size() >= 5);
            QVERIFY(std::any_of(path.begin(), path.end(), [](const MarkupItem& i) {
                return i.kind == MarkupItem::Kind::Table && !i.rows.isEmpty();
            }));
        }
    }

    void shortLengthsAreCutPlainText() {
        const QString content =
            test::syntheticSectionContent(1, 1, test::syntheticSectionMinimumLength() - 1);
        QVERIFY(SectionMarkupParser::parseAll(content).sections.isEmpty());
    }

    void stopoverHasQuestions() {
        const QString content = test::syntheticStopoverContent(5, 2000);
        QCOMPARE(content.size(), qsizetype(2000));
        const StopoverContent parsed = StopoverMarkupParser::parse(content);
        QVERIFY(parsed.hasQuestionBlock);
        const int questions =
            int(std::count_if(parsed.questions.begin(), parsed.questions.end(),
                              [](const MarkupItem& i) { return i.kind == MarkupItem::Kind::Question; }));
        QCOMPARE(questions, 3);
    }

    // The benchmark course itself: 24 stages of 15 sections of 20,000 units, indexed consistently.
    void defaultCourseIsWellFormed() {
        const SyntheticCourseShape shape;
        const Json index = test::syntheticIndex(shape);
        QCOMPARE(index["stages"].size(), size_t(24));
        QSet<QString> contents;
        for (int n = 1; n <= 24; ++n) {
            const Json& entry = index["stages"][size_t(n - 1)];
            QCOMPARE(str(entry["id"]), u"stage_"_s + QString::number(n).rightJustified(2, u'0'));
            const Json file = test::syntheticStageFile(n, shape);
            const Json& sections = file["sections"];
            QCOMPARE(sections.size(), size_t(16));
            QCOMPARE(entry["section_count"].get<int>(), 16);
            for (int k = 1; k <= 15; ++k) {
                const Json& sec = sections[size_t(k - 1)];
                QCOMPARE(str(sec["id"]), u"%1.%2"_s.arg(n).arg(k));
                const QString content = str(sec["content"]);
                QCOMPARE(content.size(), qsizetype(20000));
                contents.insert(content);
            }
            QCOMPARE(str(sections[15]["id"]), u"zhu"_s);
        }
        QCOMPARE(contents.size(), 24 * 15); // every section has text of its own
    }

    void writesAndServesTheCourse() {
        const SyntheticCourseShape shape{3, 4, 3000, 600};
        QTemporaryDir dir;
        QVERIFY(test::writeSyntheticCourse(dir.path(), shape));
        test::SyntheticCourseAssets assets(shape);
        QVERIFY(assets.totalBytes() > 3 * 4 * 3000);
        for (int n = 1; n <= 3; ++n) {
            QFile f(QDir(dir.path()).filePath(test::syntheticStagePath(n)));
            QVERIFY(f.open(QIODevice::ReadOnly));
            const auto written = parseJsonObject(f.readAll());
            const auto served =
                parseJsonObject(assets.read(test::syntheticStagePath(n)).value_or(QByteArray()));
            QVERIFY(written && served);
            QCOMPARE(*written, *served);
            QCOMPARE((*served)["sections"].size(), size_t(5));
        }
        QVERIFY(!QFile::exists(QDir(dir.path()).filePath(test::syntheticStagePath(4))));
        const auto index = parseJsonObject(assets.read(u"assets/data/index.json"_s).value_or(QByteArray()));
        QVERIFY(index);
        QCOMPARE((*index)["stages"].size(), size_t(3));
        // Paths outside the synthetic course come from the packaged assets.
        const ResourceAssets packaged;
        QVERIFY(assets.read(u"assets/data/toc.json"_s).has_value());
        QCOMPARE(assets.read(u"assets/data/stage_04.json"_s), packaged.read(u"assets/data/stage_04.json"_s));
        QVERIFY(!assets.read(u"assets/data/no_such_file.json"_s).has_value());
    }
};

QTEST_GUILESS_MAIN(TestSyntheticCourse)
#include "tst_synthetic_course.moc"
