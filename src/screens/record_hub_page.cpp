/*
 * Builds the shared frame of a record hub and runs its three async flows: loading, deleting, and
 * following a pushed page. The constructor puts a spinner, the RecordListView and an empty view
 * into one QStackedWidget. A subclass's load() ends by calling showRows() or showEmpty(), and that
 * call picks which of them is visible. A row button maps through actionOf() to an index into
 * m_actions; runAction() performs that action and then reloads through runLoad(). Each coroutine
 * takes a watch on m_life before its first wait and returns as soon as the page is gone.
 */
#include "screens/record_hub_page.h"

#include "screens/page_parts.h"
#include "services/record_hub_store.h"
#include "ui/alert_dialog.h"
#include "ui/app_bar.h"
#include "ui/icons.h"
#include "ui/navigation_stack.h"
#include "ui/placeholder_page.h"
#include "ui/refresh_notifier.h"
#include "widgets/record_list_view.h"

#include <QLabel>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumavo {

namespace {
// Shared by the empty view's icon and both of its labels, so all three appear in one grey.
const QColor kGrey(0xFF9E9E9E);

// Makes a centred, word-wrapping plain-text label in grey at the given pixel size; the object name
// lets the label be found by name.
QLabel* greyLabel(const QString& objectName, int px) {
    auto* l = new QLabel;
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    l->setAlignment(Qt::AlignCenter);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, kGrey);
    l->setPalette(pal);
    return l;
}
} // namespace

RecordHubPage::RecordHubPage(const QString& title, PageMaker recordsPage, QWidget* parent)
    : Page(title, parent), m_recordsPage(std::move(recordsPage)) {
    m_recordsButton = appBar()->addAction(QStringLiteral("import_export"),
                                          QStringLiteral("导出 / 导入（到「我的记录」页）"));
    m_recordsButton->setObjectName(QStringLiteral("recordsButton"));
    // With no page maker set, a placeholder page is pushed instead, so the button always opens
    // something.
    connect(m_recordsButton, &QToolButton::clicked, this, [this] {
        push(m_recordsPage ? m_recordsPage() : new PlaceholderPage(QStringLiteral("我的记录")));
    });

    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);

    // Index 0 of the stack, so it is what shows until the first load calls showRows() or
    // showEmpty().
    m_stack->addWidget(PageParts::spinnerPage());

    m_list = new RecordListView;
    m_stack->addWidget(m_list);
    connect(m_list, &RecordListView::buttonClicked, this, [this](const RecordRow& row, int button) {
        const int i = actionOf(row, button);
        // Ignores indices out of range (actionOf() may return -1) and any tap while a deletion
        // runs, so two deletions never overlap.
        if (i >= 0 && i < m_actions.size() && !m_busy)
            runAction(m_actions[i]);
    });
    connect(m_list, &RecordListView::rowClicked, this, [this](const RecordRow& row) { onRowClicked(row); });

    m_empty = new QWidget;
    m_empty->setObjectName(QStringLiteral("emptyView"));
    auto* el = new QVBoxLayout(m_empty);
    el->setContentsMargins(32, 0, 32, 0);
    m_emptyIcon = Icons::label(u"menu_book", 64, kGrey);
    m_emptyTitle = greyLabel(QStringLiteral("emptyTitle"), 16);
    m_emptyText = greyLabel(QStringLiteral("emptyText"), 13);
    el->addStretch();
    el->addWidget(m_emptyIcon, 0, Qt::AlignCenter);
    el->addSpacing(12);
    el->addWidget(m_emptyTitle);
    el->addSpacing(6);
    el->addWidget(m_emptyText);
    el->addStretch();
    m_stack->addWidget(m_empty);
}

RecordHubPage::~RecordHubPage() {
    // Ends the life token first, so coroutines still waiting see a dead page and return before
    // touching its members.
    m_life.reset();
}

bool RecordHubPage::showsEmpty() const {
    return m_stack->currentWidget() == m_empty;
}

// Hidden labels are left out, so a title-only empty view yields just the title with no trailing
// newline.
QString RecordHubPage::emptyText() const {
    QStringList parts;
    if (!m_emptyTitle->isHidden())
        parts << m_emptyTitle->text();
    if (!m_emptyText->isHidden())
        parts << m_emptyText->text();
    return parts.join(u'\n');
}

void RecordHubPage::reload() {
    runLoad();
}

QCoro::Task<void> RecordHubPage::runLoad() {
    const LifeToken::Watch life = m_life.watch();
    try {
        co_await load(life);
    } catch (const std::exception& e) {
        qDebug().noquote() << "record hub load failed:" << e.what();
    }
    // A load that threw still gets here, clears the loading flag and emits reloaded(), so anyone
    // waiting on the signal is released; only a destroyed page skips both.
    if (!life.alive())
        co_return;
    m_loading = false;
    emit reloaded();
}

void RecordHubPage::showRows(QList<RecordRow> rows, QList<Action> actions) {
    m_actions = std::move(actions);
    m_list->setRows(std::move(rows));
    m_stack->setCurrentWidget(m_list);
}

void RecordHubPage::showEmpty(const QString& icon, const QString& title, const QString& text) {
    m_actions.clear();
    // The list is cleared too, so rows from an earlier load cannot linger behind the empty view.
    m_list->setRows({});
    m_emptyIcon->setVisible(!icon.isEmpty());
    if (!icon.isEmpty())
        m_emptyIcon->setText(Icons::glyph(icon));
    m_emptyTitle->setText(title);
    m_emptyTitle->setVisible(!title.isEmpty());
    m_emptyText->setText(text);
    m_emptyText->setVisible(!text.isEmpty());
    m_stack->setCurrentWidget(m_empty);
}

// Default mapping: the row's ref is the action index, and the button number is not consulted.
int RecordHubPage::actionOf(const RecordRow& row, int button) const {
    Q_UNUSED(button)
    return row.ref;
}

void RecordHubPage::push(QWidget* page) {
    detach(pushAndFollow(page), "record hub page");
}

QCoro::Task<void> RecordHubPage::pushAndFollow(QWidget* page) {
    NavigationStack* s = stack();
    // With no navigation stack the page would never be shown or owned, so it is scheduled for
    // deletion.
    if (!s) {
        page->deleteLater();
        co_return;
    }
    const LifeToken::Watch life = m_life.watch();
    // An import in the record hub opened from here bumps profileRefresh: the rows are read again.
    const int before = profileRefresh().value();
    co_await s->push(page);
    if (!life.alive())
        co_return;
    // A reload happens only when the profile counter changed while the pushed page was open.
    if (profileRefresh().value() != before)
        co_await runLoad();
}

QCoro::Task<void> RecordHubPage::runAction(Action action) {
    const LifeToken::Watch life = m_life.watch();
    m_busy = true;
    if (!action.confirmTitle.isEmpty()) {
        const QList<AlertAction> actions{{QStringLiteral("取消")},
                                         {.text = QStringLiteral("擦除"), .destructive = true}};
        const int answer = co_await AlertDialog::show(this, action.confirmTitle, action.confirmText, actions);
        if (!life.alive())
            co_return;
        // Index 1 is the second listed action, the destructive one; cancelling clears m_busy and
        // runs nothing.
        if (answer != 1) {
            m_busy = false;
            co_return;
        }
    }
    int done = 0;
    bool failed = false;
    try {
        if (action.kind == Action::Kind::DeleteVersion) {
            co_await RecordHubStore::deleteVersion(action.keys.value(0), action.id);
            if (!life.alive())
                co_return;
        } else {
            // Keys are erased one at a time, in order, and done counts those that went; a failure
            // on the third key of three leaves done at 2, so the page still reloads.
            for (const QString& key : action.keys) {
                co_await RecordHubStore::erase(key);
                if (!life.alive())
                    co_return;
                ++done;
            }
        }
    } catch (const std::exception& e) {
        // A failed write ends the action without a message; the page reloads only when an earlier key of
        // the same erasure did go, so it never shows what the store no longer holds.
        qDebug().noquote() << "record hub deletion failed:" << e.what();
        failed = true;
    }
    m_busy = false;
    // A failure before any key went leaves the store as it was, so the current rows stay.
    if (!failed || done > 0)
        co_await runLoad();
}

} // namespace lumavo
