/*
 * Builds the action-plan hub from the stored challenge answers and the filled plan-table cells in
 * RecordHubStore. These are grouped per section by SectionRecordGroup with ActionPlanService, and
 * the groups are turned into a flat RecordRow list with a parallel Action list for showRows. Each
 * row that acts stores its group index and, in ref, the index its Action receives in that list. An
 * empty result shows the empty state instead of rows.
 */
#include "screens/action_plan_hub_screen.h"

#include "screens/section_hub_rows.h"
#include "services/action_plan_service.h"

namespace lumavo {

ActionPlanHubScreen::ActionPlanHubScreen(PageMaker recordsPage, QWidget* parent)
    : RecordHubPage(QStringLiteral("我的行动计划"), std::move(recordsPage), parent) {
    setObjectName(QStringLiteral("actionPlanHub"));
    reload();
}

ActionPlanHubScreen::~ActionPlanHubScreen() {
    // Resetting the token makes an in-flight load stop at its next alive() check.
    m_life.reset();
}

QCoro::Task<void> ActionPlanHubScreen::load(LifeToken::Watch life) {
    const auto stored = co_await RecordHubStore::challenges();
    // The page may have closed during each await, so liveness is checked after both store reads.
    if (!life.alive())
        co_return;
    const auto cells = co_await RecordHubStore::filledCells();
    if (!life.alive())
        co_return;
    const auto groups =
        SectionRecordGroup<ActionPlanRecord>::build<ActionPlanService>(stored, cells, QStringLiteral("chN"));
    if (groups.isEmpty()) {
        showEmpty(QStringLiteral("map"), QStringLiteral("还没有任何行动计划"),
                  QStringLiteral("在任意一里的「今日当行的路」挑战下，写下你的行动计划，会留在这里。"));
        co_return;
    }
    const QColor accent(0xFF5AADAD);
    const SectionHubLook look{QStringLiteral("我的行动计划"),
                              QStringLiteral("路标"),
                              QStringLiteral(" 个路标"),
                              QStringLiteral("擦除这一问的全部行动计划？"),
                              QStringLiteral("将删除该挑战下保存过的所有版本，且不可恢复。"),
                              accent};
    // The total counts versions across all groups: for example, groups with 3 and 2 give "共 5
    // 条行动计划".
    int total = 0;
    for (const auto& g : groups)
        total += g.totalCount();
    const QString count = QStringLiteral("共 ") + QString::number(total) + QStringLiteral(" 条行动计划");
    // The caption names a cell count only when cells exist: 5 plans and 4 cells read "共 5 条行动计划 ·
    // 表格填了 4 格 · 仅存本机".
    QList<RecordRow> rows{captionRow(cells.isEmpty() ? count + QStringLiteral(" · 仅存本机")
                                                     : count + QStringLiteral(" · 表格填了 ") +
                                                           QString::number(cells.size()) +
                                                           QStringLiteral(" 格 · 仅存本机"),
                                     12)};
    QList<Action> actions;
    for (int i = 0; i < groups.size(); ++i) {
        const auto& g = groups[i];
        // For example, a group with 3 items reads "3 个路标", with " · 表格填了 N 格" appended when the
        // section has cells.
        QString subtitle = QString::number(g.items.size()) + look.itemsCounted;
        if (!g.cells.isEmpty())
            subtitle +=
                QStringLiteral(" · 表格填了 ") + QString::number(g.cells.size()) + QStringLiteral(" 格");
        appendSectionCard(rows, actions, g, i, look, subtitle);
        if (!g.cells.isEmpty()) {
            const QColor border = color::withAlpha(accent, 0.2);
            const QColor tint = color::withAlpha(accent, 0.05);
            // The erase-all action collects every cell key of the section and carries confirmation
            // texts. The single-cell actions below set none.
            Action eraseAll;
            eraseAll.kind = Action::Kind::Erase;
            for (const auto& c : g.cells)
                eraseAll.keys << c.key;
            eraseAll.confirmTitle = QStringLiteral("擦除本里表格的全部填写？");
            eraseAll.confirmText = QStringLiteral("将清空该里表格中已填写的 ") +
                                   QString::number(g.cells.size()) +
                                   QStringLiteral(" 格内容（题头与项目明细不受影响），且不可恢复。");
            RecordRow head;
            head.kind = RecordRow::Kind::ItemHead;
            head.title = QStringLiteral("表格填写");
            head.accent = accent;
            head.border = border;
            head.tint = tint;
            head.buttons = {{QStringLiteral("擦除表格内容"), {}, {}}};
            head.group = i;
            // The actions list's size before the append is the index the appended action receives.
            // Each row must therefore take its ref right before its action is appended.
            head.ref = int(actions.size());
            actions.append(eraseAll);
            rows.append(head);
            for (const auto& c : g.cells) {
                // The table number is shown with plusOne(), while the row and column texts are
                // used as returned.
                const auto trc = RecordHubOrder::ofCell(c.trc);
                Action del;
                del.kind = Action::Kind::Erase;
                del.keys = {c.key};
                RecordRow cr;
                cr.kind = RecordRow::Kind::Cell;
                cr.buttons = {{{}, QStringLiteral("delete_outline"), {}}};
                cr.subtitle = QStringLiteral("第") + trc[0].plusOne().text() + QStringLiteral("表 · 第") +
                              trc[1].text() + QStringLiteral("行 第") + trc[2].text() + QStringLiteral("列");
                cr.title = c.text;
                cr.accent = accent;
                cr.border = border;
                cr.tint = tint;
                cr.group = i;
                cr.ref = int(actions.size());
                actions.append(del);
                rows.append(cr);
            }
            // appendItemEnd closes the cell block inside the card, and appendGroupEnd closes the
            // section card itself.
            appendItemEnd(rows, border, tint, i);
        }
        appendGroupEnd(rows, accent, i);
    }
    showRows(std::move(rows), std::move(actions));
}

} // namespace lumavo
