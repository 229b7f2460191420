/*
 * Shows the stored prayers as cards under two filter tabs, with a floating add button. Items are
 * loaded synchronously, and rebuild turns the chosen tab's items into rows whose ref is their
 * position in the full list. Toggling, deleting and adding each change m_items, rebuild at once,
 * and then persist. persist writes the list and, if the write throws, restores the earlier copy
 * and shows a message. The add button is a free child placed on every resize.
 */
#include "app/prayer_screen.h"

#include "app/prayer_draft_sheet.h"
#include "core/json.h"
#include "core/prayer_items.h"
#include "core/record_version.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screens/page_parts.h"
#include "services/prayer_store.h"
#include "ui/alert_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/focus_ring.h"
#include "ui/refresh_notifier.h"
#include "ui/snack_bar.h"
#include "widgets/record_list_view.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lumavo {

namespace {
const QColor kAccent(0xFFD4A574);
const QColor kAnswered(0xFF4CAF50);
const QColor kRed(0xFFEF5350);
} // namespace

PrayerScreen::PrayerScreen(QWidget* parent) : Page(QStringLiteral("我的祷告"), parent) {
    setObjectName(QStringLiteral("prayerScreen"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);
    // Placeholder at index 0; the constructor switches to index 1 right after the synchronous
    // load, so it is not shown once construction ends.
    m_stack->addWidget(new QWidget); // until loaded

    auto* content = new QWidget;
    auto* cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 12, 0, 0);
    auto* tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(16, 0, 16, 0);
    tabRow->setSpacing(8);
    const QString names[2] = {QStringLiteral("进行中"), QStringLiteral("已应允")};
    for (int i = 0; i < 2; ++i) {
        m_tabs[i] = new QPushButton(names[i]);
        m_tabs[i]->setObjectName(i == 0 ? QStringLiteral("tabOngoing") : QStringLiteral("tabAnswered"));
        m_tabs[i]->setMinimumHeight(36);
        m_tabs[i]->setCursor(Qt::PointingHandCursor);
        connect(m_tabs[i], &QPushButton::clicked, this,
                [this, i] { setTab(i == 0 ? Tab::Ongoing : Tab::Answered); });
        tabRow->addWidget(m_tabs[i], 1);
    }
    cl->addLayout(tabRow);
    m_listStack = new QStackedWidget;
    m_list = new RecordListView;
    m_listStack->addWidget(m_list);
    m_empty = PageParts::emptyListLabel(QStringLiteral("prayersEmpty"));
    m_listStack->addWidget(m_empty);
    cl->addWidget(m_listStack, 1);
    m_stack->addWidget(content);

    m_add = new QPushButton(QStringLiteral("+"), this);
    m_add->setObjectName(QStringLiteral("addPrayer"));
    m_add->setFixedSize(56, 56);
    m_add->setCursor(Qt::PointingHandCursor);
    // A click leaves the focus where it was, so no ring stays after the sheet; the keyboard's ring is
    // round like the button (the style's square focus box is off).
    m_add->setFocusPolicy(Qt::TabFocus);
    // %1 becomes the shared focus-ring colour, so keyboard focus shows as a border that keeps the
    // round shape.
    m_add->setStyleSheet(
        QStringLiteral("QPushButton#addPrayer { background: #D4A574; color: white; border: none;"
                       " border-radius: 28px; font-size: 28px; outline: none; }"
                       " QPushButton#addPrayer:focus { border: 2px solid %1; }")
            .arg(FocusRing::color().name()));
    connect(m_add, &QPushButton::clicked, this, [this] { showAddPrayerSheet(); });

    connect(m_list, &RecordListView::buttonClicked, this, [this](const RecordRow& row, int button) {
        // ref indexes m_shownItems, the copy taken at the last rebuild. The item is copied out
        // because the handlers rebuild, which replaces that list.
        if (row.ref < 0 || row.ref >= m_shownItems.size())
            return;
        const Json value = m_shownItems[row.ref];
        // Button 0 is the toggle and any other button deletes, matching the order the buttons are
        // built in rebuild.
        if (button == 0)
            toggleAnswered(row.ref, value);
        else
            deletePrayer(row.ref, value);
    });

    // Loaded without waiting, so the list is ready when the constructor returns.
    m_items = PrayerStore::load();
    m_loaded = true;
    m_stack->setCurrentIndex(1);
    rebuild();
}

PrayerScreen::~PrayerScreen() {
    m_life.reset();
}

QPushButton* PrayerScreen::tabButton(Tab tab) const {
    return m_tabs[tab == Tab::Ongoing ? 0 : 1];
}

void PrayerScreen::setTab(Tab tab) {
    m_tab = tab;
    rebuild();
}

QString PrayerScreen::emptyMessage() const {
    return m_listStack->currentWidget() == m_empty ? m_empty->text() : QString();
}

void PrayerScreen::rebuild() {
    for (int i = 0; i < 2; ++i) {
        // Example: on the answered tab, i = 0 gives true == false, so that tab is not chosen, and
        // i = 1 gives false == false, so it is.
        const bool chosen = (i == 0) == (m_tab == Tab::Ongoing);
        m_tabs[i]->setStyleSheet(
            chosen ? QStringLiteral("QPushButton { background: #D4A574; color: white; border: none;"
                                    " border-radius: 18px; }")
                   : QStringLiteral("QPushButton { background: rgba(158,158,158,40); color: #757575;"
                                    " border: none; border-radius: 18px; }"));
    }
    // A snapshot, so the refs on the cards keep pointing at the list they were built from.
    m_shownItems = m_items;
    QList<RecordRow> rows;
    const bool answeredTab = m_tab == Tab::Answered;
    // ref is the position in the full list, not among the rows. For items [ongoing A, answered B,
    // ongoing C], the ongoing tab shows refs 0 and 2.
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const Json& item = m_items[i];
        const bool answered = PrayerItems::isAnswered(item);
        if (answered != answeredTab)
            continue;
        RecordRow card;
        card.kind = RecordRow::Kind::PrayerCard;
        card.chip = answered ? QStringLiteral("已应允") : QStringLiteral("进行中");
        card.chipColor = answered ? kAnswered : kAccent;
        card.meta = PrayerItems::shownDate(item, "createdAt");
        card.title = PrayerItems::text(item, "title");
        card.subtitle = PrayerItems::text(item, "detail");
        if (answered)
            card.extra = QStringLiteral("应允于 ") + PrayerItems::shownDate(item, "answeredAt");
        card.accent = kAccent;
        // The order matters: the handler treats index 0 as the toggle and index 1 as delete.
        card.buttons = {
            answered ? RowButton{QStringLiteral("恢复为进行中"), QStringLiteral("undo"), {}}
                     : RowButton{QStringLiteral("标记已应允"), QStringLiteral("check_circle_outline"), {}},
            RowButton{QStringLiteral("删除"), QStringLiteral("delete_outline"), kRed}};
        card.ref = int(i);
        rows.append(card);
    }
    const bool none = rows.isEmpty();
    m_list->setRows(std::move(rows));
    if (none) {
        m_empty->setText(answeredTab ? QStringLiteral("还没有已应允的祷告")
                                     : QStringLiteral("还没有祷告事项，点右下角 + 记录"));
        m_listStack->setCurrentWidget(m_empty);
    } else {
        m_listStack->setCurrentWidget(m_list);
    }
}

// Both outcomes emit changed, but only a successful write refreshes the profile page. The return
// value tells showAddPrayerSheet whether the draft may be removed.
bool PrayerScreen::persist(const QList<Json>& before, const QString& failure) {
    try {
        PrayerStore::save(m_items);
    } catch (const std::exception&) {
        // The store kept the old list: show that one, and say so.
        m_items = before;
        rebuild();
        SnackBar::show(this, failure);
        emit changed();
        return false;
    }
    profileRefresh().bump();
    emit changed();
    return true;
}

void PrayerScreen::toggleAnswered(qsizetype position, const Json& value) {
    // The item is found from both its position and its value. A negative result means it is no
    // longer there, and nothing changes.
    const qsizetype i = PrayerItems::locate(m_items, position, value);
    if (i < 0)
        return;
    const QList<Json> before = m_items;
    // The toggled item gets a fresh version stamp from the current time.
    m_items[i] = PrayerItems::toggled(m_items[i], RecordVersion::stamp(Platform::clock().now()));
    // The screen shows the change before the write. If the write fails, persist puts the earlier
    // list back.
    rebuild();
    persist(before, QStringLiteral("保存失败，改动没有存下"));
}

QCoro::Task<void> PrayerScreen::deletePrayer(qsizetype position, Json value) {
    const LifeToken::Watch life = m_life.watch();
    const QString title = PrayerItems::text(value, "title");
    // Built before the wait: g++ 12 cannot keep QStringLiteral's static data inside a co_await expression.
    const QString heading = QStringLiteral("删除祷告");
    const QString text = QStringLiteral("确定删除「") + title + QStringLiteral("」吗？删除后不可恢复。");
    const QList<AlertAction> actions{
        {QStringLiteral("取消")},
        {.text = QStringLiteral("删除"), .role = ButtonRole::Raised, .destructive = true}};
    const int answer = co_await AlertDialog::show(this, heading, text, actions);
    // Index 1 is "删除"; cancelling or dismissing the dialog leaves the list untouched.
    if (!life.alive() || answer != 1)
        co_return;
    // The item is looked up again after the dialog, because the list may have changed while it was
    // open.
    const qsizetype i = PrayerItems::locate(m_items, position, value);
    if (i < 0)
        co_return;
    const QList<Json> before = m_items;
    m_items.removeAt(i);
    rebuild();
    persist(before, QStringLiteral("删除失败，祷告仍在"));
}

QCoro::Task<void> PrayerScreen::showAddPrayerSheet() {
    const LifeToken::Watch life = m_life.watch();
    auto* sheet = new PrayerDraftSheet;
    std::optional<Json> prayer;
    // The lambda writes to a local that lives in the coroutine frame, which is still there when
    // the sheet emits during the wait below.
    connect(sheet, &PrayerDraftSheet::submitted, this, [&prayer](const Json& p) { prayer = p; });
    BottomSheetOptions options;
    options.maxHeightFraction = 1.0;
    co_await BottomSheet::show(this, sheet, options);
    if (!life.alive() || !prayer)
        co_return;
    const QList<Json> before = m_items;
    // New prayers go first in the list.
    m_items.prepend(*prayer);
    rebuild();
    // The draft goes only once the list holding the prayer is stored; otherwise it stays for another try.
    if (persist(before, QStringLiteral("保存失败，草稿已保留，可再次添加")))
        PrayerStore::removeDraft();
}

void PrayerScreen::resizeEvent(QResizeEvent* e) {
    Page::resizeEvent(e);
    placeAddButton();
}

void PrayerScreen::placeAddButton() {
    // Keeps the button 20 px from the right edge and 24 px from the bottom: with width 400, x =
    // 400 - 56 - 20 = 324. raise keeps it above the stacked content.
    m_add->move(width() - m_add->width() - 20, height() - m_add->height() - 24);
    m_add->raise();
}

} // namespace lumavo
