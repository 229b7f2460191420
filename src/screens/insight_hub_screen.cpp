/*
 * Builds the "我的心得" list from RecordHubStore's insights. load() gathers them into one card per
 * kind, stage and section, orders the cards by RecordHubOrder and the items in each card by their
 * number, and flattens the result into a list of RecordRow entries. Alongside it goes a list of
 * Action entries that rows point into by index. Each card runs GroupHead, then for each item an
 * ItemHead, its Version rows and an item end, and closes with GroupEnd, every row carrying the
 * card's index in `group`. Only the banner row reacts to a click here.
 */
#include "screens/insight_hub_screen.h"
#include "screens/privacy_note_screen.h"

#include "core/record_hub_order.h"
#include "core/version_time.h"
#include "screens/section_hub_rows.h"
#include "services/record_hub_store.h"
#include "ui/color_math.h"

#include <algorithm>

namespace lumavo {

namespace {
// The accent of every card; the borders and tints below are drawn from it at 25 % and 7 % alpha.
const QColor kGreen(0xFF7AAD6A);

// One card: the insight groups of one section and kind, in the order first met.
struct KindGroup {
    QString stageId, sectionId;
    InsightKind kind;
    QList<RecordHubStore::Insight> insights;
    // Counts versions, not items: two insights with 3 and 1 records give 4.
    int totalCount() const {
        int n = 0;
        for (const auto& i : insights)
            n += int(i.group.records.size());
        return n;
    }
};
} // namespace

InsightHubScreen::InsightHubScreen(PageMaker recordsPage, PageMaker privacyPage, QWidget* parent)
    : RecordHubPage(QStringLiteral("我的心得"), std::move(recordsPage), parent),
      m_privacyPage(std::move(privacyPage)) {
    setObjectName(QStringLiteral("insightHub"));
    reload();
}

// Reset before anything else so a load() still awaiting the store sees life.alive() false and
// stops without touching this page.
InsightHubScreen::~InsightHubScreen() {
    m_life.reset();
}

// Any index other than ambrel and footprint, an out-of-range one included, falls to 路上的灯; kindIcon
// below splits the same way.
QString InsightHubScreen::kindName(int kindIndex) {
    switch (kindIndex) {
    case InsightKind::ambrel:
        return QStringLiteral("同是路人");
    case InsightKind::footprint:
        return QStringLiteral("过来人的脚印");
    default:
        return QStringLiteral("路上的灯");
    }
}

QString InsightHubScreen::kindIcon(int kindIndex) {
    switch (kindIndex) {
    case InsightKind::ambrel:
        return QStringLiteral("emoji_people");
    case InsightKind::footprint:
        return QStringLiteral("directions_walk");
    default:
        return QStringLiteral("bookmark_border");
    }
}

// Group heads, item heads and versions do nothing on a click here; the banner pushes the privacy
// page from the maker when one was given, else a default PrivacyNoteScreen.
void InsightHubScreen::onRowClicked(const RecordRow& row) {
    if (row.kind == RecordRow::Kind::Banner)
        push(m_privacyPage ? m_privacyPage() : new PrivacyNoteScreen);
}

QCoro::Task<void> InsightHubScreen::load(LifeToken::Watch life) {
    const auto insights = co_await RecordHubStore::insights();
    // The page may have closed while the store was read; then nothing is built.
    if (!life.alive())
        co_return;

    QList<KindGroup> groups;
    // Maps a card key to its index in `groups`, so a key met again adds to the card made the first
    // time and cards keep first-met order.
    QHash<QString, qsizetype> at;
    for (const auto& insight : insights) {
        const InsightGroup& g = insight.group;
        // Kind prefix, stage and section joined by '|', so one section under two kinds gives two
        // cards; e.g. prefix P, stage "stage_3", section "2" give "P|stage_3|2".
        const QString k = g.kind.prefix() + u'|' + g.stageId + u'|' + g.sectionId;
        auto it = at.find(k);
        if (it == at.end()) {
            it = at.insert(k, groups.size());
            groups.append({g.stageId, g.sectionId, g.kind, {}});
        }
        groups[*it].insights.append(insight);
    }
    // Stable, so the cards of one section (its kinds) keep the order they were first met in while
    // sections follow RecordHubOrder.
    std::stable_sort(groups.begin(), groups.end(), [](const KindGroup& a, const KindGroup& b) {
        return RecordHubOrder::ofSection(a.stageId, a.sectionId) <
               RecordHubOrder::ofSection(b.stageId, b.sectionId);
    });
    int total = 0;
    for (auto& g : groups) {
        // Items inside a card go by their group number n; equal numbers keep store order.
        std::stable_sort(g.insights.begin(), g.insights.end(),
                         [](const RecordHubStore::Insight& a, const RecordHubStore::Insight& b) {
                             return a.group.n < b.group.n;
                         });
        total += g.totalCount();
    }
    // The total counts versions, so insights that hold no records at all still lead to the empty
    // state.
    if (total == 0) {
        showEmpty({}, {},
                  QStringLiteral("还没有心得\n在「路上的灯」每处经文、「同是路人」与「过来人的脚印」每个案例"
                                 "下，写下你的回应吧"));
        co_return;
    }

    QList<RecordRow> rows{captionRow(QStringLiteral("共 ") + QString::number(total) +
                                         QStringLiteral(" 条心得 · 只存在你自己的设备上 · 从不上传"),
                                     12.5)};
    RecordRow banner;
    banner.kind = RecordRow::Kind::Banner;
    banner.icon = QStringLiteral("lock");
    banner.title = QStringLiteral("这里的一切都只存在这台设备上。为什么要放心写？");
    banner.accent = QColor(0xFF7E57C2);
    banner.tint = color::withAlpha(QColor(0xFF9575CD), 0.12);
    rows.append(banner);

    // Derived once and shared by every row of every card.
    const QColor border = color::withAlpha(kGreen, 0.25);
    const QColor tint = color::withAlpha(kGreen, 0.07);
    QList<Action> actions;
    for (int i = 0; i < groups.size(); ++i) {
        const KindGroup& g = groups[i];
        QString stage = g.stageId;
        // "stage_3" becomes "3", shown as 第 3 程.
        stage.remove(QStringLiteral("stage_"));
        RecordRow head;
        head.kind = RecordRow::Kind::GroupHead;
        head.icon = kindIcon(g.kind.index());
        head.title = QStringLiteral("第 ") + stage + QStringLiteral(" 程 · ") + g.sectionId +
                     QStringLiteral(" · ") + kindName(g.kind.index());
        head.titlePx = 15;
        head.accentTitle = false;
        head.meta = QString::number(g.totalCount()) + QStringLiteral(" 条");
        head.accent = kGreen;
        head.border = border;
        // The card's index after sorting, which ties every row of one card together.
        head.group = i;
        rows.append(head);
        for (const auto& insight : g.insights) {
            Action erase;
            erase.kind = Action::Kind::Erase;
            erase.keys = {insight.key};
            erase.confirmTitle =
                QStringLiteral("擦除") + insight.group.badge() + QStringLiteral("的全部心得？");
            erase.confirmText = QStringLiteral("将删除该处经文下保存过的所有版本，且不可恢复。");
            RecordRow ih;
            ih.kind = RecordRow::Kind::ItemHead;
            ih.chip = insight.group.badge();
            ih.meta = QString::number(insight.group.records.size()) + QStringLiteral(" 版");
            ih.accent = kGreen;
            ih.border = border;
            ih.tint = tint;
            ih.buttons = {{QStringLiteral("擦除全部"), {}, {}}};
            ih.group = i;
            // Taken before the append, `ref` is the index this row's action gets in `actions`: the
            // first item head gets 0, its versions 1, 2 and so on.
            ih.ref = int(actions.size());
            actions.append(erase);
            rows.append(ih);
            const auto& records = insight.group.records;
            // Records are walked back to front, so the last one stored is shown first.
            for (auto v = records.crbegin(); v != records.crend(); ++v) {
                Action del;
                del.kind = Action::Kind::DeleteVersion;
                del.keys = {insight.key};
                del.id = v->id;
                RecordRow vr;
                vr.kind = RecordRow::Kind::Version;
                vr.buttons = {{{}, QStringLiteral("delete_outline"), {}}};
                vr.subtitle = VersionTime::shown(v->createdAt);
                vr.title = v->text;
                vr.titlePx = 13.5;
                vr.lineHeight = 1.7;
                vr.accent = kGreen;
                vr.border = border;
                vr.tint = tint;
                vr.group = i;
                vr.ref = int(actions.size());
                actions.append(del);
                rows.append(vr);
            }
            // Closes this item before the next item head or the group end.
            appendItemEnd(rows, border, tint, i);
        }
        RecordRow end;
        end.kind = RecordRow::Kind::GroupEnd;
        end.border = border;
        end.group = i;
        rows.append(end);
    }
    showRows(std::move(rows), std::move(actions));
}

} // namespace lumavo
