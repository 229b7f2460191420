/*
 * Builds the stage page: a header, an introduction audio bar, info cards, a notice, a grid of
 * section cards and a closing stopover card, all coloured from the reader's skin. The constructor
 * shows a busy bar and starts three detached tasks. _loadStageData() decodes the stage file and
 * then either runs _build() or shows a failure, emitting contentShown() in both cases. _build()
 * fills a column inside a scroll area and reader surface, makes only the section cards the first
 * screen shows, and leaves the rest to _buildBelow() on later event-loop turns. _finishBuilding()
 * then adds the stopover card and emits built(). Read marks load separately through _loadReadIds()
 * and apply to whichever cards exist.
 */
#include "screens/stage_detail_screen.h"

#include "core/async.h"
#include "core/stage_file_path.h"
#include "core/stage_grid_shape.h"
#include "core/text_util.h"
#include "screens/page_parts.h"
#include "screens/reader/reader_look.h"
#include "screens/reader/section_detail_screen.h"
#include "services/access_service.h"
#include "services/reader_settings.h"
#include "ui/app_bar.h"
#include "ui/color_math.h"
#include "ui/completion.h"
#include "ui/gradient_card.h"
#include "ui/icons.h"
#include "ui/line_height_label.h"
#include "ui/navigation_stack.h"
#include "ui/ratio_grid_layout.h"
#include "ui/text_look.h"
#include "ui/theme_controller.h"
#include "widgets/audio_mode_bar.h"
#include "widgets/reader_settings_sheet.h"
#include "widgets/reader_surface.h"
#include "widgets/stage_section_card.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumavo {

namespace {

// Minimum distance in pixels from the page's sides to the cards' edges, and the column's top and
// bottom padding.
constexpr int kPadding = 16;
// Section cards made on each later turn below the first screen: a few milliseconds' work each.
constexpr int kCardsPerTurn = 6;
// Every card keeps this much room for a shadow, so their edges line up down the page.
constexpr int kShadowBlur = PageParts::kShadowBlur;
// The page's texts follow the reader's text size and font.
constexpr auto kReaderFont = PageParts::LabelFont::Reader;

// Mixes two colours channel by channel, alpha parts over and 1 - alpha parts under, giving an
// opaque result; with alpha 0.16, a red of 1.0 over a card red of 0.2 gives 0.16 + 0.168 = 0.328.
QColor blend(const QColor& over, qreal alpha, const QColor& under) {
    auto mix = [alpha](float a, float b) { return a * float(alpha) + b * float(1 - alpha); };
    return QColor::fromRgbF(mix(over.redF(), under.redF()), mix(over.greenF(), under.greenF()),
                            mix(over.blueF(), under.blueF()));
}

} // namespace

StageDetailScreenNew::StageDetailScreenNew(QString stageId, Json stage, QWidget* parent)
    : Page(appBarTitle(stage), parent), m_stageId(std::move(stageId)),
      m_stage(stage.is_object() ? std::move(stage) : Json::object()) {
    setObjectName(QStringLiteral("stageDetailScreen"));
    QFont titleFont = appBar()->titleLabel()->font();
    titleFont.setWeight(QFont::Bold);
    appBar()->titleLabel()->setFont(titleFont);
    // The subtitle line appears only when the stage has a non-empty string there.
    if (const auto subtitle = jsonString(m_stage, "subtitle"); subtitle && !subtitle->isEmpty())
        appBar()->setSubtitle(*subtitle);
    QToolButton* settings = appBar()->addAction(QStringLiteral("format_size"), QStringLiteral("阅读设置"));
    connect(settings, &QToolButton::clicked, this,
            [this] { detach(ReaderSettingsSheet::show(this), "reader settings sheet"); });

    auto* layout = new QVBoxLayout(body());
    layout->addWidget(PageParts::busyBar(QStringLiteral("stageLoading")), 0, Qt::AlignCenter);

    // Both reader-setting changes and theme changes recolour the page; the call below colours the
    // page once before anything is loaded.
    connect(&ReaderSettings::instance(), &ReaderSettings::changed, this, &StageDetailScreenNew::_restyle);
    if (ThemeController* themes = ThemeController::instance())
        connect(themes, &ThemeController::themeChanged, this, &StageDetailScreenNew::_restyle);
    _restyle();

    // Lets the read log merge the service's history in; the answer itself is not needed here.
    detach(AccessService::localSnapshot(), "read history pull");
    // The stage file and the read marks load side by side. Either order works: _applyReadIds()
    // marks the cards that exist, and _addSectionCards() reads _readIds for cards made later.
    detach(_loadStageData(), "stage file");
    detach(_loadReadIds(), "read marks");
}

StageDetailScreenNew::~StageDetailScreenNew() {
    // Ends the token first, so every detached task still waiting sees the page gone and returns
    // without touching it.
    m_life.reset();
}

// --- Rules

const QString& StageDetailScreenNew::noticeText() {
    static const QString text = QStringLiteral("本页内容取自本课程的导读手册，供小组一起学习和讨论之用。这些"
                                               "材料是作者受保护的内容，只在小组之内使用，"
                                               "请不要转发，也不要外传。");
    return text;
}

QString StageDetailScreenNew::appBarTitle(const Json& stage) {
    // A missing number or title leaves its place empty inside the "第…程 " frame.
    return QStringLiteral("第") + StageSections::text(stage, "number").value_or(QString()) +
           QStringLiteral("程 ") + StageSections::text(stage, "title").value_or(QString());
}

QString StageDetailScreenNew::introSpeechText(const QString& number, const QString& introduction) {
    QStringList lines;
    // The heading line and the introduction are each kept only when not blank, so a blank
    // introduction yields just the heading.
    for (const QString& line : {QStringLiteral("第") + number + QStringLiteral("程 引言"), introduction})
        if (!text::isBlank(line))
            lines << line;
    return lines.join(u'\n');
}

QColor StageDetailScreenNew::_cardBg(const ReaderSkin& skin, const QColor& color) {
    // On a dark skin a light tint shows at 16% over the skin's card colour; on a light skin the
    // tint is used as it is.
    return skin.dark ? blend(color, 0.16, skin.card) : color;
}

ReaderSkin StageDetailScreenNew::_skin() const {
    return ReaderLook::effectiveSkin();
}

QString StageDetailScreenNew::stopoverReaderTitle() const {
    // Empty when the stage has no stopover; otherwise the stopover's title, with a default when it
    // is absent, becomes the reader's title.
    if (!m_sections.stopover)
        return {};
    return StageSections::stopoverReaderTitle(
        StageSections::text(*m_sections.stopover, "title").value_or(QStringLiteral("驻足")));
}

QString StageDetailScreenNew::stopoverSectionId() const {
    if (!m_sections.stopover)
        return {};
    return StageSections::text(*m_sections.stopover, "id").value_or(QStringLiteral("驻足"));
}

// --- Loading

QCoro::Task<void> StageDetailScreenNew::_loadStageData() {
    const LifeToken::Watch life = m_life.watch();
    ContentService::Object data;
    try {
        // A stage file can be a megabyte: it is decoded on a worker while the page's frame shows.
        data = co_await ContentService::loadJsonAssetAside(StageFilePath::of(m_stageId));
    } catch (...) {
        data.reset();
    }
    if (!life.alive())
        co_return;
    _stageData = data;
    _loading = false;
    if (_stageData) {
        _build();
    } else {
        _showFailure();
        // A failed page counts as built, since there is nothing more to build; built() itself is
        // not emitted.
        m_built = true;
    }
    emit contentShown();
}

QCoro::Task<void> StageDetailScreenNew::_loadReadIds() {
    const LifeToken::Watch life = m_life.watch();
    const int load = ++m_readLoads;
    QSet<QString> ids;
    bool ok = true;
    try {
        ids = co_await AccessService::readEverSections(m_stageId);
    } catch (...) {
        ok = false; // the cards keep what they show
    }
    // An older load that ends after a newer one is dropped: with loads 1 and 2 running, 2 ends
    // first and sets m_shownReadLoad to 2, so load 1 then returns unapplied.
    if (!life.alive() || !ok || load < m_shownReadLoad)
        co_return;
    m_shownReadLoad = load;
    _readIds = ids;
    _applyReadIds();
    emit readIdsLoaded();
}

QWidget* StageDetailScreenNew::_makeReader(const QString& sectionId, const QString& title,
                                           const Json& section) {
    return new SectionDetailScreen(m_stageId, sectionId, title, section);
}

QCoro::Task<void> StageDetailScreenNew::_openReader(QString sectionId, QString title, Json section,
                                                    bool reloadReadIdsAfter) {
    // Without a navigation stack no reader is made or shown.
    NavigationStack* stack = NavigationStack::of(this);
    if (!stack)
        co_return;
    const LifeToken::Watch life = m_life.watch();
    co_await stack->push(_makeReader(sectionId, title, section));
    // After the reader returns, the read marks and history are pulled again only when the caller
    // asked; section cards ask, the stopover does not.
    if (!life.alive() || !reloadReadIdsAfter)
        co_return;
    detach(_loadReadIds(), "read marks");
    detach(AccessService::localSnapshot(), "read history pull");
}

// --- Building

void StageDetailScreenNew::_showFailure() {
    auto* failure = new QWidget;
    auto* layout = new QVBoxLayout(failure);
    QLabel* label =
        PageParts::label(QStringLiteral("内容加载失败"), 15, false, kReaderFont, {}, "stageLoadError");
    // The failure text takes the skin's secondary colour as it is when the view is built.
    TextLook::setColor(label, _skin().textSecondary);
    layout->addWidget(label, 0, Qt::AlignCenter);
    setBody(failure);
}

void StageDetailScreenNew::_build() {
    m_sections = StageSections::arrange(*_stageData, m_stage);

    // The empty column goes into the page (its scroll area and reader surface) first and is filled there:
    // a finished tree moved in would be polished by the app's style sheet again at every move and its
    // texts laid out again in the surface's font. What is built now is shown once, whole.
    m_scroll = PageParts::bodyScroll(QStringLiteral("stageScroll"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("stageContent"));
    m_column = new QVBoxLayout(content);
    m_column->setSpacing(0);
    m_column->addStretch(1); // cards go in above it
    PageParts::setScrollContent(m_scroll, content);
    // The filter runs _applyShape() on each resize of the scroll area, so margins and columns
    // follow the page width.
    m_scroll->installEventFilter(this);
    // Kept hidden while the first parts go in, so _add() and _addSectionCards() skip their show()
    // calls until the scroll area itself appears.
    m_scroll->hide();
    setBody(new ReaderSurface(m_scroll));

    if (m_sections.perspective)
        _add(_buildHeaderCard());

    const QString intro = m_sections.introduction.value_or(QString());
    // The audio bar sits in its own slot widget placed through _add(), so it gets the same spacing
    // as the cards.
    auto* audioSlot = new QWidget;
    audioSlot->setObjectName(QStringLiteral("introAudioSlot"));
    auto* slotLayout = new QVBoxLayout(audioSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    _add(audioSlot);
    AudioModeBar::Options audio;
    audio.speechText = introSpeechText(StageSections::text(m_stage, "number").value_or(QString()), intro);
    slotLayout->addWidget(
        new AudioModeBar(m_stageId, QStringLiteral("引言"), QStringLiteral("朗读引言"), audio));

    // Info cards are remembered so _restyle() can recolour them; they appear in the order
    // introduction, guide, privacy, each only when its text exists.
    const auto info = [this](InfoCard card) {
        _add(card.card);
        m_infoCards.push_back(card);
    };
    // The introduction card passes an invalid tint, so _restyle() gives it the skin's card colour
    // and a 0.3 border opacity instead of 0.5.
    if (!intro.isEmpty())
        info(_buildInfoCard(QStringLiteral("📖"), QStringLiteral("引言"), intro, "introCard", {},
                            QColor::fromRgba(0xFFD4A574), QColor::fromRgba(0xFF8B7355)));
    if (const auto guide = StageSections::nonEmptyText(m_stage, "guide"))
        info(_buildInfoCard(QStringLiteral("💡"), QStringLiteral("主题"), *guide, "guideCard",
                            QColor::fromRgba(0xFFE8F5E9), QColor::fromRgba(0xFF81C784),
                            QColor::fromRgba(0xFF2E7D32)));
    if (const auto privacy = StageSections::nonEmptyText(m_stage, "privacy_notes"))
        info(_buildInfoCard(QStringLiteral("🔒"), QStringLiteral("隐私提示"), *privacy, "privacyCard",
                            QColor::fromRgba(0xFFFFF3E0), QColor::fromRgba(0xFFFFB74D),
                            QColor::fromRgba(0xFFE65100)));
    _add(_buildNoticeCard());

    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("sectionGrid"));
    m_grid = new RatioGridLayout(grid);
    // 8 px between the cards' edges; the margins hold their shadows (none on a dark skin).
    m_grid->setBoxCells(true);
    // At the reader's largest text a card's lines need more than the cell's shape gives a narrow window.
    m_grid->setRowsHoldContents(true);
    m_grid->setSpacing(8);
    m_grid->setContentsMargins(PageParts::shadowRoom());
    _add(grid);

    // Colours what was just built before the scroll area shows; _applyShape() sets the columns
    // that the first-screen count depends on.
    _restyle();
    _applyShape();
    m_scroll->show();

    // The cards that the first screen shows are made now; those below it on later turns, while the user
    // reads (a card made there moves nothing that shows).
    const int first = _cardsOnFirstScreen();
    _addSectionCards(first);
    // The stopover card is added only after the last section card, so it always lands below the
    // grid.
    if (first < int(m_sections.grid.size()))
        detach(_buildBelow(), "the stage page below its first screen");
    else
        _finishBuilding();
    // Placed before the first paint, so the screen shows them where they stay.
    if (m_scroll->isVisible())
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
}

void StageDetailScreenNew::_add(QWidget* w) {
    // Every card (and the grid) keeps the same room for its shadow: the spacing between two gives back
    // the room below one and above the other, so 12 px lie between their edges. The margins (set with
    // the page's width) put the edges 16 px in, or centre a 760 px column.
    const QMargins room = PageParts::shadowRoom();
    // The column's last item is the stretch, so count() - 1 is its index. It is 0 only before the
    // first widget, which gets no spacing above it. If shadowRoom() were 4 px above and below, the
    // spacing would be 4, and 4 + 4 + 4 = 12 px would separate the edges.
    const int stretch = m_column->count() - 1;
    if (stretch > 0)
        m_column->insertSpacing(stretch, 12 - room.bottom() - room.top());
    // Inserted just above the stretch, so items stack in the order added and the stretch stays
    // last.
    m_column->insertWidget(m_column->count() - 1, w);
    // Shown now rather than from the event loop, with the cards made beside it.
    if (m_scroll->isVisible())
        w->show();
}

int StageDetailScreenNew::_cardsOnFirstScreen() {
    const int all = int(m_sections.grid.size());
    // Built before it is shown (its file was at hand when it was made): all of it goes in at once.
    if (!isVisible())
        return all;
    // The layouts place what is built so far, so the grid's top on the screen is known.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget* viewport = m_scroll->viewport();
    QWidget* grid = m_grid->parentWidget();
    // A viewport or grid with no size yet gives no measure, so every card is made at once.
    if (viewport->height() <= 0 || grid->width() <= 0)
        return all;
    const int top = grid->mapTo(viewport, QPoint(0, 0)).y();
    // An area of the grid's width and near-unlimited height lets cellRect() give each cell's place
    // as if the grid had all the room it wants.
    const QRect area(0, 0, grid->width(), QWIDGETSIZE_MAX / 2);
    int shown = 0;
    // Counts cells whose top lies above the viewport's bottom edge, measured from the grid's top
    // in viewport coordinates.
    while (shown < all && top + m_grid->cellRect(shown, area).top() < viewport->height())
        ++shown;
    const int columns = m_grid->columns();
    // Rounds up to whole rows: 5 visible cells in 3 columns give (5 + 2) / 3 * 3 = 6, capped at
    // the number of sections.
    return std::min(all, (shown + columns - 1) / columns * columns); // whole rows
}

void StageDetailScreenNew::_addSectionCards(int until) {
    const ReaderSkin skin = _skin();
    // Starts from the number of cards already made, so repeated calls only append; until is an
    // exclusive end index into m_sections.grid.
    for (int k = int(m_sectionCards.size()); k < until; ++k) {
        StageSectionCard* card = _buildSectionCard(m_sections.grid[size_t(k)], k);
        card->setSkin(skin);
        // Read state comes from whatever _readIds holds now; a later _loadReadIds() updates every
        // card made by then.
        card->setRead(_readIds.contains(card->cardId()));
        m_grid->addWidget(card);
        m_sectionCards << card;
        if (m_scroll->isVisible())
            card->show();
    }
}

QCoro::Task<void> StageDetailScreenNew::_buildBelow() {
    const LifeToken::Watch life = m_life.watch();
    const int all = int(m_sections.grid.size());
    // Each turn adds up to kCardsPerTurn cards, and the page dying between turns stops the build.
    while (int(m_sectionCards.size()) < all) {
        co_await nextTurn(); // what was built shows first
        if (!life.alive())
            co_return;
        _addSectionCards(std::min(all, int(m_sectionCards.size()) + kCardsPerTurn));
    }
    // One more turn lets the last cards show before the stopover card and built().
    co_await nextTurn();
    if (!life.alive())
        co_return;
    _finishBuilding();
}

void StageDetailScreenNew::_finishBuilding() {
    if (m_sections.stopover) {
        _add(_buildStayCard(*m_sections.stopover));
    }
    m_built = true;
    emit built();
}

QWidget* StageDetailScreenNew::_buildHeaderCard() {
    GradientCard* card = PageParts::raised(0xFFD4A574, 0xFFC9A96E, QStringLiteral("stageHeaderCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(8);

    auto* chip = new GradientCard;
    chip->setColor(color::withAlpha(Qt::white, 0.25));
    chip->setRadius(999);
    auto* chipLayout = new QHBoxLayout(chip);
    chipLayout->setContentsMargins(10, 3, 10, 3);
    chipLayout->setSpacing(4);
    chipLayout->addWidget(PageParts::label(QStringLiteral("👁"), 12, false, kReaderFont));
    chipLayout->addWidget(
        PageParts::label(QStringLiteral("核心视角"), 12, true, kReaderFont, {}, "stageChip"));
    layout->addWidget(chip, 0, Qt::AlignLeft);

    QLabel* persp = PageParts::label(*m_sections.perspective, 20, true, kReaderFont, {}, "stagePerspective");
    persp->setWordWrap(true);
    layout->addWidget(persp);
    // A theme that is absent or null adds no line; any other value is shown through
    // jsonValueText().
    if (auto it = m_stage.find("theme"); it != m_stage.end() && !it->is_null()) {
        QLabel* theme = PageParts::label(QStringLiteral("主题: ") + jsonValueText(*it), 13, false,
                                         kReaderFont, {}, "stageTheme");
        theme->setWordWrap(true);
        layout->addWidget(theme);
    }
    // The count covers the grid's sections only; the stopover is kept apart from them.
    layout->addWidget(PageParts::label(QStringLiteral("共") + QString::number(m_sections.grid.size()) +
                                           QStringLiteral("里"),
                                       13, false, kReaderFont, {}, "stageSectionCount"));
    // Every label in the header, the chip's included, is turned white to read over the raised
    // gradient.
    for (QLabel* l : card->findChildren<QLabel*>())
        TextLook::setColor(l, Qt::white);
    return card;
}

StageDetailScreenNew::InfoCard
StageDetailScreenNew::_buildInfoCard(const QString& icon, const QString& heading, const QString& text,
                                     const char* name, QColor tint, QColor border, QColor headingColor) {
    InfoCard info;
    info.card = new GradientCard;
    info.card->setObjectName(QLatin1String(name));
    info.card->setRadius(14);
    info.tint = tint;
    info.border = border;
    info.headingColor = headingColor;
    auto* layout = new QVBoxLayout(info.card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addWidget(PageParts::label(icon, 15, false, kReaderFont));
    info.heading = PageParts::label(heading, 15, true, kReaderFont, {}, "cardHeading");
    row->addWidget(info.heading);
    row->addStretch(1);
    layout->addLayout(row);
    // Card, heading and text colours are left to _restyle(), which reads the tint, border and
    // heading colour kept in the returned InfoCard.
    info.text = new LineHeightLabel(text);
    info.text->setObjectName(QStringLiteral("cardText"));
    info.text->setLineHeight(1.6);
    ReaderSurface::setTextStyle(info.text, TextLook::sized(13, false));
    layout->addWidget(info.text);
    return info;
}

QWidget* StageDetailScreenNew::_buildNoticeCard() {
    // Kept in m_notice and m_noticeText so _restyle() can colour it; before _build() m_notice is
    // null and _restyle() skips it.
    m_notice = new GradientCard;
    m_notice->setObjectName(QStringLiteral("noticeCard"));
    m_notice->setRadius(14);
    auto* layout = new QHBoxLayout(m_notice);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(8);
    layout->addWidget(PageParts::label(QStringLiteral("ℹ️"), 14, false, kReaderFont), 0, Qt::AlignTop);
    m_noticeText = new LineHeightLabel(noticeText());
    m_noticeText->setObjectName(QStringLiteral("noticeText"));
    m_noticeText->setLineHeight(1.6);
    ReaderSurface::setTextStyle(m_noticeText, TextLook::sized(13, false));
    layout->addWidget(m_noticeText, 1);
    return m_notice;
}

StageSectionCard* StageDetailScreenNew::_buildSectionCard(const Json& section, int k) {
    // The card id comes from the section and its index k, and it is what _readIds is matched
    // against.
    const QString id = StageSections::sectionCardId(section, k);
    const QString title = StageSections::text(section, "title").value_or(QString());
    auto* card = new StageSectionCard(id, title, jsonString(section, "subtitle").value_or(QString()),
                                      jsonString(section, "location").value_or(QString()), k);
    const QString readerTitle = StageSections::sectionReaderTitle(id, title);
    // The lambda holds copies of id, title and section, and opens the reader with
    // reloadReadIdsAfter set, so the read marks refresh when it returns.
    connect(card, &GradientCard::clicked, this, [this, id, readerTitle, section] {
        detach(_openReader(id, readerTitle, section, true), "open section");
    });
    return card;
}

QWidget* StageDetailScreenNew::_buildStayCard(const Json& stopover) {
    GradientCard* card = PageParts::raised(0xFF6B8E6B, 0xFF4A6B4A, QStringLiteral("stayCard"));
    card->setClickable(true);
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(12);

    layout->addWidget(PageParts::iconTile(u"pause_circle", 26, 0.2, 22));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(3);
    texts->addWidget(PageParts::label(QStringLiteral("驻足"), 16, true, kReaderFont, {}, "stayWord"));
    const QString stripped = StageSections::strippedStopoverTitle(
        StageSections::text(stopover, "title").value_or(QStringLiteral("驻足")));
    if (!stripped.isEmpty()) {
        QLabel* t = PageParts::label(stripped, 13, false, kReaderFont, {}, "stayTitle");
        t->setWordWrap(true);
        texts->addWidget(t);
    }
    if (const auto subtitle = jsonString(stopover, "subtitle"); subtitle && !subtitle->isEmpty()) {
        QLabel* s = PageParts::label(*subtitle, 12, false, kReaderFont, {}, "staySubtitle");
        s->setWordWrap(true);
        texts->addWidget(s);
    }
    layout->addLayout(texts, 1);
    layout->addWidget(Icons::label(u"arrow_forward_ios", 18, color::withAlpha(Qt::white, 0.9)), 0,
                      Qt::AlignVCenter);
    // Only named labels are turned white, so unnamed ones, such as the arrow and any inside the
    // icon tile, keep the colours they were given.
    for (QLabel* l : card->findChildren<QLabel*>())
        if (!l->objectName().isEmpty())
            TextLook::setColor(l, Qt::white);

    const QString id = stopoverSectionId();
    const QString title = stopoverReaderTitle();
    // Opens with reloadReadIdsAfter false, so returning from the stopover does not reload the read
    // marks.
    connect(card, &GradientCard::clicked, this, [this, id, title, stopover] {
        detach(_openReader(id, title, stopover, false), "open stopover");
    });
    return card;
}

// --- Look and state

void StageDetailScreenNew::_applyReadIds() {
    for (StageSectionCard* card : std::as_const(m_sectionCards))
        card->setRead(_readIds.contains(card->cardId()));
}

void StageDetailScreenNew::_restyle() {
    const ReaderSkin skin = _skin();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, skin.background);
    setPalette(pal);

    // The shadow is darker on a dark skin, alpha 70 against 10 on a light one.
    const Shadow soft{QColor(0, 0, 0, skin.dark ? 70 : 10), QPointF(0, 2), kShadowBlur};
    for (InfoCard& info : m_infoCards) {
        info.card->setShadow(soft);
        info.card->setColor(info.tint.isValid() ? _cardBg(skin, info.tint) : skin.card);
        // Cards with their own tint get a stronger border, opacity 0.5 against 0.3 for the
        // untinted introduction card.
        const qreal opacity = info.tint.isValid() ? 0.5 : 0.3;
        info.card->setBorder(
            skin.dark ? skin.onCardBorder(info.border) : color::withAlpha(info.border, opacity), 1);
        TextLook::setColor(info.heading, skin.onCard(info.headingColor));
        info.text->setTextColor(skin.text);
    }
    // Until _build() runs, m_notice is null, so the constructor's call colours only the page.
    if (m_notice) {
        m_notice->setShadow(soft);
        const QColor border = QColor::fromRgba(0xFFFFD54F);
        m_notice->setColor(_cardBg(skin, QColor::fromRgba(0xFFFFF8E1)));
        m_notice->setBorder(skin.dark ? skin.onCardBorder(border) : color::withAlpha(border, 0.5), 1);
        m_noticeText->setTextColor(skin.dark ? skin.textSecondary : QColor::fromRgba(0xFF616161));
    }
    for (StageSectionCard* card : std::as_const(m_sectionCards))
        card->setSkin(skin);
}

void StageDetailScreenNew::_applyShape() {
    if (!m_scroll || !m_grid)
        return;
    // The cards' edges 16 px in, or a 760 px column centred on a wide page, as on the home page.
    const int side = std::max(kPadding, (m_scroll->width() - StageGridShape::kColumnWidth) / 2);
    const QMargins room = PageParts::shadowRoom();
    // The shadow room is taken off each margin because every child already keeps it around itself;
    // the bottom gets 8 px more.
    m_column->setContentsMargins(side - room.left(), kPadding - room.top(), side - room.right(),
                                 kPadding + 8 - room.bottom());
    // The column count depends on the width left between the side margins, and the cells' aspect
    // ratio depends on that count.
    const int columns = StageGridShape::gridColumns(m_scroll->width() - 2 * side);
    m_grid->setColumns(columns);
    m_grid->setAspectRatio(StageGridShape::sectionAspectRatio(columns));
}

void StageDetailScreenNew::showEvent(QShowEvent* e) {
    // Under the app's style sheet a widget moved to another parent gets back the palette it had when it
    // was first polished; the page is moved onto the stack after its first colours, so colour it again.
    _restyle();
    Page::showEvent(e);
}

bool StageDetailScreenNew::eventFilter(QObject* watched, QEvent* event) {
    // Only resizes of the scroll area reshape the page; every event still goes on to the base
    // filter.
    if (watched == m_scroll && event->type() == QEvent::Resize)
        _applyShape();
    return Page::eventFilter(watched, event);
}

} // namespace lumavo
