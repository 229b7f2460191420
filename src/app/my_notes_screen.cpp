/*
 * Lists devotional notes and insights as note cards inside a stacked page that shows a spinner
 * until the first load finishes. reload reads the devotional notes synchronously and awaits the
 * insights. It then sorts everything and builds one card per entry, whose ref is that entry's
 * index. applySearch maps search hits back to those cards. openEntry sends an insight to a pushed
 * page and a devotional note to an editing sheet, and reloads once either is left.
 */
#include "app/my_notes_screen.h"

#include "app/devotional_note_sheet.h"
#include "app/insight_versions_screen.h"
#include "core/note_search.h"
#include "screens/page_parts.h"
#include "services/devotional_note_store.h"
#include "services/record_hub_store.h"
#include "ui/bottom_sheet.h"
#include "ui/growing_text_field.h"
#include "ui/icons.h"
#include "ui/navigation_stack.h"
#include "widgets/record_list_view.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace lumavo {

namespace {
// Upper line count of the note sheet's text field; the lower bound of 3 is set where the sheet is
// built.
constexpr int kNoteSheetLines = 10;
}

MyNotesScreen::MyNotesScreen(PageMaker insightHub, QWidget* parent)
    : Page(QStringLiteral("我的心得"), parent), m_insightHub(std::move(insightHub)) {
    setObjectName(QStringLiteral("myNotes"));
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget;
    layout->addWidget(m_stack);

    // Stack index 0; reload switches to index 1, the content page, on every path that does not end
    // because the screen is gone.
    m_stack->addWidget(PageParts::spinnerPage());

    auto* content = new QWidget;
    auto* cl = new QVBoxLayout(content);
    cl->setContentsMargins(0, 12, 0, 0);
    cl->setSpacing(6);
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("noteSearch"));
    m_search->setPlaceholderText(QStringLiteral("搜索心得内容或标题"));
    m_search->addAction(Icons::icon(u"search", QColor(0xFF9E9E9E)), QLineEdit::LeadingPosition);
    m_search->setClearButtonEnabled(true);
    m_search->setMinimumHeight(40);
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(16, 0, 16, 0);
    searchRow->addWidget(m_search);
    cl->addLayout(searchRow);
    m_listStack = new QStackedWidget;
    m_list = new RecordListView;
    m_list->setUniformItemSizes(true);    // every note card is as tall
    m_list->setFocusPolicy(Qt::TabFocus); // the keyboard reaches the cards: the ring, Return opens
    m_listStack->addWidget(m_list);
    m_empty = PageParts::emptyListLabel(QStringLiteral("notesEmpty"));
    m_listStack->addWidget(m_empty);
    cl->addWidget(m_listStack, 1);
    m_stack->addWidget(content);

    connect(m_search, &QLineEdit::textChanged, this, [this] { applySearch(); });
    connect(m_list, &RecordListView::rowClicked, this, [this](const RecordRow& row) {
        // ref is an index into m_entries set when the cards were built, and it is checked against
        // the current list before it is used.
        if (row.ref >= 0 && row.ref < m_entries.size())
            openEntry(m_entries[row.ref]);
    });
    // Started from the constructor; the returned task is not awaited here.
    reload();
}

MyNotesScreen::~MyNotesScreen() {
    // Reset first, so reload and openEntry resuming after destruction stop at their alive checks.
    m_life.reset();
}

QString MyNotesScreen::emptyMessage() const {
    // Before any search has run the list page is current, so this gives an empty string.
    return m_listStack->currentWidget() == m_empty ? m_empty->text() : QString();
}

// If the devotional notes cannot be read, the previous entries and cards stay and are filtered
// again. If only the insights fail, the devotional notes are still listed: for example, 3 notes
// plus a failed insight read give 3 cards.
QCoro::Task<void> MyNotesScreen::reload() {
    const LifeToken::Watch life = m_life.watch();
    QList<NoteEntry> entries;
    try {
        for (const auto& note : DevotionalNoteStore::listDated())
            entries.append(NoteEntry::devotional(note.key, note.text, note.time));
    } catch (const std::exception&) {
        // The notes could not be read: keep what the page shows.
        m_loaded = true;
        m_stack->setCurrentIndex(1);
        applySearch();
        emit loaded();
        co_return;
    }
    try {
        // The screen can be destroyed during this wait, so the watch is checked before anything is
        // touched.
        const auto insights = co_await RecordHubStore::insights();
        if (!life.alive())
            co_return;
        for (const auto& insight : insights) {
            const InsightGroup& g = insight.group;
            QStringList texts;
            for (const auto& r : g.records)
                texts << r.text;
            entries.append(NoteEntry::insight(insight.key, g.stageId, g.sectionId, g.kind.label(), g.n, texts,
                                              g.latestAt()));
        }
    } catch (const std::exception&) {
        // A failure also arrives after the wait, so the same alive check is needed here.
        if (!life.alive())
            co_return;
    }
    // Sorting comes before numbering, so card i and entry i describe the same note.
    NoteEntry::sortNewestFirst(entries);
    m_entries = std::move(entries);
    m_cards.clear();
    m_cards.reserve(m_entries.size());
    for (int i = 0; i < m_entries.size(); ++i) {
        const NoteEntry& e = m_entries[i];
        RecordRow card;
        card.kind = RecordRow::Kind::NoteCard;
        card.title = NoteEntry::shownTitle(e.title);
        card.subtitle = NoteEntry::preview(e.text);
        card.meta = e.source + QStringLiteral(" · 更新于 ") + NoteEntry::shownTime(e.updatedAt);
        card.ref = i;
        m_cards.append(card);
    }
    m_loaded = true;
    m_stack->setCurrentIndex(1);
    applySearch();
    emit loaded();
}

void MyNotesScreen::applySearch() {
    const QString text = m_search->text();
    // A blank query shows every card. Otherwise filter returns entry indexes, which line up with
    // m_cards because both lists were built in the same order.
    const NoteSearch search(text);
    QList<RecordRow> shown;
    if (search.isBlank()) {
        shown = m_cards;
    } else {
        const QList<int> hits = search.filter(m_entries);
        shown.reserve(hits.size());
        for (int i : hits)
            shown.append(m_cards[i]);
    }
    // Taken before shown is moved into the list view.
    const bool none = shown.isEmpty();
    m_list->setRows(std::move(shown));
    if (none) {
        // The message is chosen from the query text, so an empty result is worded according to the
        // search.
        m_empty->setText(NoteSearch::emptyMessage(text));
        m_listStack->setCurrentWidget(m_empty);
    } else {
        m_listStack->setCurrentWidget(m_list);
    }
}

// entry is taken by value, because reload replaces m_entries while this waits and a reference into
// the list would not survive it.
QCoro::Task<void> MyNotesScreen::openEntry(NoteEntry entry) {
    const LifeToken::Watch life = m_life.watch();
    if (entry.kind == NoteEntry::Kind::Insight) {
        NavigationStack* s = stack();
        // Without a navigation stack the insight cannot be pushed, so nothing opens.
        if (!s)
            co_return;
        // The view leads on to the insight hub, where versions can go: read again on return.
        co_await s->push(new InsightVersionsScreen(entry.key, NoteEntry::shownTitle(entry.title),
                                                   entry.source, m_insightHub));
        if (!life.alive())
            co_return;
        co_await reload();
        co_return;
    }
    // The sheet starts from the note's stored text as read now, or an empty string when the store
    // has none.
    auto* sheet = new DevotionalNoteSheet(entry.key, entry.title, entry.source,
                                          DevotionalNoteStore::read(entry.key).value_or(QString()));
    sheet->setObjectName(QStringLiteral("noteEditSheet"));
    sheet->field()->setLines(3, kNoteSheetLines);
    BottomSheetOptions options;
    options.maxHeightFraction = 1.0;
    co_await BottomSheet::show(this, sheet, options);
    if (!life.alive())
        co_return;
    // Reloads however the sheet was closed, so edits saved inside it show on the card.
    co_await reload();
}

} // namespace lumavo
