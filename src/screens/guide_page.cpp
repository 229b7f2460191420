#include "screens/guide_page.h"

#include "core/json.h"
#include "platform/assets.h"
#include "platform/platform.h"
#include "screens/page_parts.h"
#include "screens/reader/reader_look.h"
#include "services/content_service.h"
#include "services/reader_settings.h"
#include "ui/app_bar.h"
#include "ui/color_math.h"
#include "ui/gradient_card.h"
#include "ui/icons.h"
#include "ui/line_height_label.h"
#include "ui/progress_ring.h"
#include "ui/text_look.h"
#include "ui/theme_controller.h"
#include "widgets/audio_mode_bar.h"
#include "widgets/reader_settings_sheet.h"
#include "widgets/reader_surface.h"

#include <QDebug>
#include <QFontInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumavo {

namespace {

constexpr int kPadding = 16;
// The fixed light pages' page colour.
constexpr QRgb kLightPage = 0xFFFDF8F3;

} // namespace

GuidePage::GuidePage(Setup setup, QWidget* parent)
    : Page(setup.defaultTitle, parent), m_setup(std::move(setup)) {
    setObjectName(QLatin1String(m_setup.objectName));
    QFont titleFont = appBar()->titleLabel()->font();
    titleFont.setWeight(QFont::Bold);
    appBar()->titleLabel()->setFont(titleFont);
    if (m_setup.followsSkin) {
        QToolButton* settings =
            appBar()->addAction(QStringLiteral("format_size"), QStringLiteral("阅读设置"));
        settings->setObjectName(QStringLiteral("readerSettingsButton"));
        connect(settings, &QToolButton::clicked, this,
                [this] { detach(ReaderSettingsSheet::show(this), "reader settings sheet"); });
        connect(&ReaderSettings::instance(), &ReaderSettings::changed, this, &GuidePage::_applyLook);
        _putAppBarInSurface();
    }
    // A fixed light page too: its texts keep their dark ink on the app's dark look.
    if (ThemeController* themes = ThemeController::instance())
        connect(themes, &ThemeController::themeChanged, this, &GuidePage::_applyLook);
    auto* layout = new QVBoxLayout(body());
    auto* spinner = new ProgressRing(32, 3);
    spinner->setObjectName(QStringLiteral("guideLoading"));
    layout->addWidget(spinner, 0, Qt::AlignCenter);
    _applyLook();
}

void GuidePage::_putAppBarInSurface() {
    // The app bar reads in the reader's font and size as the body does: it moves into a reader surface of
    // its own in the page's column, where it stood.
    auto* column = qobject_cast<QBoxLayout*>(layout());
    AppBar* bar = appBar();
    const int at = column ? column->indexOf(bar) : -1;
    if (at < 0)
        return;
    const TextStyle title = TextLook::sized(QFontInfo(bar->titleLabel()->font()).pixelSize(), true);
    const TextStyle subtitle = TextLook::sized(QFontInfo(bar->subtitleLabel()->font()).pixelSize());
    column->removeWidget(bar);
    auto* surface = new ReaderSurface(bar);
    surface->setObjectName(QStringLiteral("appBarSurface"));
    column->insertWidget(at, surface);
    ReaderSurface::setTextStyle(bar->titleLabel(), title);
    ReaderSurface::setTextStyle(bar->subtitleLabel(), subtitle);
    // Two lines in large type need more than the bar's usual height.
    bar->setMinimumHeight(AppBar::kHeight);
    bar->setMaximumHeight(QWIDGETSIZE_MAX);
    // The title is cut to its width with the font it has: cut it again in the new one.
    connect(surface, &ReaderSurface::restyled, bar, [bar] {
        bar->setTitle(bar->title());
        bar->setSubtitle(bar->subtitle());
    });
}

GuidePage::~GuidePage() {
    m_life.reset();
}

void GuidePage::start() {
    detach(_load(), "guide page file");
}

ReaderSkin GuidePage::_skin() const {
    return m_setup.followsSkin ? ReaderLook::effectiveSkin() : ReaderSkin::paper();
}

QCoro::Task<void> GuidePage::_load() {
    const LifeToken::Watch life = m_life.watch();
    std::optional<Json> data;
    try {
        if (m_setup.alwaysHasFile) {
            // Through the content loader, cached for the run; a missing or broken file is an empty object.
            const ContentService::Object loaded = co_await ContentService::loadJsonAsset(m_setup.path);
            data = loaded ? *loaded : Json::object();
        } else if (const auto bytes = Platform::assets().read(m_setup.path)) {
            data = parseJsonObject(*bytes);
        }
    } catch (const std::exception& e) {
        qDebug().noquote() << "guide page" << m_setup.path << "not loaded:" << e.what();
        data.reset();
    }
    if (!life.alive())
        co_return;
    _loading = false;
    m_speechText = buildSimpleSpeechText(data ? &*data : nullptr);
    if (data || m_setup.alwaysHasFile)
        m_file = GuideFile::read(data ? *data : Json::object(), m_setup.defaultTitle);
    appBar()->setTitle(m_file ? m_file->title : m_setup.defaultTitle);
    appBar()->setSubtitle(m_file ? m_file->subtitle.value_or(QString()) : QString());
    if (m_file)
        _build();
    else
        _showFailure();
    emit loaded();
}

void GuidePage::_showFailure() {
    auto* failure = new QWidget;
    auto* layout = new QVBoxLayout(failure);
    QLabel* text = PageParts::label(QStringLiteral("内容加载失败"), 15, false, PageParts::LabelFont::App,
                                    _skin().textSecondary, "guideLoadError");
    layout->addWidget(text, 0, Qt::AlignCenter);
    setBody(failure);
}

void GuidePage::_build() {
    QScrollArea* scroll = PageParts::bodyScroll(QStringLiteral("guideScroll"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("guideContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding + 8);
    column->setSpacing(12);
    // The column goes into the page first and is filled there. A finished tree moved into the page is
    // polished by the app's style sheet again at every move (the scroll area, the surface, the page), and
    // its texts laid out again in the surface's font: made in place, each card is styled once.
    // Transparent, so the page's own background shows through and follows every change of it.
    PageParts::setScrollContent(scroll, content);
    setBody(m_setup.followsSkin ? static_cast<QWidget*>(new ReaderSurface(scroll)) : scroll);

    m_audioSlot = new QWidget;
    m_audioSlot->setObjectName(QStringLiteral("audioModeBarSlot"));
    auto* slotLayout = new QVBoxLayout(m_audioSlot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    AudioModeBar::Options audio;
    audio.speechText = m_speechText;
    slotLayout->addWidget(
        new AudioModeBar(m_setup.audio.stageId, m_setup.audio.sectionId, m_setup.audio.label, audio));
    column->addWidget(m_audioSlot);

    buildCards(column, *m_file);
    column->addStretch(1);
    _applyLook();
}

QLabel* GuidePage::label(const QString& text, qreal px, bool bold, const QColor& color,
                         const char* name) const {
    return PageParts::label(text, px, bold,
                            m_setup.followsSkin ? PageParts::LabelFont::Reader : PageParts::LabelFont::App,
                            color, name);
}

Shadow GuidePage::softShadow(const ReaderSkin& skin) {
    return {QColor(0, 0, 0, skin.dark ? 70 : 10), QPointF(0, 2), PageParts::kShadowBlur};
}

QColor GuidePage::_cardBg(const ReaderSkin& skin, const QColor& color) {
    return skin.dark ? color::blend(color, 0.16, skin.card) : color;
}

void GuidePage::setIconColor(QLabel* icon, const QColor& color) {
    if (!icon)
        return;
    TextLook::setColor(icon, color);
    // A style sheet set again polishes the label again: only when the colour changed.
    const QString sheet =
        QStringLiteral("color: %1; background: transparent;").arg(color.name(QColor::HexArgb));
    if (icon->styleSheet() != sheet)
        icon->setStyleSheet(sheet);
}

void GuidePage::paintCard(const TextCard& card, const QColor& fill, const QColor& border,
                          const QColor& accent, const QColor& text, const ReaderSkin& skin) {
    if (!card.card)
        return;
    card.card->setColor(fill);
    card.card->setBorder(border.isValid() ? border : QColor(Qt::transparent), border.isValid() ? 1 : 0);
    card.card->setShadow(softShadow(skin));
    setIconColor(card.icon, accent);
    if (card.heading)
        TextLook::setColor(card.heading, accent);
    card.text->setTextColor(text);
}

QWidget* GuidePage::_buildHeaderCard(QRgb from, QRgb to, QStringView icon, const QString& title,
                                     const QString& line) {
    GradientCard* card = PageParts::raised(from, to, QStringLiteral("headerCard"));
    auto* layout = new QHBoxLayout(card);
    layout->setContentsMargins(20, 18, 20, 18);
    layout->setSpacing(14);
    layout->addWidget(Icons::label(icon, 34, Qt::white), 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    texts->addWidget(label(title, 20, true, Qt::white, "headerTitle"));
    QLabel* sub = label(line, 13, false, color::withAlpha(Qt::white, 0.88), "headerLine");
    sub->setWordWrap(true);
    texts->addWidget(sub);
    layout->addLayout(texts, 1);
    return card;
}

GuidePage::TextCard GuidePage::_buildTextCard(QStringView icon, const QString& heading, const QString& text,
                                              const char* name) {
    TextCard c;
    c.card = new GradientCard;
    c.card->setObjectName(QLatin1String(name));
    c.card->setRadius(14);
    c.card->setColor(Qt::white);
    c.card->setShadow(softShadow(ReaderSkin::paper()));
    auto* layout = new QVBoxLayout(c.card);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(8);
    if (!icon.isEmpty() || !heading.isEmpty()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        if (!icon.isEmpty()) {
            c.icon = Icons::label(icon, 20, QColor::fromRgba(0xFF8B7355));
            c.icon->setObjectName(QStringLiteral("cardIcon"));
            row->addWidget(c.icon, 0, Qt::AlignTop);
        }
        c.heading = label(heading, 16, true, {}, "cardHeading");
        c.heading->setWordWrap(true);
        row->addWidget(c.heading, 1);
        layout->addLayout(row);
    }
    c.text = new LineHeightLabel(text);
    c.text->setObjectName(QStringLiteral("cardText"));
    c.text->setLineHeight(1.7);
    if (m_setup.followsSkin)
        ReaderSurface::setTextStyle(c.text, TextLook::sized(14, false));
    else
        c.text->setFont(PageParts::appFont(14, false));
    layout->addWidget(c.text);
    return c;
}

GuidePage::TextCard GuidePage::_buildIntroCard(const GuideFile& file, QStringView icon,
                                               const QString& heading) {
    if (!GuideFile::showsCard(file.content))
        return {};
    m_intro = _buildTextCard(icon, heading, file.content, "introCard");
    return m_intro;
}

void GuidePage::_applyLook() {
    const ReaderSkin skin = _skin();
    QPalette pal = palette();
    pal.setColor(QPalette::Window, m_setup.followsSkin ? skin.background : QColor::fromRgba(kLightPage));
    // Texts without a colour of their own take the skin's (a fixed page's paper) rather than the app's.
    pal.setColor(QPalette::WindowText, skin.text);
    setPalette(pal);
    if (m_file)
        restyle();
}

void GuidePage::showEvent(QShowEvent* e) {
    // Under the app's style sheet a page moved onto the stack after its first colours may get older ones
    // back: colour it again.
    _applyLook();
    Page::showEvent(e);
}

} // namespace lumavo
