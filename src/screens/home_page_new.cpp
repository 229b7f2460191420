/*
 * HomePageNew is the home tab: it opens with a centred busy bar, loads the course index and the
 * reading progress as two independent coroutines, and replaces the body with a scrolling column
 * once the index arrives. That column holds, from top to bottom, a progress banner, an optional
 * version pill, the preface card, a guide row (table of contents, perspectives, live class), a
 * stage heading, a ratio grid with one card per stage entry, and the conclusion card. Progress is
 * reloaded on every home refresh signal and can land before or after the body exists, so the last
 * shown record is kept in m_progress and applied when the banner is built. Theme changes and show
 * events recolour the page, and resizes of the scroll area or its viewport reshape the grid. Each
 * click pushes a freshly built screen onto the navigation stack.
 */
#include "screens/home_page_new.h"

#include "core/async.h"
#include "core/course_index.h"
#include "core/home_banner.h"
#include "core/stage_entry_text.h"
#include "core/stage_grid_shape.h"
#include "core/stage_palette.h"
#include "core/stage_sections.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screens/conclusion_screen.h"
#include "screens/live_class_screen.h"
#include "screens/page_parts.h"
#include "screens/perspective_screen.h"
#include "screens/preface_screen.h"
#include "screens/stage_detail_screen.h"
#include "screens/toc_screen.h"
#include "services/access_service.h"
#include "services/usage_tracker.h"
#include "ui/app_bar.h"
#include "ui/color_math.h"
#include "ui/elided_label.h"
#include "ui/gradient_card.h"
#include "ui/icons.h"
#include "ui/navigation_stack.h"
#include "ui/placeholder_page.h"
#include "ui/ratio_grid_layout.h"
#include "ui/refresh_notifier.h"
#include "ui/text_look.h"
#include "ui/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

namespace {

// Only light themes use this cream page colour; _restyle gives a dark theme its own page
// background instead.
constexpr QRgb kLightBackground = 0xFFFDF8F3;
constexpr auto kAppFont = PageParts::LabelFont::App;
// Every card's shadow reaches this far, so texts between the cards are inset by as much to line up.
constexpr int kShadowBlur = PageParts::kShadowBlur;

// Builds a label in the app font that is elided after the given number of lines; the object name
// is set only when one is passed.
ElidedLabel* makeElided(const QString& text, int lines, int px, bool bold, const QColor& color,
                        const char* name = nullptr) {
    auto* l = new ElidedLabel(text, lines);
    l->setFont(PageParts::appFont(px, bold));
    TextLook::setColor(l, color);
    if (name)
        l->setObjectName(QLatin1String(name));
    return l;
}

// A bold title and a smaller line under it, in white, for the guide-style cards.
QVBoxLayout* titleColumn(const QString& title, const QString& subtitle, int titlePx) {
    auto* col = new QVBoxLayout;
    col->setSpacing(4);
    col->addWidget(PageParts::label(title, titlePx, true, kAppFont, Qt::white));
    // Word wrap lets a long subtitle break into lines inside the card's width.
    auto* sub = PageParts::label(subtitle, 12, false, kAppFont, color::withAlpha(Qt::white, 0.88));
    sub->setWordWrap(true);
    col->addWidget(sub);
    return col;
}

// The preface and conclusion cards: a tag (icon and word), a title and a line under it, in white.
GradientCard* bookEndCard(QRgb from, QRgb to, const QString& name, QStringView icon, const QString& tag,
                          const QString& title, const QString& line) {
    // The card is clickable but opens nothing on its own; each caller connects its clicked signal
    // to the screen it opens.
    GradientCard* card = PageParts::raised(from, to, name);
    card->setClickable(true);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(6);
    auto* tagRow = new QHBoxLayout;
    tagRow->setSpacing(6);
    tagRow->addWidget(Icons::label(icon, 18, color::withAlpha(Qt::white, 0.9)));
    tagRow->addWidget(PageParts::label(tag, 13, false, kAppFont, color::withAlpha(Qt::white, 0.9)));
    tagRow->addStretch(1);
    layout->addLayout(tagRow);
    layout->addWidget(PageParts::label(title, 18, true, kAppFont, Qt::white));
    auto* lineLabel = PageParts::label(line, 13, false, kAppFont, color::withAlpha(Qt::white, 0.88));
    lineLabel->setWordWrap(true);
    layout->addWidget(lineLabel);
    return card;
}

} // namespace

// The page starts with an empty title and a hidden app bar; _buildBody fills and shows the bar
// only once the index has loaded, so the failure page never shows it.
HomePageNew::HomePageNew(QWidget* parent) : Page(QString(), parent) {
    setObjectName(QStringLiteral("homePage"));
    appBar()->setBackVisible(false); // a tab page is never popped
    appBar()->titleLabel()->setFont(PageParts::appFont(20, true));
    appBar()->hide();
    auto* layout = new QVBoxLayout(body());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PageParts::busyBar(QStringLiteral("homeLoading")), 0, Qt::AlignCenter);
    // Called here for the first colours; the labels it recolours don't exist yet, so at this point
    // only the page palette changes.
    _restyle();

    // Each home refresh starts a new progress load and never reloads the index; loads that overlap
    // are ordered by the counter in _reloadProgress.
    connect(&homeRefresh(), &RefreshNotifier::changed, this,
            [this] { detach(_reloadProgress(), "home progress"); });
    if (ThemeController* themes = ThemeController::instance())
        connect(themes, &ThemeController::themeChanged, this, &HomePageNew::_restyle);
    // Neither task waits for the other, and _buildBody and _showProgress accept either order of
    // completion.
    detach(_startIndex(), "home index");
    detach(_reloadProgress(), "home progress");
}

HomePageNew::~HomePageNew() {
    // This must run first: the pending loads check their watch after each await and return without
    // touching the page once it has been reset.
    m_life.reset();
}

// --- Loading

QCoro::Task<ContentService::Object> HomePageNew::_loadIndexData() {
    // A failed read surfaces as an exception here, and _startIndex turns it into the failure text.
    co_return co_await ContentService::loadJsonAsset(CourseIndex::path());
}

QCoro::Task<HomeProgress> HomePageNew::_loadProgress() {
    HomeProgress out;
    // The two parts fail on their own: a failed snapshot gives stage 0 (shown as not started) and
    // a failed tracker gives a streak of 0, while the saying is always set.
    try {
        const ReadSnapshot snapshot = co_await AccessService::localSnapshot();
        out.currentStage = HomeBanner::currentStageOf(snapshot.readMap);
    } catch (...) {
        out.currentStage = 0;
    }
    try {
        // The open is recorded before the streak is read; if either call throws, the streak stays
        // 0.
        co_await UsageTracker::recordOpen();
        out.streak = co_await UsageTracker::streakDays();
    } catch (...) {
        out.streak = 0;
    }
    // The saying is picked from the platform clock's current time.
    out.verse = HomeBanner::sayingOfTheDay(Platform::clock().now());
    co_return out;
}

QCoro::Task<void> HomePageNew::_startIndex() {
    // The watch is taken before the first await so that a destruction during the load can be
    // detected afterwards.
    const LifeToken::Watch life = m_life.watch();
    ContentService::Object index;
    QString error;
    try {
        // Both kinds of exception become a message; a std::exception with an empty what() falls
        // back to "未知错误".
        index = co_await _loadIndexData();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
        if (error.isEmpty())
            error = QStringLiteral("未知错误");
    } catch (...) {
        error = QStringLiteral("未知错误");
    }
    if (!life.alive())
        co_return;
    // An index that comes back empty without throwing also shows the failure page, with "未知错误"
    // because no error text was caught.
    if (!index) {
        _showFailure(error.isEmpty() ? QStringLiteral("未知错误") : error);
        co_return;
    }
    m_index = index;
    _buildBody(*index);
}

QCoro::Task<void> HomePageNew::_reloadProgress() {
    const LifeToken::Watch life = m_life.watch();
    // Each load takes the next number. For example, loads 1 and 2 start; 2 finishes first and sets
    // m_shownLoad to 2; when 1 finishes, 1 < 2, so it is dropped.
    const int load = ++m_progressLoads;
    const HomeProgress progress = co_await _loadProgress();
    if (!life.alive())
        co_return;
    // Loads that end out of order must not put an older record over a newer one.
    if (load < m_shownLoad)
        co_return;
    m_shownLoad = load;
    // The record is stored even before the banner exists; _showProgress then returns early, and
    // _buildBody shows this stored record later.
    m_progress = progress;
    _showProgress(progress);
}

// --- Building

void HomePageNew::_showFailure(const QString& message) {
    // Replaces the busy bar through setBody. The text colour is read once from the current theme,
    // and _restyle never recolours this label.
    auto* failure = new QWidget;
    auto* layout = new QVBoxLayout(failure);
    auto* label = PageParts::label(QStringLiteral("加载失败: ") + message, 15, false, kAppFont,
                                   ThemeController::current().colorScheme.onSurface, "homeLoadError");
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label, 0, Qt::AlignCenter);
    setBody(failure);
}

void HomePageNew::_buildBody(const Json& index) {
    // The title falls back to "Lumavo" and the subtitle to an empty string when the index lacks
    // them.
    appBar()->setTitle(jsonString(index, "title").value_or(QStringLiteral("Lumavo")));
    appBar()->setSubtitle(jsonString(index, "subtitle").value_or(QString()));
    appBar()->show();

    const std::vector<const Json*> stages = CourseIndex::stageEntries(index);
    // The stage count feeds the "共N程" label, the card loop and the grid's aspect ratio.
    m_stageCount = int(stages.size());

    m_scroll = PageParts::bodyScroll(QStringLiteral("homeScroll"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("homeContent"));
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(0);

    // _buildProgressBanner builds a GradientCard behind its QWidget* return type, and this cast
    // relies on that.
    m_banner = static_cast<GradientCard*>(_buildProgressBanner());
    m_column->addWidget(m_banner);
    m_column->addSpacing(16);
    // Without a version name the pill is skipped and m_version is never set; _restyle checks it
    // before use.
    if (!Platform::config().versionName.isEmpty())
        m_column->addWidget(_buildVersionPill(), 0, Qt::AlignHCenter);
    m_column->addSpacing(20);
    m_column->addWidget(_buildPrefaceCard());
    m_column->addSpacing(12);
    m_column->addWidget(_buildGuideRow());
    m_column->addSpacing(20);

    auto* heading = new QHBoxLayout;
    heading->setContentsMargins(kShadowBlur, 0, kShadowBlur, 0);
    m_heading = PageParts::label(QStringLiteral("二十四程旅程"), 18, true, kAppFont, {}, "stagesHeading");
    // With 24 stage entries this reads "共24程".
    m_count = PageParts::label(QStringLiteral("共") + QString::number(m_stageCount) + QStringLiteral("程"),
                               13, false, kAppFont, {}, "stageCount");
    heading->addWidget(m_heading);
    heading->addStretch(1);
    heading->addWidget(m_count);
    m_column->addLayout(heading);
    m_column->addSpacing(8);
    m_tagline = PageParts::label(QStringLiteral("从呼召根源到传承守护，一条灵命长河"), 13, false, kAppFont,
                                 {}, "stagesTagline");
    m_tagline->setWordWrap(true);
    // Insetting the tagline by the shadow blur lines its text up with the cards' visible edges,
    // matching the heading row.
    m_tagline->setContentsMargins(kShadowBlur, 0, kShadowBlur, 0);
    m_column->addWidget(m_tagline);
    m_column->addSpacing(16);

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("stageGrid"));
    m_grid = new RatioGridLayout(grid);
    // 6 px between the cards' edges; the grid's margins hold their shadows.
    m_grid->setBoxCells(true);
    m_grid->setSpacing(6);
    // The shadow room set as margins keeps the outer cards' shadows from being cut off at the
    // grid's edges.
    m_grid->setContentsMargins(PageParts::shadowRoom());
    // The index k picks the card's palette colours and object name, and it is passed on for the
    // stage number and id.
    for (int k = 0; k < m_stageCount; ++k) {
        GradientCard* card = _buildStageCard(*stages[size_t(k)], k);
        m_grid->addWidget(card);
        m_stageCards << card;
    }
    m_column->addWidget(grid);
    m_column->addSpacing(20);
    m_column->addWidget(_buildConclusionCard());
    m_column->addSpacing(20);
    m_column->addStretch(1);

    // Watching both the scroll area and its viewport lets _applyShape respond to a resize of
    // either one; the margin depends on the viewport's width.
    PageParts::setScrollContent(m_scroll, content);
    m_scroll->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);
    setBody(m_scroll);
    // Both are applied here directly, because the new labels and grid need colours and a shape
    // before any resize arrives.
    _restyle();
    _applyShape();
    // A progress record that arrived before the index is shown now that the banner exists.
    if (m_progress)
        _showProgress(*m_progress);
}

QWidget* HomePageNew::_buildProgressBanner() {
    // The banner's gradient is fixed and does not follow the theme.
    GradientCard* card = PageParts::raised(0xFF8B7355, 0xFF6B5344, QStringLiteral("progressBanner"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);
    auto* top = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    // These labels stay empty until the first _showProgress fills them.
    m_bannerStage = PageParts::label({}, 26, true, kAppFont, Qt::white, "bannerStage");
    m_bannerHint = PageParts::label({}, 13, false, kAppFont, color::withAlpha(Qt::white, 0.85), "bannerHint");
    left->addWidget(m_bannerStage);
    left->addWidget(m_bannerHint);
    top->addLayout(left, 1);
    m_bannerStreak = PageParts::label({}, 15, true, kAppFont, Qt::white, "bannerStreak");
    top->addWidget(m_bannerStreak, 0, Qt::AlignTop);
    layout->addLayout(top);

    auto* verseBox = new GradientCard;
    verseBox->setObjectName(QStringLiteral("bannerVerseBox"));
    verseBox->setColor(color::withAlpha(Qt::white, 0.14));
    verseBox->setRadius(10);
    auto* verseRow = new QHBoxLayout(verseBox);
    verseRow->setContentsMargins(12, 10, 12, 10);
    verseRow->setSpacing(8);
    verseRow->addWidget(Icons::label(u"format_quote", 18, color::withAlpha(Qt::white, 0.9)), 0, Qt::AlignTop);
    // The daily saying is elided after two lines so the banner keeps its height.
    m_bannerVerse = makeElided({}, 2, 13, false, Qt::white, "bannerVerse");
    verseRow->addWidget(m_bannerVerse, 1);
    layout->addWidget(verseBox);
    // Nothing shows before the first record.
    card->hide();
    return card;
}

void HomePageNew::_showProgress(const HomeProgress& progress) {
    if (!m_banner)
        return;
    // Stage 0, which is also the fallback after a failed snapshot, shows "启程" with the starting
    // hint; stage 3 shows "第 3 程" with "你读到这里".
    const bool started = progress.currentStage >= 1;
    m_bannerStage->setText(started ? QStringLiteral("第 ") + QString::number(progress.currentStage) +
                                         QStringLiteral(" 程")
                                   : QStringLiteral("启程"));
    m_bannerHint->setText(started ? QStringLiteral("你读到这里") : QStringLiteral("今日启程，走向旷野"));
    m_bannerStreak->setText(QStringLiteral("连续 ") + QString::number(progress.streak) +
                            QStringLiteral(" 天"));
    m_bannerVerse->setText(progress.verse);
    m_banner->show();
    // The signal is emitted on every shown record, including each refresh.
    emit progressShown();
}

QWidget* HomePageNew::_buildVersionPill() {
    auto* pill = new GradientCard;
    pill->setObjectName(QStringLiteral("versionPill"));
    pill->setColor(color::withAlpha(QColor::fromRgba(0xFFD4A574), 0.18));
    pill->setRadius(999);
    auto* layout = new QHBoxLayout(pill);
    layout->setContentsMargins(14, 4, 14, 4);
    m_version = PageParts::label(Platform::config().versionName, 12, true, kAppFont,
                                 QColor::fromRgba(0xFF8B7355), "versionName");
    layout->addWidget(m_version);
    return pill;
}

QWidget* HomePageNew::_buildPrefaceCard() {
    GradientCard* card = bookEndCard(0xFF8B7355, 0xFF6B5344, QStringLiteral("prefaceCard"), u"menu_book",
                                     QStringLiteral("前言"), QStringLiteral("Lumavo，慢慢长成"),
                                     QStringLiteral("一棵树的故事，和一群路人的故事"));
    // Each click builds a new PrefaceScreen, and _open deletes it again if no navigation stack is
    // found.
    connect(card, &GradientCard::clicked, this, [this] { _open(new PrefaceScreen); });
    return card;
}

GradientCard* HomePageNew::_buildGuideCard(const QColor& from, const QColor& to, const QString& icon,
                                           const QString& title, const QString& subtitle,
                                           std::function<QWidget*()> opens) {
    GradientCard* card = PageParts::raised(from.rgba(), to.rgba(), QStringLiteral("guideCard"));
    card->setClickable(true);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(10);
    layout->addWidget(Icons::label(icon, 26, Qt::white), 0, Qt::AlignVCenter);
    layout->addLayout(titleColumn(title, subtitle, 15), 1);
    // The factory is captured by value and called on each click, so every click opens a fresh
    // screen.
    connect(card, &GradientCard::clicked, this, [this, opens] { _open(opens()); });
    return card;
}

QWidget* HomePageNew::_buildGuideRow() {
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("guideRow"));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* pair = new QHBoxLayout;
    pair->setSpacing(12);
    // The factories return new screens without parents; ownership passes to the stack in _open, or
    // the screen is deleted there.
    GradientCard* toc = _buildGuideCard(QColor::fromRgba(0xFF7A8A6A), QColor::fromRgba(0xFF5E6B50),
                                        QStringLiteral("map"), QStringLiteral("简要目录"),
                                        QStringLiteral("二十四程一览"), [] { return new TocScreen; });
    toc->setObjectName(QStringLiteral("tocCard"));
    GradientCard* persp = _buildGuideCard(QColor::fromRgba(0xFFB8895A), QColor::fromRgba(0xFF8B6B45),
                                          QStringLiteral("lightbulb"), QStringLiteral("视角说明"),
                                          QStringLiteral("十七个视角"), [] { return new PerspectiveScreen; });
    persp->setObjectName(QStringLiteral("perspectiveCard"));
    pair->addWidget(toc, 1);
    pair->addWidget(persp, 1);
    column->addLayout(pair);
    column->addWidget(_buildLiveClassCard());
    return row;
}

QWidget* HomePageNew::_buildLiveClassCard() {
    GradientCard* card = PageParts::raised(0xFFD4A574, 0xFFB8956A, QStringLiteral("liveClassCard"));
    card->setClickable(true);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);
    layout->addWidget(PageParts::iconTile(u"videocam", 24, 0.22, 12));
    layout->addLayout(titleColumn(QStringLiteral("直播课堂"), QStringLiteral("实时学习 · 课程回放"), 16), 1);
    layout->addWidget(Icons::label(u"arrow_forward_ios", 18, color::withAlpha(Qt::white, 0.9)), 0,
                      Qt::AlignVCenter);
    connect(card, &GradientCard::clicked, this, [this] { _open(new LiveClassScreen); });
    return card;
}

GradientCard* HomePageNew::_buildStageCard(const Json& entry, int k) {
    // The colours depend only on the card's position k, not on the entry's content.
    const ArgbPair colors = StagePalette::_getStageColors(k);
    const QColor first = QColor::fromRgba(colors.first), second = QColor::fromRgba(colors.second);
    auto* card = new GradientCard;
    card->setObjectName(QStringLiteral("stageCard_%1").arg(k));
    card->setGradient(first, second);
    card->setRadius(14);
    // The shadow takes the gradient's second colour at 30 % and reaches kShadowBlur, which the
    // grid's margins leave room for.
    card->setShadow({color::withAlpha(second, 0.3), QPointF(0, 2), kShadowBlur});
    card->setClickable(true);
    auto* layout = new QVBoxLayout(card);
    // Tight enough for the three lines to fit the shortest card the aspect ratio allows (a narrow window).
    layout->setContentsMargins(8, 3, 8, 3);
    layout->setSpacing(1);
    layout->addStretch(1);

    const QColor ink = QColor::fromRgba(0xFF33251A);
    auto* top = new QHBoxLayout;
    top->setSpacing(6);
    top->addStretch(1);
    auto* badge = new GradientCard;
    badge->setColor(color::withAlpha(Qt::white, 0.75));
    badge->setRadius(999);
    auto* badgeLayout = new QHBoxLayout(badge);
    badgeLayout->setContentsMargins(7, 1, 7, 1);
    // The badge reads "第…程" around the stage number that StageEntryText derives from the entry and
    // k.
    badgeLayout->addWidget(PageParts::label(QStringLiteral("第") + StageEntryText::stageNumberOf(entry, k) +
                                                QStringLiteral("程"),
                                            11, true, kAppFont, ink, "stageBadge"));
    top->addWidget(badge, 0, Qt::AlignVCenter);
    top->addWidget(
        makeElided(StageSections::text(entry, "title").value_or(QString()), 1, 15, true, ink, "stageTitle"),
        0, Qt::AlignVCenter);
    top->addStretch(1);
    layout->addLayout(top);

    // The subtitle line is left out entirely when the entry has no subtitle or an empty one.
    if (const auto subtitle = jsonString(entry, "subtitle"); subtitle && !subtitle->isEmpty())
        layout->addWidget(makeElided(*subtitle, 1, 12, false, QColor::fromRgba(0xFF5A4A38), "stageSubtitle"),
                          0, Qt::AlignHCenter);
    const QString persp = jsonString(entry, "stage_persp").value_or(QString());
    // A missing "section_count" is passed on as a default-constructed Json, and _stageMeta decides
    // how to show it.
    const auto countIt = entry.find("section_count");
    const Json count = countIt != entry.end() ? *countIt : Json();
    layout->addWidget(makeElided(StageEntryText::_stageMeta(count, persp), 1, 11, false,
                                 QColor::fromRgba(0xFF6E5C46), "stageMeta"),
                      0, Qt::AlignHCenter);
    layout->addStretch(1);

    const QString stageId = StageEntryText::stageIdOf(entry, k);
    // The entry is copied into the lambda along with the stage id, so the detail screen gets its
    // own copy rather than a reference into the index.
    const Json stage = entry;
    connect(card, &GradientCard::clicked, this,
            [this, stageId, stage] { _open(new StageDetailScreenNew(stageId, stage)); });
    return card;
}

QWidget* HomePageNew::_buildConclusionCard() {
    GradientCard* card = bookEndCard(0xFF6B8E6B, 0xFF4A6B4A, QStringLiteral("conclusionCard"), u"flag",
                                     QStringLiteral("全书结语"), QStringLiteral("Lumavo，一程一里，慢慢前行"),
                                     QStringLiteral("持续成长的群体——沙龙，是路，不是终点"));
    connect(card, &GradientCard::clicked, this, [this] { _open(new ConclusionScreen); });
    return card;
}

// --- Look and size

void HomePageNew::_restyle() {
    // The controller already holds the new mode when it tells of a switch; its shown colours follow later.
    const ThemeController* themes = ThemeController::instance();
    // Without a controller instance, the current theme is used instead.
    const Theme& theme = themes ? themes->theme() : ThemeController::current();
    // The cream page of the light look; a dark app keeps its own dark page so the texts stay readable.
    QPalette pal = palette();
    pal.setColor(QPalette::Window,
                 theme.isDark() ? theme.pageBackground : QColor::fromRgba(kLightBackground));
    setPalette(pal);
    const QColor ink = theme.colorScheme.onSurface;
    // Each label is null-checked because _restyle runs from the constructor, on theme changes and
    // on show, including before _buildBody and after a failed load.
    if (m_heading)
        TextLook::setColor(m_heading, ink);
    if (m_count)
        TextLook::setColor(m_count, color::withAlpha(ink, 0.7));
    if (m_version) // the pale pill needs a lighter text on a dark page
        TextLook::setColor(m_version, QColor::fromRgba(theme.isDark() ? 0xFFD4A574 : 0xFF8B7355));
    if (m_tagline)
        TextLook::setColor(m_tagline, theme.isDark() ? QColor(0xFFA8A29A) : QColor(0xFF8A8178));
}

void HomePageNew::_applyShape() {
    // Until the body is built there is no grid to shape; resizes before then do nothing.
    if (!m_scroll || !m_grid)
        return;
    // Columns and ratio follow the body's size; the margins centre the column in what the scroll bar
    // leaves.
    const int w = m_scroll->width(), h = m_scroll->height();
    // The columns and aspect ratio come from the scroll area's full size, while the side margin
    // comes from the viewport width, which excludes a shown scroll bar.
    const int m = StageGridShape::sideMargin(m_scroll->viewport()->width());
    m_column->setContentsMargins(m, 16, m, 16);
    m_grid->setColumns(StageGridShape::gridColumns(w));
    // The aspect ratio also takes the stage count, so the same size can give a different ratio for
    // a different number of stages.
    m_grid->setAspectRatio(StageGridShape::stageAspectRatio(w, h, m_stageCount));
}

void HomePageNew::showEvent(QShowEvent* e) {
    // A page moved into the window after its first colours may have got older ones back (style sheet).
    _restyle();
    Page::showEvent(e);
}

bool HomePageNew::eventFilter(QObject* watched, QEvent* event) {
    // The filter only watches for resize events, and only on the two widgets registered in
    // _buildBody.
    if ((watched == m_scroll || (m_scroll && watched == m_scroll->viewport())) &&
        event->type() == QEvent::Resize)
        _applyShape();
    // The event is always passed on, so the scroll area still handles its own resize.
    return Page::eventFilter(watched, event);
}

void HomePageNew::_open(QWidget* page) {
    // Without a navigation stack the page was never parented, so deleting it here is what keeps it
    // from leaking.
    NavigationStack* stack = NavigationStack::of(this);
    if (!stack) {
        delete page;
        return;
    }
    // A plain push: nothing happens here when the page closes.
    detach(stack->push(page), "open page");
}

} // namespace lumavo
