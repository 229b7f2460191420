/*
 * Shows every stored reflection as section cards. load() reads the store's reflections and groups
 * them by section, numbering items from the "qN" part of each key. It then shows either an empty
 * message or a caption row followed by one card per group. The constructor starts the first load
 * at once.
 */
#include "screens/reflection_hub_screen.h"

#include "screens/section_hub_rows.h"
#include "services/reflection_service.h"

namespace lumavo {

ReflectionHubScreen::ReflectionHubScreen(PageMaker recordsPage, QWidget* parent)
    : RecordHubPage(QStringLiteral("我的反思"), std::move(recordsPage), parent) {
    setObjectName(QStringLiteral("reflectionHub"));
    reload();
}

ReflectionHubScreen::~ReflectionHubScreen() {
    // Ends the token before the base class tears down, so a load still waiting returns without
    // touching the page.
    m_life.reset();
}

QCoro::Task<void> ReflectionHubScreen::load(LifeToken::Watch life) {
    const auto stored = co_await RecordHubStore::reflections();
    if (!life.alive())
        co_return;
    const auto groups =
        SectionRecordGroup<ReflectionRecord>::build<ReflectionService>(stored, {}, QStringLiteral("qN"));
    if (groups.isEmpty()) {
        showEmpty(QStringLiteral("menu_book"), QStringLiteral("还没有任何反思"),
                  QStringLiteral("在任意一里的「井边叩问」问题下，写下你的回应，会留在这里。"));
        co_return;
    }
    const SectionHubLook look{QStringLiteral("我的反思"),
                              QStringLiteral("叩问"),
                              QStringLiteral(" 个叩问"),
                              QStringLiteral("擦除这一问的全部反思？"),
                              QStringLiteral("将删除该问题下保存过的所有版本，且不可恢复。"),
                              QColor(0xFF9A7DC8)};
    // The caption counts versions across all groups, not questions: two questions with three and
    // two saved versions give 5.
    int total = 0;
    for (const auto& g : groups)
        total += g.totalCount();
    QList<RecordRow> rows{captionRow(
        QStringLiteral("共 ") + QString::number(total) + QStringLiteral(" 条反思 · 仅存本机"), 12)};
    QList<Action> actions;
    for (int i = 0; i < groups.size(); ++i) {
        appendSectionCard(rows, actions, groups[i], i, look,
                          QString::number(groups[i].items.size()) + look.itemsCounted);
        appendGroupEnd(rows, look.accent, i);
    }
    showRows(std::move(rows), std::move(actions));
}

} // namespace lumavo
