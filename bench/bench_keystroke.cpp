// One keystroke in a plan-table cell (written to the store on every key) and in an answer field, on the
// real SQLite preferences store, with the relayout and repaint that follow it.
#include "bench_util.h"

#include "services/action_plan_service.h"
#include "support/test_platform.h"
#include "support/type_text.h"
#include "ui/fonts.h"
#include "ui/growing_text_field.h"
#include "widgets/editable_plan_table.h"
#include "widgets/well_question_tile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

constexpr int kRuns = 401;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Alternates one character and Backspace, so the text (and the stored value) keeps its length.
double keystrokeMs(GrowingTextField* field) {
    std::vector<double> times;
    for (int k = 0; k < kRuns; ++k) {
        QElapsedTimer t;
        t.start();
        if (k % 2 == 0)
            test::typeText(field, u"好"_s);
        else
            QTest::keyClick(field, Qt::Key_Backspace);
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Fonts::install();
    test::TestPlatform p(test::TestPlatform::Options{.sqlitePrefs = true});
    const QString stage = u"stage_03"_s, section = u"3.2"_s;

    // As on the reading page: the tiles in a scrolling column of a fixed window.
    QScrollArea window;
    window.resize(440, 900);
    window.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* table = new EditablePlanTable({.rows = {{u"项目"_s, u"周一"_s, u"周二"_s, u"周三"_s},
                                                  {u"早起读经"_s, QString(), QString(), QString()},
                                                  {u"记录供应"_s, QString(), QString(), QString()}},
                                         .stageId = stage,
                                         .sectionId = section,
                                         .tableIndex = 0,
                                         .accent = QColor(0xFF5AADAD),
                                         .skin = ReaderSkin::paper()});
    auto* tile = new WellQuestionTile(
        WellQuestionTile::wellQuestion(stage, section, 1, u"在这一周里，你在等候什么？"_s, u"等候"_s,
                                       QColor(0xFF9A7DC8), ReaderSkin::paper()));
    column->addWidget(table);
    column->addWidget(tile);
    column->addStretch(1);
    window.setWidget(page);
    window.show();
    QCoreApplication::processEvents();

    GrowingTextField* cell = table->cellField(1, 2);
    test::typeText(cell, u"计划"_s);
    const double cellMs = keystrokeMs(cell);
    if (p.prefs().getString(ActionPlanService::cellKey(stage, section, 0, 1, 2)) != u"计划好"_s) {
        std::fprintf(stderr, "the plan cell was not stored\n");
        return 1;
    }
    bench::report("plan cell keystroke", cellMs, "ms");

    GrowingTextField* answer = tile->field();
    test::typeText(answer, u"我在等一个确定的答复"_s);
    bench::report("answer field keystroke", keystrokeMs(answer), "ms");

    // Saving a version: the store commit, the reload and the new version card.
    std::vector<double> saves;
    auto* save = tile->findChild<QPushButton*>(u"answerSave"_s);
    for (int k = 0; k < 41; ++k) {
        test::typeText(answer, u"一"_s);
        QElapsedTimer t;
        t.start();
        save->click();
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        saves.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    bench::report("answer save", median(saves), "ms");
    return 0;
}
