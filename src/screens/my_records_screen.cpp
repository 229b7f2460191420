/*
 * Builds the records hub: it gathers each kind of personal record's count and latest entry off the
 * UI thread, shows one tappable card per kind, and copies all personal content to or from the
 * clipboard. _load feeds m_kinds and m_total; showKinds builds the scrolling list once and refills
 * only its cards. openCard and importText call _load again, so the counts follow what was changed.
 * Every coroutine takes a watch of m_life before its first wait and returns on waking if the page
 * is gone, and m_loads lets only the newest gathering publish its result.
 */
#include "screens/my_records_screen.h"

#include "screens/privacy_note_screen.h"

#include "core/text_util.h"
#include "platform/clipboard.h"
#include "platform/platform.h"
#include "screens/page_parts.h"
#include "screens/read_only_record_list.h"
#include "services/backup_service.h"
#include "services/record_summary.h"
#include "ui/alert_dialog.h"
#include "ui/app_bar.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/color_math.h"
#include "ui/completion.h"
#include "ui/discard_guard.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "ui/navigation_stack.h"
#include "ui/placeholder_page.h"
#include "ui/refresh_notifier.h"
#include "ui/snack_bar.h"
#include "ui/text_look.h"
#include "ui/theme_controller.h"
#include "ui/wrapping_label.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace lumavo {

namespace {

// Named because a card and its read-only list both use them (_load and makePrayerHub, or
// makeDevotionalNoteHub), so the two stay the same colour.
constexpr QRgb kPrayerColor = 0xFF7B6BA8;
constexpr QRgb kNotesColor = 0xFF8A6410;
const QColor kViolet(0xFF6B4FA0);
const QColor kPaleViolet(0xFFF3EEFA);
const QColor kGrey(0xFF9E9E9E);

// A widget that runs `onTap` when clicked.
template <typename Base> class Tappable : public Base {
public:
    // May stay empty; a click then only goes on to the base class.
    std::function<void()> onTap;

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Fires only for a left-button release still inside the widget, so pressing and dragging
        // off cancels the tap; the event reaches Base either way.
        if (e->button() == Qt::LeftButton && this->rect().contains(e->position().toPoint()) && onTap)
            onTap();
        Base::mouseReleaseEvent(e);
    }
};

// Plain, wrapping, and keeping its heights: a layout pass asks every label for several widths.
QLabel* plainLabel(const QString& text, qreal px, bool bold, const QColor& color = {}) {
    auto* l = new WrappingLabel(text);
    l->setFont(TextLook::sized(px, bold).font(l->font()));
    if (color.isValid())
        TextLook::setColor(l, color);
    return l;
}

// What an import says: how many keys were written, and what it left out.
QString importMessage(const BackupImport& done) {
    // Example: cutOff with declared 10, arrived 8, written 7, kept 2, unreadable 1 gives "…应有 10
    // 条，只收到 8 条…已导入 7 条；2 条与本机内容不同，保留本机的；1 条已损坏…". kept is mentioned only when the text was cut
    // off.
    const QString written = QString::number(done.written);
    const QString damaged = QString::number(done.unreadable) + u" 条已损坏，本机原有的内容保留不变"_s;
    if (done.cutOff)
        return u"备份文本不完整：应有 "_s + QString::number(done.declared) + u" 条，只收到 "_s +
               QString::number(done.arrived) + u" 条，最后 1 条可能不完整，未导入；已导入 "_s + written +
               u" 条"_s +
               (done.kept > 0 ? u"；"_s + QString::number(done.kept) + u" 条与本机内容不同，保留本机的"_s
                              : QString()) +
               (done.unreadable > 0 ? u"；"_s + damaged : QString());
    return u"已导入 "_s + written + u" 条个人内容"_s + (done.unreadable > 0 ? u"，"_s + damaged : QString());
}

// Style sheets take alpha as a fraction here: QColor(255,0,0) with 0.14 gives
// "rgba(255,0,0,0.14)".
QString rgba(const QColor& c, qreal alpha) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
}

} // namespace

MyRecordsScreen::MyRecordsScreen(Pages pages, QWidget* parent)
    : Page(u"我的记录"_s, parent), m_pages(std::move(pages)) {
    setObjectName(u"myRecordsScreen"_s);
    QToolButton* exportButton = appBar()->addAction(u"share"_s, u"导出（复制到剪贴板）"_s);
    exportButton->setObjectName(u"exportButton"_s);
    // Each click starts a new task; the button stays enabled, so a second click starts another
    // export.
    connect(exportButton, &QToolButton::clicked, this, [this] { detach(_export(), "export"); });
    QToolButton* importButton = appBar()->addAction(u"download"_s, u"导入"_s);
    importButton->setObjectName(u"importButton"_s);
    connect(importButton, &QToolButton::clicked, this, [this] { detach(_import(), "import"); });

    auto* layout = new QVBoxLayout(body());
    auto* busy = new QProgressBar;
    busy->setObjectName(u"recordsLoading"_s);
    // A 0..0 range makes Qt draw an endless busy bar; it stays until buildList puts the scroll
    // area in the body.
    busy->setRange(0, 0);
    busy->setFixedSize(160, 4);
    busy->setTextVisible(false);
    layout->addWidget(busy, 0, Qt::AlignCenter);

    // Card colours are fixed in style sheets when built, so a theme change gathers and rebuilds
    // them; skipped while m_loading is set, which only a finished gathering clears.
    if (ThemeController* themes = ThemeController::instance())
        connect(themes, &ThemeController::themeChanged, this, [this] {
            if (!m_loading)
                detach(_load(), "record hub");
        });
    // The first gathering starts at construction; the page shows the busy bar until it finishes.
    detach(_load(), "record hub");
}

MyRecordsScreen::~MyRecordsScreen() {
    // Reset before members go, so every coroutine still waiting sees its watch as dead on waking
    // and returns without touching the page.
    m_life.reset();
}

// --- Gathering

QCoro::Task<void> MyRecordsScreen::_load() {
    const LifeToken::Watch life = m_life.watch();
    // A newer _load bumps m_loads while an older one waits: if a theme change starts load 2 while
    // load 1 is gathering, load 1 wakes, finds 1 != 2 and drops its result.
    const int load = ++m_loads;
    // Counted on a worker: the progress shows meanwhile.
    const RecordSummaryData d = co_await RecordSummary::gather();
    if (!life.alive() || load != m_loads)
        co_return;

    // Pages not supplied through m_pages open a PlaceholderPage with the card's title instead.
    auto placeholder = [](const QString& title, const PageBuilder& builder) -> PageBuilder {
        if (builder)
            return builder;
        return [title] { return new PlaceholderPage(title); };
    };
    QList<RecKind> kinds;
    // Prayers and notes fall back to the read-only lists made in this file, not to a placeholder.
    kinds.append({u"我的祷告"_s, u"🙏"_s, u"祷告事项与代求，只存本机"_s, kPrayerColor, d.prayers.count,
                  d.prayers.latest, m_pages.prayerPage ? m_pages.prayerPage : PageBuilder(&makePrayerHub)});
    // Until a table cell is filled the subtitle is generic; with actionAnswers 3 and filledCells 5
    // it reads "路标回应 3 条 · 表格已填 5 格". The card's count is still d.actionPlans.count.
    kinds.append({u"我的行动计划"_s, u"🗺"_s,
                  d.filledCells == 0 ? u"今日当行的路里写下的回应"_s
                                     : u"路标回应 "_s + QString::number(d.actionAnswers) +
                                           u" 条 · 表格已填 "_s + QString::number(d.filledCells) + u" 格"_s,
                  0xFF2E8B8B, d.actionPlans.count, d.actionPlans.latest,
                  placeholder(u"我的行动计划"_s, m_pages.actionPlanHub)});
    // One builder shared by three cards: 心得, 批注 and 脚印 all open the same page.
    const PageBuilder insights = placeholder(u"我的心得"_s, m_pages.insightHub);
    kinds.append({u"我的心得"_s, u"💡"_s, u"每处经文下的亮光留言"_s, 0xFF7AAD6A, d.lamp.count, d.lamp.latest,
                  insights});
    kinds.append({u"我的批注"_s, u"💬"_s, u"读到「同是路人」的案例时写下的回应"_s, 0xFFB8860B, d.ambrel.count,
                  d.ambrel.latest, insights});
    kinds.append({u"我的脚印"_s, u"👣"_s, u"「过来人的脚印」里留下的回应"_s, 0xFFC0392B, d.footprint.count,
                  d.footprint.latest, insights});
    kinds.append({u"我的反思"_s, u"💭"_s, u"井边叩问里写下的回应"_s, 0xFF9A7DC8, d.reflections.count,
                  d.reflections.latest, placeholder(u"我的反思"_s, m_pages.reflectionHub)});
    // Only this kind is dropped when empty; every other card shows even at 0, so card indices
    // shift by whether notes exist.
    if (d.notes.count > 0)
        kinds.append({u"亮光随记"_s, u"📖"_s, u"在亮光里直接写下的整段感想"_s, kNotesColor, d.notes.count,
                      d.notes.latest,
                      m_pages.notesPage ? m_pages.notesPage : PageBuilder(&makeDevotionalNoteHub)});
    // m_kinds and m_total change together, and showKinds reads both right after.
    m_kinds = std::move(kinds);
    m_total = 0;
    for (const RecKind& k : m_kinds)
        m_total += k.count;
    // Cleared before showKinds so later theme changes may reload; loaded is emitted only once the
    // cards are in place.
    m_loading = false;
    showKinds();
    emit loaded();
}

// --- Building

void MyRecordsScreen::buildList() {
    // Runs once, on the first showKinds; setBody replaces the busy bar with this scroll area.
    auto* scroll = new QScrollArea;
    scroll->setObjectName(u"recordsScroll"_s);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* content = new QWidget;
    content->setObjectName(u"recordsContent"_s);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(12);

    auto* banner = new Tappable<QFrame>;
    banner->setObjectName(u"privacyBanner"_s);
    banner->setCursor(Qt::PointingHandCursor);
    banner->setStyleSheet(
        u"#privacyBanner { background: %1; border-radius: 12px; }"_s.arg(kPaleViolet.name()));
    // Opening the note does not reload the hub.
    banner->onTap = [this] { openPrivacyNote(); };
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(14, 12, 10, 12);
    bannerRow->addWidget(Icons::label(u"lock_outline", 20, kViolet));
    bannerRow->addWidget(plainLabel(u"这里的一切只存在这台设备上。为什么要放心写？"_s, 13.5, true, kViolet),
                         1);
    bannerRow->addWidget(Icons::label(u"arrow_forward_ios", 14, kViolet));
    column->addWidget(banner);

    // Left empty here; showKinds fills it on every gathering.
    m_totalLabel = plainLabel(QString(), 13, false, QColor(0xFF757575));
    m_totalLabel->setObjectName(u"recordsTotal"_s);
    column->addWidget(m_totalLabel);

    auto* cards = new QWidget;
    // Holds only the cards, so showKinds can empty and refill it without touching the banner,
    // total or footnote.
    m_cards = new QVBoxLayout(cards);
    m_cards->setContentsMargins(0, 0, 0, 0);
    m_cards->setSpacing(10);
    column->addWidget(cards);

    QLabel* foot =
        plainLabel(u"导出与导入都在这一页右上角，格式完全一致。\n导出 → 复制到剪贴板 → 发给自己；导入 → "
                   u"一键从剪贴板读回。\n不需要一条一条粘贴。"_s,
                   12, false, kGrey);
    foot->setObjectName(u"recordsFootnote"_s);
    foot->setAlignment(Qt::AlignCenter);
    column->addSpacing(8);
    column->addWidget(foot);
    column->addStretch();
    // Transparent, so the page's background follows a theme switch.
    PageParts::setScrollContent(scroll, content);
    setBody(scroll);
    // Guards showKinds from building a second list.
    m_built = true;
}

void MyRecordsScreen::showKinds() {
    if (!m_built)
        buildList();
    m_totalLabel->setText(u"共 "_s + QString::number(m_total) + u" 条记录 · 全部只存在你自己的设备上"_s);
    // Takes items from the front until none remain; widgets go through deleteLater and disappear
    // on a later event-loop turn, after the new cards are added.
    while (QLayoutItem* item = m_cards->takeAt(0)) {
        if (QWidget* w = item->widget())
            w->deleteLater();
        delete item;
    }
    // A card remembers only its index, so cards and m_kinds must be rebuilt together, as they are
    // here.
    for (int i = 0; i < m_kinds.size(); ++i)
        m_cards->addWidget(_buildCard(m_kinds[i], i));
}

QWidget* MyRecordsScreen::_buildCard(const RecKind& kind, int index) {
    const QColor color = QColor::fromRgba(kind.color);
    auto* card = new Tappable<Card>;
    card->setObjectName(u"recordCard_%1"_s.arg(index));
    card->setProperty("title", kind.title);
    card->setColor(Qt::white);
    card->setRadius(14);
    card->setBorder(color::withAlpha(color, 0.28), 1);
    card->setCursor(Qt::PointingHandCursor);
    // The index is looked up in m_kinds at tap time; openCard ignores one out of range.
    card->onTap = [this, index] { detach(openCard(index), "record page"); };

    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    auto* emoji = new QLabel(kind.emoji);
    emoji->setTextFormat(Qt::PlainText);
    emoji->setAlignment(Qt::AlignCenter);
    emoji->setFixedSize(38, 38);
    emoji->setFont(TextLook::sized(19).font(emoji->font()));
    emoji->setStyleSheet(u"background: %1; border-radius: 10px;"_s.arg(rgba(color, 0.14)));
    row->addWidget(emoji, 0, Qt::AlignTop);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(8);
    QLabel* title = plainLabel(kind.title, 15.5, true, color);
    // Kept on one line so the count chip stays beside the title.
    title->setWordWrap(false);
    titleRow->addWidget(title);
    QLabel* chip = plainLabel(QString::number(kind.count) + u" 条"_s, 11.5, true);
    chip->setObjectName(u"recordCount"_s);
    chip->setWordWrap(false);
    // An empty kind gets a grey chip instead of its own colour.
    const bool some = kind.count > 0;
    TextLook::setColor(chip, some ? color : kGrey);
    chip->setStyleSheet(u"background: %1; border-radius: 8px; padding: 1px 7px;"_s.arg(
        some ? rgba(color, 0.16) : rgba(QColor(0xFFBDBDBD), 0.18)));
    titleRow->addWidget(chip);
    titleRow->addStretch();
    texts->addLayout(titleRow);
    QLabel* subtitle = plainLabel(kind.subtitle, 12.5, false, QColor(0xFF757575));
    subtitle->setObjectName(u"recordSubtitle"_s);
    texts->addWidget(subtitle);
    // A preview only when there are records and the latest one has text; line breaks become spaces
    // so it reads as running text.
    if (some && !text::isBlank(kind.latest)) {
        QString latest = text::trimmed(kind.latest);
        latest.replace(u'\n', u' ');
        auto* preview = new ElidedLabel(latest, 2);
        preview->setObjectName(u"recordLatest"_s);
        preview->setFont(TextLook::sized(13).font(preview->font()));
        TextLook::setColor(preview, QColor(0xFF555555));
        texts->addWidget(preview);
    }
    row->addLayout(texts, 1);
    row->addWidget(Icons::label(u"chevron_right", 22, kGrey), 0, Qt::AlignVCenter);
    return card;
}

// A static builder: the lambda reads RecordSummary::prayers() whenever the list asks, so it sees
// current data. Answered prayers get the "已应允" tag, others none.
QWidget* MyRecordsScreen::makePrayerHub() {
    return new ReadOnlyRecordList(
        u"我的祷告"_s, u"还没有祷告事项。\n可在「我的」页的「我的祷告」里记录。"_s,
        {QColor::fromRgba(kPrayerColor), QColor(0xFF5B8C5A), 1.7}, [] {
            QList<ReadOnlyRecordList::Item> items;
            for (const RecordSummary::Prayer& p : RecordSummary::prayers())
                items.append({p.title, p.answered ? u"已应允"_s : QString(), p.detail});
            return items;
        });
}

// Same shape as the prayer list, but notes carry no tag.
QWidget* MyRecordsScreen::makeDevotionalNoteHub() {
    return new ReadOnlyRecordList(u"亮光随记"_s, u"还没有亮光随记。"_s,
                                  {QColor::fromRgba(kNotesColor), QColor(), 1.8}, [] {
                                      QList<ReadOnlyRecordList::Item> items;
                                      for (const RecordSummary::Note& n : RecordSummary::notes())
                                          items.append({n.title, QString(), n.body});
                                      return items;
                                  });
}

// --- Opening pages

QCoro::Task<void> MyRecordsScreen::openCard(int index) {
    NavigationStack* stack = NavigationStack::of(this);
    // No navigation stack or a stale index ends quietly.
    if (!stack || index < 0 || index >= m_kinds.size())
        co_return;
    const LifeToken::Watch life = m_life.watch();
    // Waits until the opened page returns, then gathers again so the counts show what was changed
    // there.
    co_await stack->push(m_kinds[index].open());
    if (!life.alive())
        co_return;
    co_await _load();
}

void MyRecordsScreen::openPrivacyNote() {
    NavigationStack* stack = NavigationStack::of(this);
    if (!stack)
        return;
    // Nothing waits for it: returning from it does not reload the hub.
    stack->push(m_pages.privacyNote ? m_pages.privacyNote() : new PrivacyNoteScreen);
}

// --- Export

QCoro::Task<void> MyRecordsScreen::_export() {
    const LifeToken::Watch life = m_life.watch();
    // Taken before any wait, so the dialog names the total as it stood when export began, even if
    // a reload runs meanwhile.
    const int total = m_total;
    BackupExport exported;
    bool copied = false;
    try {
        exported = co_await BackupService::exportPersonal();
        // Reading and writing the clipboard sit in the try, so a throw from either counts as a
        // failed export.
        Platform::clipboard().setText(exported.text);
        // A clipboard that another program holds may take nothing; line breaks may come back as CRLF.
        // Both sides with "\n" alone, so a value's own CRLF is no difference.
        const auto lineFeeds = [](QString t) { return t.replace(u"\r\n"_s, u"\n"_s); };
        // Example: exported "a\nb" read back as "a\r\nb" becomes "a\nb" on both sides, so copied
        // is true; an empty clipboard gives false and the dialog asks for a manual copy.
        copied = lineFeeds(Platform::clipboard().text()) == lineFeeds(exported.text);
    } catch (const std::exception&) {
        // The snack bar and signal only when the page still exists.
        if (life.alive()) {
            SnackBar::show(this, u"导出失败，请重试"_s);
            emit exportFinished();
        }
        co_return;
    }
    if (!life.alive())
        co_return;

    // Counts line breaks plus one: "a\nb" gives 2, and a trailing break adds an empty last line.
    const QString lines = QString::number(exported.text.count(u'\n') + 1);
    auto* content = new QWidget;
    content->setObjectName(u"exportDialogContent"_s);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    QLabel* lead =
        plainLabel(copied ? u"你这一台设备上的全部个人内容（"_s + QString::number(total) + u" 条记录，"_s +
                                lines + u" 行文本）已经复制好了。"_s
                          : u"没能放进剪贴板。全部个人内容（"_s + QString::number(total) + u" 条记录，"_s +
                                lines + u" 行文本）在下面的框里：请全选（Ctrl+A）后复制。"_s,
                   14, false);
    lead->setObjectName(u"exportLead"_s);
    col->addWidget(lead);
    col->addWidget(plainLabel(
        u"接下来只要做一件事：\n粘贴到微信文件传输助手 / 邮件 / 备忘录，发给自己。\n\n在另一台设备上"
        u"打开「Lumavo」→「我的记录」→「导入」，点一下「从剪贴板导入」就全部回来了。\n\n整个过程不"
        u"经过服务器，内容只在你自己的设备之间流动。"_s,
        13, false));
    // A plain text edit: a label holding the whole text takes seconds to lay out.
    auto* box = new QPlainTextEdit;
    box->setObjectName(u"backupTextBox"_s);
    box->setReadOnly(true);
    box->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // No wrapping and at most 120 px high: the box is for select-all and copy, not reading.
    box->setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setStyleHint(QFont::Monospace);
    box->setFont(TextLook::sized(10.5).font(mono, mono.family()));
    box->setMaximumHeight(120);
    box->setPlainText(exported.text);
    col->addWidget(box);
    // Entries the backup format could not hold are reported apart from the copied text.
    if (exported.leftOut > 0) {
        QLabel* note = plainLabel(u"另有 "_s + QString::number(exported.leftOut) +
                                      u" 条内容的名称带换行或首尾空白，写不进备份，没有导出。"_s,
                                  12, false, kGrey);
        note->setObjectName(u"exportLeftOut"_s);
        col->addWidget(note);
    }
    // Emitted before the dialog opens, not when it closes.
    emit exportFinished();
    const QList<AlertAction> ok{AlertAction{u"好"_s}};
    co_await AlertDialog::show(this, copied ? u"已复制到剪贴板"_s : u"没能复制到剪贴板"_s, content, ok);
}

// --- Import

QCoro::Task<void> MyRecordsScreen::_import() {
    const LifeToken::Watch life = m_life.watch();
    auto* content = new QWidget;
    content->setObjectName(u"importChoice"_s);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    col->addWidget(plainLabel(
        u"在旧设备上点「导出」后，内容会进入剪贴板。\n回到这台设备，直接点下面的按钮即可。"_s, 14, false));
    QPushButton* fromClipboard = makeButton(u"从剪贴板一键导入"_s, ButtonRole::Raised);
    fromClipboard->setObjectName(u"importFromClipboard"_s);
    fromClipboard->setIcon(Icons::icon(u"content_paste", Qt::white));
    col->addWidget(fromClipboard);
    QPushButton* manual = makeButton(u"手动粘贴文本"_s, ButtonRole::Outlined);
    manual->setObjectName(u"importManually"_s);
    manual->setIcon(Icons::icon(u"edit_note", kViolet));
    col->addWidget(manual);
    col->addWidget(plainLabel(u"导入是追加式的：同名内容以这次导入的为准，本机独有的其它内容不受影响。"_s, 12,
                              false, kGrey));
    // Both buttons close the dialog with their own value, 1 or 2, matched below; any other result
    // ends the import with nothing written.
    connect(fromClipboard, &QPushButton::clicked, content, [content] { AlertDialog::close(content, 1); });
    connect(manual, &QPushButton::clicked, content, [content] { AlertDialog::close(content, 2); });
    const QList<AlertAction> cancelOnly{AlertAction{u"取消"_s}};
    const int choice = co_await AlertDialog::show(this, u"导入个人内容"_s, content, cancelOnly);
    if (!life.alive())
        co_return;

    if (choice == 1) {
        QString text;
        try {
            // A clipboard that throws is treated like an empty one.
            text = Platform::clipboard().text();
        } catch (...) {
            text.clear();
        }
        if (text::isBlank(text)) {
            SnackBar::show(this, u"剪贴板是空的。请先在旧设备上点「导出」"_s);
            emit importFinished();
            co_return;
        }
        // Text not in the backup format needs a second confirmation; 1 is the "继续尝试" action's
        // index.
        if (!BackupService::looksLikeBackup(text)) {
            const QList<AlertAction> tryAnyway{AlertAction{u"取消"_s},
                                               AlertAction{u"继续尝试"_s, ButtonRole::Raised}};
            const int go = co_await AlertDialog::show(
                this, u"这段内容不像是备份"_s,
                u"剪贴板里没有识别到「Lumavo」的备份格式。仍要继续尝试导入吗？"_s, tryAnyway);
            if (!life.alive())
                co_return;
            if (go != 1) {
                emit importFinished();
                co_return;
            }
        }
        co_await importText(text);
    } else if (choice == 2) {
        // Copied on each change into a shared string, so the text is read from it after the dialog
        // returns, not from the field.
        auto typed = std::make_shared<QString>();
        auto* field = new QPlainTextEdit;
        field->setObjectName(u"manualPasteField"_s);
        field->setPlaceholderText(u"把备份文本粘贴到这里"_s);
        // Eight lines of the field's font plus 12 px of padding.
        field->setFixedHeight(field->fontMetrics().lineSpacing() * 8 + 12);
        // Pasted text is not thrown away by a stray tap beside the dialog or Esc: that asks first.
        auto* guard = new DiscardGuard(
            field, {u"粘贴的文本还没有导入"_s, u"现在关闭，粘贴的文本就会丢失。"_s, u"放弃文本"_s});
        connect(field, &QPlainTextEdit::textChanged, field, [field, typed, guard] {
            *typed = field->toPlainText();
            // The guard asks before discarding only while the field holds non-blank text.
            guard->setHolding(!text::isBlank(*typed));
        });
        const QList<AlertAction> importOrNot{AlertAction{u"取消"_s},
                                             AlertAction{u"导入"_s, ButtonRole::Raised}};
        const int go = co_await AlertDialog::show(this, u"手动粘贴"_s, field, importOrNot);
        if (!life.alive())
            co_return;
        // 1 is the "导入" action; anything else cancels.
        if (go != 1) {
            emit importFinished();
            co_return;
        }
        co_await importText(*typed);
    } else {
        emit importFinished();
        co_return;
    }
    // Reached after either import path; importText has already shown its message.
    if (life.alive())
        emit importFinished();
}

QCoro::Task<void> MyRecordsScreen::importText(QString text) {
    const LifeToken::Watch life = m_life.watch();
    QString message;
    try {
        const BackupImport done = co_await BackupService::importPersonal(text);
        // Bumped before the life check, so other pages learn of the import even if this page is
        // gone.
        profileRefresh().bump();
        if (!life.alive())
            co_return;
        // The gathering in a turn of its own: after a large import, writing and gathering together would
        // hold the UI thread twice as long.
        co_await nextTurn();
        if (!life.alive())
            co_return;
        // Gathered before the message, so the snack bar appears over the new counts.
        co_await _load();
        message = importMessage(done);
    } catch (const BackupFormatError& e) {
        message = u"导入失败："_s + e.message();
    } catch (const std::exception&) {
        message = u"导入失败，请检查内容是否完整"_s;
    }
    if (life.alive())
        SnackBar::show(this, message);
}

} // namespace lumavo
