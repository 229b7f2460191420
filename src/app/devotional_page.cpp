/*
 * Builds the daily-verse tab, which shows a progress ring until the day's entry arrives. _load
 * asks DevotionalService for today's entry and then calls _showCards, which replaces the body with
 * a scroll area. That area holds either the today card or a failure card, followed by the
 * explanatory note card. The today card is clickable and pushes a DevotionalDetailScreen for a
 * copy of the loaded entry. m_life ties the coroutine to the page, so a page destroyed mid-load
 * never touches its members.
 */
#include "app/devotional_page.h"

#include "app/devotional_detail_screen.h"
#include "core/text_cut.h"
#include "screens/page_parts.h"
#include "ui/app_bar.h"
#include "ui/card.h"
#include "ui/elided_label.h"
#include "ui/gradient_card.h"
#include "ui/icons.h"
#include "ui/navigation_stack.h"
#include "ui/progress_ring.h"
#include "ui/theme_colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

namespace {

constexpr QRgb kAccent = 0xFFD4A574;
constexpr auto kAppFont = PageParts::LabelFont::App;

QColor mutedColor() {
    return QColor(0xFF9E9E9E);
}

// A round tile of the accent at a low opacity with the icon in the accent.
QWidget* badge(QStringView icon) {
    auto* tile = new GradientCard;
    QColor fill = QColor::fromRgba(kAccent);
    fill.setAlphaF(0.18f);
    tile->setColor(fill);
    tile->setRadius(20);
    tile->setShadow({Qt::transparent, QPointF(), 0});
    tile->setFixedSize(40, 40);
    auto* layout = new QVBoxLayout(tile);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Icons::label(icon, 22, QColor::fromRgba(kAccent)), 0, Qt::AlignCenter);
    return tile;
}

// Every card here shares this look. Its colour follows theme changes through ThemeColors, so cards
// already built repaint on a switch.
GradientCard* plainCard(const char* name) {
    auto* card = new GradientCard;
    card->setObjectName(QLatin1String(name));
    ThemeColors::follow(card, [card](const Theme& t) { card->setColor(t.card.color); });
    card->setRadius(16);
    card->setShadow({QColor(0, 0, 0, 28), QPointF(0, 2), PageParts::kShadowBlur});
    return card;
}

} // namespace

DevotionalPage::DevotionalPage(QWidget* parent) : Page(QStringLiteral("路灯"), parent) {
    setObjectName(QStringLiteral("devotionalPage"));
    appBar()->setBackVisible(false); // a tab page is never popped
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* ring = new ProgressRing(28, 3);
    ring->setObjectName(QStringLiteral("devotionalLoading"));
    layout->addWidget(ring, 0, Qt::AlignCenter);
    // The load runs detached with a label. The constructor returns at once and the ring stays
    // until _showCards replaces the body.
    detach(_load(), "daily verse");
}

DevotionalPage::~DevotionalPage() {
    // Resetting the token first makes any _load still awaiting today() see a dead page and return
    // before it writes m_entry.
    m_life.reset();
}

QCoro::Task<void> DevotionalPage::_load() {
    const LifeToken::Watch life = m_life.watch();
    std::optional<DevotionalEntry> entry;
    // Any exception is logged and swallowed, leaving entry empty. The page then shows the failure
    // card instead of staying on the ring.
    try {
        entry = co_await DevotionalService::today();
    } catch (const std::exception& e) {
        qDebug().noquote() << "daily verse failed:" << e.what();
    } catch (...) {
        qDebug().noquote() << "daily verse failed";
    }
    // The await may end after the page has gone; returning here keeps the code from touching
    // destroyed members.
    if (!life.alive())
        co_return;
    m_entry = std::move(entry);
    _showCards();
}

void DevotionalPage::_showCards() {
    QScrollArea* scroll = PageParts::bodyScroll(QStringLiteral("devotionalScroll"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("devotionalContent"));
    content->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // An empty m_entry selects the failure card. In that case m_todayCard stays null, because only
    // _buildTodayCard sets it.
    column->addWidget(m_entry ? _buildTodayCard() : _buildFailureCard());
    column->addWidget(_buildNoteCard());
    column->addStretch(1);
    // Transparent, so the page's background follows a theme switch.
    PageParts::setScrollContent(scroll, content);
    setBody(scroll);
    // m_loaded and the loaded signal are set only after the body swap, so observers find the cards
    // already in place.
    m_loaded = true;
    emit loaded();
}

QWidget* DevotionalPage::_buildFailureCard() {
    GradientCard* card = plainCard("devotionalLoadFailed");
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 18);
    QLabel* failed = PageParts::label(QStringLiteral("今日亮光加载失败"), 15, false, kAppFont, {},
                                      "devotionalLoadFailedText");
    ThemeColors::setText(failed, ThemeColors::ink());
    layout->addWidget(failed);
    return card;
}

QWidget* DevotionalPage::_buildTodayCard() {
    const DevotionalEntry& entry = *m_entry;
    const QColor accent = QColor::fromRgba(kAccent);
    GradientCard* card = plainCard("devotionalTodayCard");
    card->setBorder(accent, 1.5);
    card->setClickable(true);
    // A click goes to _openDetail, which checks m_entry again before pushing anything.
    connect(card, &GradientCard::clicked, this, &DevotionalPage::_openDetail);
    m_todayCard = card;

    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(18, 16, 18, 16);
    layout->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    // A Sunday entry changes both the badge icon and the heading text.
    head->addWidget(badge(entry.isSunday ? u"church" : u"calendar_today"));
    QLabel* heading =
        PageParts::label(entry.isSunday ? QStringLiteral("今日 · 周日") : QStringLiteral("今日亮光"), 15,
                         true, kAppFont, {}, "devotionalHeading");
    ThemeColors::setText(heading, ThemeColors::ink());
    head->addWidget(heading);
    head->addStretch(1);
    layout->addLayout(head);

    auto* title = PageParts::label(entry.title, 18, true, kAppFont, accent, "devotionalTitle");
    title->setWordWrap(true);
    layout->addWidget(title);

    // The shown text is cut to kVerseCut (80) UTF-16 units with an ellipsis before the ElidedLabel
    // receives it. A 120-unit verse therefore arrives as 80 units plus "…".
    auto* verse = new ElidedLabel(TextCut::withEllipsis(entry.shownText(), kVerseCut), 3);
    verse->setObjectName(QStringLiteral("devotionalVerse"));
    verse->setFont(PageParts::appFont(15, false));
    ThemeColors::setText(verse, ThemeColors::ink());
    layout->addWidget(verse);

    auto* foot = new QHBoxLayout;
    foot->setSpacing(6);
    auto* source = PageParts::label(entry.sourceLabel, 12, false, kAppFont, mutedColor(), "devotionalSource");
    source->setWordWrap(true);
    foot->addWidget(source, 1);
    foot->addWidget(Icons::label(u"arrow_forward", 16, mutedColor()));
    layout->addLayout(foot);
    return card;
}

QWidget* DevotionalPage::_buildNoteCard() {
    GradientCard* card = plainCard("devotionalNoteCard");
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(badge(u"lightbulb_outline"), 0, Qt::AlignTop);
    auto* text = new QVBoxLayout;
    text->setSpacing(4);
    QLabel* title =
        PageParts::label(QStringLiteral("亮光说明"), 15, true, kAppFont, {}, "devotionalNoteTitle");
    ThemeColors::setText(title, ThemeColors::ink());
    text->addWidget(title);
    auto* line =
        PageParts::label(QStringLiteral("每天的亮光经文取自课程各小节里的「路上的灯」，每天换一处；"
                                        "周日不要仅仅在线上读经文，更要去线下与人面对面，读人，也被人读。"),
                         13, false, kAppFont, mutedColor(), "devotionalNoteText");
    line->setWordWrap(true);
    text->addWidget(line);
    layout->addLayout(text, 1);
    return card;
}

void DevotionalPage::_openDetail() {
    // With no entry there is nothing to show. This also covers a click arriving before loading
    // ends.
    if (!m_entry)
        return;
    // A plain push: coming back changes nothing here.
    if (NavigationStack* stack = NavigationStack::of(this))
        detach(stack->push(new DevotionalDetailScreen(*m_entry)), "open daily verse");
}

} // namespace lumavo
