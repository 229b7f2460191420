// Reading and showing a long 💡 text: the lamp-verse parse alone, and the whole column of blocks with
// their note tiles (made, laid out at a phone-like width in a scrolling page as the reader holds it, and
// restyled for another skin).
#include "bench_util.h"
#include "widget_bench.h"

#include "core/lamp_verse_parser.h"
#include "services/reader_skin.h"
#include "widgets/lamp_verse_list.h"

#include <QScrollArea>
#include <QVBoxLayout>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// `verses` entries in the forms the course uses, Hebrew and Greek included.
QString lampText(int verses) {
    QString s = u"💡【路上的灯】\n"_s;
    for (int k = 0; k < verses; ++k) {
        switch (k % 4) {
        case 0:
            s += u"📖 诗篇 119:"_s + QString::number(k + 1) +
                 u" “你的话是我脚前的灯，是我路上的光。”\n【字源】“灯”在希伯来文是 נֵר（ner）。\n"
                 u"【处境】诗人正处在被人轻视的日子。\n【落地】今天只求找到一句话。\n"_s;
            break;
        case 1:
            s += u"📖 约翰福音 8:"_s + QString::number(k + 1) +
                 u"\n“我是世界的光。跟从我的，\n就不在黑暗里走，\n【原文解读】“光”在希腊文是 φῶς（phōs）。\n"
                 u"⚠ 光是为了看见路。\n"_s;
            break;
        case 2:
            s += u"📖 希伯来书 "
                 u"11:8\n「亚伯拉罕因着信，\n往将来要得为业的地方去；\n出去的时候，还不知往哪里去。」\n"
                 u"1. 先祷告，\n再计划。\n2. 写下来。\n• 交给朋友。\n✅ 听见了，就动身。\n"_s;
            break;
        default:
            s += u"📖 ────────\n📖 默想的小方法\n把今天的经文抄在卡片上。\n【落地】一天读三次。\n"_s;
            break;
        }
    }
    return s;
}

} // namespace

int main(int argc, char** argv) {
    bench::WidgetBench run(argc, argv);

    const QString big = lampText(400);
    int verses = 0;
    bench::report("lamp_parse_400_verses_ms",
                  bench::medianMs(41, [&] { verses = int(parseLampVerseList(big).size()); }), "ms");
    bench::report("lamp_parse_verses_found", verses, "verses");

    // A usual 💡 stretch holds a handful of verses; a long one a few dozen.
    const QString usual = lampText(40);
    const double before = bench::residentMb();
    QScrollArea window;
    window.resize(420, 800);
    window.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    window.setWidget(page);
    window.show();
    LampVerseList* list = nullptr;
    bench::report("lamp_list_40_build_and_layout_ms",
                  bench::medianMs(5,
                                  [&] {
                                      delete list;
                                      list = buildLampVerseList(usual, u"1.3"_s, u"stage_01"_s,
                                                                ReaderSkin::paper());
                                      column->addWidget(list);
                                      page->layout()->activate();
                                      list->heightForWidth(420);
                                      // Until the first frame: the events posted while handling others too.
                                      for (int round = 0; round < 3; ++round)
                                          QCoreApplication::processEvents();
                                  }),
                  "ms");
    bench::report("lamp_list_40_memory_mb", bench::residentMb() - before, "MB");
    int flip = 0;
    bench::report("lamp_list_40_restyle_ms",
                  bench::medianMs(9,
                                  [&] {
                                      list->setSkin(++flip % 2 ? ReaderSkin::night() : ReaderSkin::paper());
                                      QCoreApplication::processEvents();
                                  }),
                  "ms");
    delete list;
    return 0;
}
