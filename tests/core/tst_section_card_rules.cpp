/*
 * Checks three small card rules. A stage id yields its perspective role, read from the digits in
 * the id. A stage id yields the path of its data file. A card block yields its spoken text, built
 * from the title, an optional perspective and the body text.
 */
#include "core/section_block_text.h"
#include "core/stage_file_path.h"
#include "core/stage_roles.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

class TestSectionCardRules : public QObject {
    Q_OBJECT
private slots:
    // All ASCII digits in the id are joined into one stage number ("s1_2" reads as 12). No digits,
    // full-width digits or a number too long to read all fall back to stage 1. Stages 0 and 25
    // have no role.
    void perspective_data() {
        QTest::addColumn<QString>("stageId");
        QTest::addColumn<QString>("role");
        QTest::newRow("stage_01") << u"stage_01"_s << u"创造主"_s;
        QTest::newRow("stage_09 is stage 3's role") << u"stage_09"_s << u"管家"_s;
        QTest::newRow("stage_03") << u"stage_03"_s << u"管家"_s;
        QTest::newRow("stage_24") << u"stage_24"_s << u"同行者"_s;
        QTest::newRow("no digits is stage 1") << u"stage_x"_s << u"创造主"_s;
        QTest::newRow("empty is stage 1") << QString() << u"创造主"_s;
        QTest::newRow("stage 25") << u"stage_25"_s << QString();
        QTest::newRow("stage 0") << u"stage_00"_s << QString();
        QTest::newRow("all digits joined") << u"s1_2"_s << u"见证者"_s;
        QTest::newRow("full-width digits are not digits") << u"stage_２"_s << u"创造主"_s;
        QTest::newRow("too long to read is stage 1") << u"stage_99999999999999999999999"_s << u"创造主"_s;
    }
    void perspective() {
        QFETCH(QString, stageId);
        QFETCH(QString, role);
        QCOMPARE(StageRoles::role(stageId), role);
    }

    // Every "stage_" is removed, and the rest is padded to at least two digits: a longer number
    // such as 124 is kept, and an empty id gives 00.
    void stageFilePath_data() {
        QTest::addColumn<QString>("stageId");
        QTest::addColumn<QString>("path");
        QTest::newRow("stage_03") << u"stage_03"_s << u"assets/data/stage_03.json"_s;
        QTest::newRow("stage_3") << u"stage_3"_s << u"assets/data/stage_03.json"_s;
        QTest::newRow("stage_12") << u"stage_12"_s << u"assets/data/stage_12.json"_s;
        QTest::newRow("bare 12") << u"12"_s << u"assets/data/stage_12.json"_s;
        QTest::newRow("bare 5") << u"5"_s << u"assets/data/stage_05.json"_s;
        QTest::newRow("05") << u"05"_s << u"assets/data/stage_05.json"_s;
        QTest::newRow("stage_124 keeps three") << u"stage_124"_s << u"assets/data/stage_124.json"_s;
        QTest::newRow("every stage_ removed") << u"stage_stage_5"_s << u"assets/data/stage_05.json"_s;
        QTest::newRow("twice") << u"stage_stage_7"_s << u"assets/data/stage_07.json"_s;
        QTest::newRow("empty") << QString() << u"assets/data/stage_00.json"_s;
    }
    void stageFilePath() {
        QFETCH(QString, stageId);
        QFETCH(QString, path);
        QCOMPARE(StageFilePath::of(stageId), path);
    }

    // Only the title, the optional perspective after "，", the "。" and a newline come before the
    // text; the icon is never spoken. Without a title, only the text remains.
    void blockText_data() {
        QTest::addColumn<QString>("icon");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("perspective");
        QTest::addColumn<QString>("spoken");
        QTest::newRow("core view of stage 1")
            << u"🔦"_s << u"核心视角"_s << u"创造主"_s << u"核心视角，创造主。\nT"_s;
        QTest::newRow("core view without role") << u"🔦"_s << u"核心视角"_s << QString() << u"核心视角。\nT"_s;
        QTest::newRow("lamp") << u"💡"_s << u"路上的灯"_s << QString() << u"路上的灯。\nT"_s;
        QTest::newRow("well") << u"🌊"_s << u"井边叩问"_s << QString() << u"井边叩问。\nT"_s;
        QTest::newRow("path") << u"🗺"_s << u"今日当行的路"_s << QString() << u"今日当行的路。\nT"_s;
        QTest::newRow("footprint") << u"👣"_s << u"过来人的脚印"_s << QString() << u"过来人的脚印。\nT"_s;
        QTest::newRow("ambrel") << u"🚶"_s << u"同是路人"_s << QString() << u"同是路人。\nT"_s;
        QTest::newRow("notice") << u"⚠️"_s << u"行者须知"_s << QString() << u"行者须知。\nT"_s;
        QTest::newRow("no title") << u"⚠️"_s << QString() << QString() << u"T"_s;
    }
    void blockText() {
        QFETCH(QString, icon);
        QFETCH(QString, title);
        QFETCH(QString, perspective);
        QFETCH(QString, spoken);
        QCOMPARE(SectionBlockText::of(icon, title, u"T"_s, perspective), spoken);
    }
};

QTEST_GUILESS_MAIN(TestSectionCardRules)
#include "tst_section_card_rules.moc"
