/*
 * Shows one section of a stage. The section record is either passed in or found by id in the
 * stage's JSON file. Its content is parsed and shown as one of four views: a scrolling page of
 * block cards, a stopover page, a message, or a parse-error view. Each view takes the single
 * content cell of a grid, under the read-aloud bar's slot. Scrolling feeds m_progress, which
 * drives the header's progress, the reading reminders and the read-mark button. TtsService status
 * for this page's key opens, highlights and scrolls to the block being read. Async tasks hold a
 * watch on m_life and stop touching the page once it is gone. Changes to the reader settings or
 * the theme repaint every part through applySkin().
 */
#include "screens/reader/section_detail_screen.h"

#include "core/async.h"
#include "core/read_mark_rules.h"
#include "core/section_markup_parser.h"
#include "core/stage_file_path.h"
#include "core/stage_grid_shape.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/platform.h"
#include "screens/reader/block_slot.h"
#include "screens/reader/read_mark_button.h"
#include "screens/reader/reader_card.h"
#include "screens/reader/reader_look.h"
#include "screens/reader/section_block_card.h"
#include "screens/reader/section_body_card.h"
#include "screens/reader/section_card_factory.h"
#include "screens/reader/section_header_bar.h"
#include "screens/reader/stopover_body.h"
#include "services/access_service.h"
#include "services/audio_pack_service.h"
#include "services/content_service.h"
#include "services/reader_settings.h"
#include "services/tts_service.h"
#include "ui/alert_dialog.h"
#include "ui/card.h"
#include "ui/color_math.h"
#include "ui/icons.h"
#include "ui/keyboard_nav.h"
#include "ui/navigation_stack.h"
#include "ui/progress_ring.h"
#include "ui/snack_bar.h"
#include "ui/theme_controller.h"
#include "widgets/answer_tile.h"
#include "widgets/audio_mode_bar.h"
#include "widgets/feedback_sheet.h"
#include "widgets/insight_note_tile.h"
#include "widgets/reader_settings_sheet.h"
#include "widgets/reader_surface.h"
#include "widgets/tts_bar.h"
#include "widgets/tts_settings_sheet.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <exception>
#include <typeinfo>

namespace lumavo {

namespace {

constexpr QRgb kGold = 0xFFD4A574;
// Duration of the eased scroll that brings the block being read aloud into view.
constexpr int kAutoScrollMs = 350;
// Share of the free visible height left above a block scrolled into view; see _scrollToBlock() for
// a worked example.
constexpr qreal kRevealAlignment = 0.18;
// How long a reading reminder's snack bar stays up.
constexpr int kReminderMs = 3000;
// Smallest side margin of the cards' column, and the list's padding at its top and bottom.
constexpr int kPadding = 16;
// The widest room a card of the page keeps for its shadow (the header card's); narrower ones are centred
// in it so that every card's edges line up.
constexpr int kSideRoom = 12;
// Read-aloud errors stay on screen twice as long as reminders.
constexpr int kTtsErrorMs = 6000;

// A member of the record as text: a string as is, a number as written; none when missing or null.
std::optional<QString> textOf(const Json& obj, const char* key) {
    // Anything but an object gives none, so callers may pass any Json without checking it first.
    if (!obj.is_object())
        return std::nullopt;
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    // The rendered text passes through text::repairSurrogates before it is returned, so callers
    // never see the raw JSON value.
    return text::repairSurrogates(jsonValueText(*it));
}

// Microseconds of the wall clock, finer than its milliseconds, to pick a reminder.
qint64 nowMicros() {
    // One timer, started on the first call and shared by every later call.
    static QElapsedTimer fine = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // Milliseconds times 1000, plus the elapsed timer's microseconds modulo 1000. For example,
    // epochMs 1000 and 2,345,678 ns elapsed give 2345 µs, then 345, so the result is 1,000,345.
    // The two clocks are not aligned, so this is only a varying number, not a true microsecond
    // time.
    return Platform::clock().epochMs() * 1000 + (fine.nsecsElapsed() / 1000) % 1000;
}

// Sets the WindowText role, the colour a QLabel draws its text in.
void setInk(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

QEasingCurve easeInOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    // Control points (0.42, 0) and (0.58, 1): the common ease-in-out curve, slow at both ends.
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

} // namespace

// With no parser given, SectionMarkupParser::parseAll is used; the skin starts as the current
// effective one, so applySkin() can tell later changes.
SectionDetailScreen::SectionDetailScreen(QString stageId, QString sectionId, QString title,
                                         std::optional<Json> section, Parser parse, QWidget* parent)
    : QWidget(parent), m_stageId(std::move(stageId)), m_sectionId(std::move(sectionId)),
      m_title(std::move(title)), m_parse(parse ? std::move(parse) : Parser(&SectionMarkupParser::parseAll)),
      m_skin(ReaderLook::effectiveSkin()) {
    setObjectName(QStringLiteral("sectionDetailScreen"));
    // Esc and Alt+Left go back as the arrow does, unless a sheet or dialog over the page takes them first.
    KeyboardNav::installBackKeys(this, [this] { back(); });
    // Only an object is kept. Anything else leaves m_section empty, and _loadSectionData() then
    // looks the section up in the stage file.
    if (section && section->is_object())
        m_section = std::move(section);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = new QWidget;
    m_page->setObjectName(QStringLiteral("readerPage"));
    // The page paints its own background in the skin's colour, which applySkin() sets on its
    // palette.
    m_page->setAutoFillBackground(true);
    m_surface = new ReaderSurface(m_page);
    outer->addWidget(m_surface);

    // Two layers: the content, and along the bottom edge the read-aloud bar's place.
    auto* layers = new QGridLayout(m_page);
    layers->setContentsMargins(0, 0, 0, 0);
    m_ttsBarSlot = new QWidget;
    m_ttsBarSlot->setObjectName(QStringLiteral("ttsBarSlot"));
    // Hidden until showTtsBar() sees a reading or a preparation.
    m_ttsBarSlot->hide();
    auto* barLayout = new QVBoxLayout(m_ttsBarSlot);
    barLayout->setContentsMargins(0, 0, 0, 0);
    m_ttsBar = new TtsBar;
    barLayout->addWidget(m_ttsBar);
    // The choice follows the service's paused state, whichever page owns the reading, because the
    // bar shows any page's reading.
    connect(m_ttsBar, &TtsBar::pauseResumeClicked, this, [] {
        TtsService& tts = TtsService::instance();
        if (tts.status().paused)
            detach(tts.resume(), "resuming read-aloud");
        else
            detach(tts.pause(), "pausing read-aloud");
    });
    connect(m_ttsBar, &TtsBar::stopClicked, this, [this] {
        // Without this, a stop pressed while the engine is still getting ready would leave the bar
        // stuck in its preparing state.
        m_ttsPreparing = false;
        detach(TtsService::instance().stop(), "stopping read-aloud");
    });
    // AlignBottom keeps the bar at its own height along the bottom edge of the shared cell.
    layers->addWidget(m_ttsBarSlot, 0, 0, Qt::AlignBottom);

    // The loading view, a gold ring, stays until showContent() replaces it.
    auto* ring = new ProgressRing(36, 4);
    ring->setColor(QColor(kGold));
    auto* loading = new QWidget;
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(ring, 0, Qt::AlignCenter);
    setView(View::Loading, loading);

    m_autoScroll = new QVariantAnimation(this);
    m_autoScroll->setDuration(kAutoScrollMs);
    m_autoScroll->setEasingCurve(easeInOut());
    // The animated value is the scroll bar position; the check is needed because there is no
    // scroll area until a page view is built.
    connect(m_autoScroll, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        if (m_scroll)
            m_scroll->verticalScrollBar()->setValue(qRound(v.toReal()));
    });

    connect(&ReaderSettings::instance(), &ReaderSettings::changed, this, &SectionDetailScreen::applySkin);
    if (ThemeController* themes = ThemeController::instance())
        connect(themes, &ThemeController::themeChanged, this, &SectionDetailScreen::applySkin);
    // Called once now so the background has the skin's colour before anything else is shown.
    applySkin();

    connect(&TtsService::instance(), &TtsService::statusChanged, this, &SectionDetailScreen::_onTtsStatus);
    // Connected before the first read, so a reading already owned by this page's key is shown at
    // once.
    _onTtsStatus(TtsService::instance().status());

    // The two loads run independently and may finish in either order. Each checks m_life after its
    // awaits, and the read mark reads whatever state has arrived by the time it is built.
    detach(_loadSectionData(), "loading a section");
    detach(_loadReadState(), "loading a section's read state");
}

SectionDetailScreen::~SectionDetailScreen() {
    m_life.reset();
    // Leaving the page stops its own read-aloud; another page's, like a recording, goes on.
    TtsService::instance().stopIf(readAloudKey());
}

// True when any one of three tests holds: the id contains 驻足, ends with _zhu, or is exactly zhu.
// For example, s3_zhu matches and zhuang does not.
bool SectionDetailScreen::isStopoverId(const QString& sectionId) {
    return sectionId.contains(QStringLiteral("驻足")) || sectionId.endsWith(QStringLiteral("_zhu")) ||
           sectionId == QStringLiteral("zhu");
}

QString SectionDetailScreen::readAloudKey() const {
    // For example, stage s1 and section a2 give s1#a2. This key is compared with TtsStatus.owner
    // to tell whether a reading belongs to this page.
    return m_stageId + u'#' + m_sectionId;
}

// Empty parts are skipped, and the subtitle goes in full-width brackets. Title T, no subtitle and
// location L give "T\nL". All three empty give an empty string, and buildSectionPage() then makes
// no header card.
QString SectionDetailScreen::headerText(const QString& title, const QString& subtitle,
                                        const QString& location) {
    QStringList lines;
    if (!title.isEmpty())
        lines << title;
    if (!subtitle.isEmpty())
        lines << u'（' + subtitle + u'）';
    if (!location.isEmpty())
        lines << location;
    return lines.join(u'\n');
}

// --- Loading

QCoro::Task<void> SectionDetailScreen::_loadSectionData() {
    // A record passed in with content is shown without reading the file. One without content, or
    // no record at all, is looked up by id.
    if (m_section && textOf(*m_section, "content")) {
        showContent();
        co_return;
    }
    // The watch and the id are taken before the first co_await, while the page is surely alive.
    const LifeToken::Watch life = m_life.watch();
    const QString sectionId = m_sectionId;
    std::optional<Json> found;
    try {
        const ContentService::Object file =
            co_await ContentService::loadJsonAsset(StageFilePath::of(m_stageId));
        // A missing or non-array "sections" member leaves found empty. Any record passed in then
        // stays, and it shows as empty; with no record, the Missing message shows.
        if (const auto it = file->find("sections"); it != file->end() && it->is_array()) {
            for (const Json& s : *it) {
                // Ids are compared as text, so a numeric id matches its written form; the first
                // match wins.
                if (s.is_object() && textOf(s, "id") == sectionId) {
                    found = s;
                    break;
                }
            }
        }
    } catch (const std::exception& e) {
        // A read failure is only logged; the page goes on to show whatever record it has.
        qDebug().noquote() << "stage file for" << sectionId << "could not be read:" << e.what();
    }
    // The page may have been closed during the await; nothing below may touch it then.
    if (!life.alive())
        co_return;
    if (found)
        m_section = std::move(found);
    showContent();
}

QCoro::Task<void> SectionDetailScreen::_loadReadState() {
    const LifeToken::Watch life = m_life.watch();
    const QString stageId = m_stageId, sectionId = m_sectionId;
    bool ever = false;
    try {
        // A failed lookup leaves ever false, so the section counts as never read.
        ever = co_await AccessService::_wasReadEver(stageId, sectionId);
    } catch (const std::exception& e) {
        qDebug().noquote() << "read log could not be asked:" << e.what();
    }
    bool last = false;
    try {
        const ContentService::Object file =
            co_await ContentService::loadJsonAsset(StageFilePath::of(stageId));
        // A stage file that cannot be read counts as "not the last section".
        last = ReadMarkRules::isLastSection(*file, sectionId);
    } catch (const std::exception&) {
        last = false;
    }
    if (!life.alive())
        co_return;
    // A mark made meanwhile stays.
    m_readEver = m_readEver || ever;
    m_isLastSection = last;
    // This does nothing while the mark is not built yet; _buildReadMark() then reads the same
    // fields itself.
    refreshReadMark();
    emit readStateLoaded();
}

// --- Building

void SectionDetailScreen::setView(View view, QWidget* page) {
    // This is the grid that the constructor gave m_page.
    auto* layers = static_cast<QGridLayout*>(m_page->layout());
    // The old view leaves the grid and is hidden at once, so it stops drawing, but it is deleted
    // only later through the event loop.
    if (m_content) {
        layers->removeWidget(m_content);
        m_content->deleteLater();
        m_content->hide();
    }
    m_view = view;
    m_content = page;
    // The new view goes into the same cell as the bar and would stack above it, so the bar is
    // raised back on top.
    layers->addWidget(page, 0, 0);
    m_ttsBarSlot->raise();
    // Shown with the screen; shown now only when the screen already is (a style polishes what is shown,
    // and would put back an older palette when the screen later moves into the window).
    if (isVisible())
        page->show();
}

void SectionDetailScreen::showContent() {
    // No record at all shows the Missing message. contentShown is emitted on every path through
    // this method.
    if (!m_section) {
        showMessage(View::Missing, QStringLiteral("内容加载失败"));
        emit contentShown();
        return;
    }
    const Json& s = *m_section;
    // The id falls back to the one the screen was opened with, and the title to the title passed
    // in.
    const QString id = textOf(s, "id").value_or(m_sectionId);
    const QString title = textOf(s, "title").value_or(m_title);
    const QString subtitle = textOf(s, "subtitle").value_or(QString());
    const QString location = textOf(s, "location").value_or(QString());
    const QString content = textOf(s, "content").value_or(QString());
    // Checked before the stopover test, so an empty stopover also shows the message.
    if (content.isEmpty()) {
        showMessage(View::Empty, QStringLiteral("暂无内容"));
    } else if (isStopoverId(id)) {
        buildStopoverPage(content);
    } else {
        std::optional<SectionParseResult> parsed;
        QString error, where;
        try {
            // The parser may throw. Any throw leads to the parse-error view, and where records the
            // exception's type name, or (none) for a non-standard throw.
            parsed = m_parse(content);
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
            // C++ keeps no stack trace with an exception; its type is what there is to tell.
            where = QString::fromLatin1(typeid(e).name());
        } catch (...) {
            error = QStringLiteral("unknown error");
            where = QStringLiteral("(none)");
        }
        if (parsed) {
            // The header text comes from title, subtitle and location. The raw content goes along
            // for the case where the parse finds no blocks.
            buildSectionPage(headerText(title, subtitle, location), *parsed, content, subtitle);
        } else {
            qDebug().noquote() << "=== PARSE ERROR ===";
            qDebug().noquote() << "Error: " + error;
            qDebug().noquote() << "Stack: " + where;
            qDebug().noquote() << "Content length: " + QString::number(content.size());
            // Only the first 200 characters are logged, however long the content is.
            qDebug().noquote() << "Content preview: " + content.left(200);
            showParseError(error);
        }
    }
    emit contentShown();
}

void SectionDetailScreen::showMessage(View view, const QString& text) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("readerMessage"));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    ReaderSurface::setTextStyle(label, ReaderLook::style(15));
    // Kept in m_skinnedTexts so that later skin changes recolour it; the applySkin() below colours
    // it right away.
    m_skinnedTexts.append(label);
    setView(view, label);
    applySkin();
}

// The error icon and text are a fixed red and are not added to m_skinnedTexts, so skin changes
// leave them red.
void SectionDetailScreen::showParseError(const QString& error) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("parseErrorPage"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    const QColor red(0xFFF44336);
    layout->addWidget(Icons::label(u"error_outline", 48, red), 0, Qt::AlignHCenter);
    layout->addSpacing(12);
    auto* text = new QLabel(QStringLiteral("解析错误: ") + error);
    text->setObjectName(QStringLiteral("parseErrorText"));
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    ReaderSurface::setTextStyle(text, ReaderLook::style(14));
    setInk(text, red);
    layout->addWidget(text);
    layout->addStretch(1);
    setView(View::ParseError, page);
}

// Builds the scroll area, the floating header bar, the audio-mode slot and an empty card list,
// makes them the current view, and returns the list for the caller to fill. m_scroll and m_header
// are replaced on each call.
QVBoxLayout* SectionDetailScreen::makeScrollPage(bool stopover, const QString& subtitle) {
    auto* page = new QWidget;
    page->setObjectName(stopover ? QStringLiteral("stopoverPage") : QStringLiteral("sectionPage"));
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea;
    m_scroll->setObjectName(QStringLiteral("readerScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    KeyboardNav::installScrollKeys(m_scroll, m_scroll);
    pageLayout->addWidget(m_scroll);

    // The header is a child of the page but not of its layout. It floats over the scroll area and
    // placeHeader() sizes it, while headerRoom() below holds its place at the top of the column.
    m_header =
        new SectionHeaderBar(stopover ? SectionHeaderBar::Style::Stopover : SectionHeaderBar::Style::Section,
                             m_title, subtitle, page);
    connect(m_header, &SectionHeaderBar::backClicked, this, &SectionDetailScreen::back);
    QToolButton* feedback = m_header->addAction(QStringLiteral("report_problem_outlined"),
                                                QStringLiteral("反馈错误"), QStringLiteral("feedbackButton"));
    connect(feedback, &QToolButton::clicked, this, &SectionDetailScreen::openFeedback);
    QToolButton* settings = m_header->addAction(QStringLiteral("text_fields"), QStringLiteral("阅读设置"),
                                                QStringLiteral("readerSettingsButton"));
    connect(settings, &QToolButton::clicked, this,
            [this] { detach(ReaderSettingsSheet::show(this), "the reader settings sheet"); });
    // Stopover pages get no read-aloud settings button, though they keep the read-aloud button
    // itself.
    if (!stopover) {
        QToolButton* ttsSettings = m_header->addAction(
            QStringLiteral("tune_rounded"), QStringLiteral("朗读设置"), QStringLiteral("ttsSettingsButton"));
        connect(ttsSettings, &QToolButton::clicked, this,
                [this] { detach(TtsSettingsSheet::show(this), "the read-aloud settings sheet"); });
    }
    m_ttsAction = m_header->addAction(QStringLiteral("volume_up_outlined"), QStringLiteral("朗读这一里"),
                                      QStringLiteral("ttsActionButton"));
    connect(m_ttsAction, &QToolButton::clicked, this, &SectionDetailScreen::_ttsAction);
    // Brings the newly made read-aloud button in line with the current status.
    _onTtsStatus(TtsService::instance().status());
    // Two filters: wheel turns on the header go to the page, and resizes of the viewport re-place
    // the header (see eventFilter()).
    m_header->installEventFilter(this);
    m_scroll->viewport()->installEventFilter(this);

    auto* inner = new QWidget;
    inner->setObjectName(QStringLiteral("readerContent"));
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header->headerRoom());
    m_audioSlot = new QWidget;
    m_audioSlot->setObjectName(QStringLiteral("audioModeBarSlot"));
    auto* audioLayout = new QVBoxLayout(m_audioSlot);
    audioLayout->setContentsMargins(16, 14, 16, 0);
    AudioModeBar::Options audio;
    // The audio bar's automatic mode starts this page's reading the same way the header button
    // does, and receives its error text, if any.
    audio.onAuto = [this] { return _startReading(); };
    audioLayout->addWidget(new AudioModeBar(m_stageId, m_sectionId, QStringLiteral("朗读这一里"), audio));
    column->addWidget(m_audioSlot);
    auto* list = new QVBoxLayout;
    // Gaps are measured between the cards' edges: the spacings give back the room the cards keep for
    // their shadows (see addBlockSlot()), the side margins follow the page's width (placeColumn()).
    list->setSpacing(0);
    m_list = list;
    column->addLayout(list);
    // The stretch keeps the cards at the top when they are shorter than the viewport.
    column->addStretch(1);
    m_scroll->setWidget(inner);
    // Transparent: the page's skin shows through, whatever the content was first polished with.
    inner->setAutoFillBackground(false);

    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(bar, &QScrollBar::valueChanged, this, &SectionDetailScreen::onScrolled);
    // The flag tells onScrolled() that this move came from the user. The queued reset clears it
    // after the current events in case no value change follows.
    connect(bar, &QAbstractSlider::actionTriggered, this, [this](int) {
        // What the user does reaches the bar as an action just before the value moves; the app's own
        // setValue() never does.
        m_userScroll = true;
        QMetaObject::invokeMethod(
            this, [this] { m_userScroll = false; }, Qt::QueuedConnection);
    });
    // Only a section view gets progress, reminders and a read mark; see onScrolled().
    setView(stopover ? View::Stopover : View::Section, page);
    // Raised above the scroll area, which was added to the page after it.
    m_header->raise();
    placeHeader();
    applySkin();
    return list;
}

// The slot's number is its index in m_slots, and it is compared with the status's block number in
// highlightBlock() and _scrollToBlock().
void SectionDetailScreen::addBlockSlot(QVBoxLayout* list, QWidget* card, const QString& speech,
                                       int gapBelow) {
    auto* slot = new BlockSlot(int(m_slots.size()), card);
    // Every card's edges line up, whatever room its own shadow takes.
    const QMargins room = card->contentsMargins();
    // For example, a card keeping 4 px on its left for its shadow gets an 8 px slot margin, so its
    // face starts 12 px in, like the header card's.
    slot->layout()->setContentsMargins(kSideRoom - room.left(), 0, kSideRoom - room.right(), 0);
    // The gap owed by the card above is paid here, less this card's top shadow room.
    addGap(list, room.top());
    m_slots.append(slot);
    // m_blockTexts grows in step with m_slots, so index i of both lists is the same block.
    m_blockTexts.append(speech);
    list->addWidget(slot);
    // The gap below this card is paid by the next addGap(), once the next card's room is known.
    m_gapBelow = gapBelow;
    m_roomBelow = room.bottom();
}

// For example, a previous gap of 12 with 6 px of shadow below it, and a next card with 4 px of
// shadow above, give a spacing of 2: 6 + 2 + 4 = 12 between the faces.
void SectionDetailScreen::addGap(QVBoxLayout* list, int roomAbove) {
    // What the list's padding or the gap after the last card asks for, less the shadows' room on both
    // sides (a negative spacing lets the rooms overlap).
    list->addSpacing(m_gapBelow - m_roomBelow - roomAbove);
    // Cleared so that each gap is paid only once.
    m_gapBelow = 0;
    m_roomBelow = 0;
}

void SectionDetailScreen::placeColumn() {
    if (!m_list || !m_scroll)
        return;
    // The cards' edges 16 px in, or a 760 px column centred on a wide page, as on the home page.
    const int side = std::max(kPadding, (m_scroll->viewport()->width() - StageGridShape::kColumnWidth) / 2);
    const QMargins list = m_list->contentsMargins();
    // Margins are set only when they change; placeHeader() calls this on every scroll.
    if (list.left() != side - kSideRoom)
        m_list->setContentsMargins(side - kSideRoom, 0, side - kSideRoom, kPadding);
    if (m_audioSlot && m_audioSlot->layout())
        m_audioSlot->layout()->setContentsMargins(side, 14, side, 0);
}

void SectionDetailScreen::buildSectionPage(const QString& header, const SectionParseResult& parsed,
                                           const QString& content, const QString& subtitle) {
    QVBoxLayout* list = makeScrollPage(false, subtitle);
    m_blockTexts.clear();
    // The first addGap() pays this, putting kPadding of space above the first card.
    m_gapBelow = kPadding;
    if (!header.isEmpty()) {
        auto* card = new SectionBodyCard(SectionBodyCard::Kind::Header, header, m_skin);
        m_bodyCards.append(card);
        addBlockSlot(list, card, header, 16);
    }
    // With blocks, each gets its card. With none but a non-empty body, the whole content shows in
    // one raw card. With neither, only the read mark follows the header.
    if (!parsed.sections.isEmpty()) {
        _buildAllSectionCards(list, parsed.sections);
        m_gapBelow += 32; // after the last card's own 12
    } else if (!parsed.body.isEmpty()) {
        auto* card = new SectionBodyCard(SectionBodyCard::Kind::Raw, content, m_skin);
        m_bodyCards.append(card);
        addBlockSlot(list, card, content, 0);
    }
    ReadMarkButton* mark = _buildReadMark();
    // 8 above and below the mark, whose face sits inside the room of its shadow.
    m_gapBelow += 8;
    addGap(list, mark->shadowRoom().top());
    list->addWidget(mark, 0, Qt::AlignHCenter);
    // The list's bottom margin of kPadding follows this spacing.
    list->addSpacing(8 - mark->shadowRoom().bottom());
    placeColumn();
}

void SectionDetailScreen::_buildAllSectionCards(QVBoxLayout* list, const QList<BlockRecord>& blocks) {
    // Every block takes a slot, including one whose place holds only the factory's empty box. This
    // keeps the slot numbers and the read-aloud block texts in step.
    const SectionCardFactory factory(m_stageId, m_sectionId);
    for (const BlockRecord& block : blocks) {
        const SectionCardFactory::Made made = factory.make(block, m_skin);
        // While this page reads aloud every card is open, also one made now.
        if (made.card && m_readingAloud)
            made.card->setExpanded(true);
        // Each card has 12 px below it.
        addBlockSlot(list, made.widget, made.speech, 12);
    }
}

ReadMarkButton* SectionDetailScreen::_buildReadMark() {
    // Its face is set from the read state known so far; _loadReadState() refreshes it if the state
    // arrives later.
    m_readMark = new ReadMarkButton;
    m_readMark->setObjectName(QStringLiteral("readMark"));
    m_readMark->setSkin(m_skin);
    connect(m_readMark, &QAbstractButton::clicked, this,
            [this] { detach(_markCurrentRead(), "the read mark"); });
    refreshReadMark();
    return m_readMark;
}

// A single card holds the whole stopover. This view has no read mark and no progress, and its
// speech is the whole content.
void SectionDetailScreen::buildStopoverPage(const QString& content) {
    QVBoxLayout* list = makeScrollPage(true, {});
    m_blockTexts.clear();
    auto* card = new ReaderCard;
    card->setObjectName(QStringLiteral("stopoverCard"));
    card->setRadius(12);
    card->setShadow({color::withAlpha(Qt::black, 0.05), QPointF(0, 2), 8});
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    auto* body = new StopoverBody(content, m_stageId, m_skin);
    layout->addWidget(body);
    m_stopoverCard = card;
    m_stopoverBody = body;
    m_gapBelow = kPadding;
    // 24 px below the card, paid by the addGap() right after it, since no card follows.
    addBlockSlot(list, card, content, 24);
    addGap(list, 0);
    placeColumn();
    applySkin();
}

// Only slots holding a SectionBlockCard are returned. Header cards, raw cards and empty boxes are
// skipped, so an index here is not a slot number.
QList<SectionBlockCard*> SectionDetailScreen::blockCards() const {
    QList<SectionBlockCard*> cards;
    for (BlockSlot* slot : m_slots)
        if (auto* card = qobject_cast<SectionBlockCard*>(slot->card()))
            cards.append(card);
    return cards;
}

// --- Scrolling and progress

void SectionDetailScreen::placeHeader() {
    placeColumn();
    if (!m_header || !m_scroll)
        return;
    // The header spans the viewport's width, which excludes the scroll bar. Its height is read
    // again each time, after setScrollOffset() may have changed it.
    m_header->setGeometry(0, 0, m_scroll->viewport()->width(), m_header->height());
}

void SectionDetailScreen::onScrolled(int value) {
    // A move counts as the user's only if it came through a bar action and no auto-scroll is
    // running. Scrolls that follow read-aloud therefore never count as the user's.
    const bool byUser = m_userScroll && !isAutoScrolling();
    m_userScroll = false;
    if (m_header) {
        m_header->setScrollOffset(value);
        placeHeader();
    }
    // A stopover's page has no progress, no reminders and no read mark.
    if (m_view != View::Section)
        return;
    const double max = m_scroll->verticalScrollBar()->maximum();
    // The update decides whether the progress changed, which repaints the header's progress and
    // the read-mark face, and whether a reminder is due.
    const ReadingProgress::Update u = m_progress.scrolled(value, max, Platform::clock().epochMs(), byUser);
    if (u.changed) {
        m_header->setProgress(m_progress.progress());
        refreshReadMark();
    }
    if (u.reminderLevel > 0)
        _showReadReminder(u.reminderLevel);
}

void SectionDetailScreen::_showReadReminder(int level) {
    SnackBarOptions options;
    options.background = QColor(0xFF8B7355);
    options.radius = 12;
    options.floating = true;
    // The reminder text for a level is picked using nowMicros(), so repeated reminders can differ.
    SnackBar::show(this, ReadingProgress::reminderText(level, nowMicros()), kReminderMs, options);
}

bool SectionDetailScreen::isAutoScrolling() const {
    return m_autoScroll->state() == QAbstractAnimation::Running;
}

// An out-of-range n, or a page without a scroll area, is ignored.
void SectionDetailScreen::_scrollToBlock(int n) {
    if (n < 0 || n >= m_slots.size() || !m_scroll)
        return;
    // A QPointer is used because the slot may be deleted before the queued call runs.
    QPointer<BlockSlot> slot = m_slots[n];
    // After the current frame is drawn, so a card that just opened has its height.
    QMetaObject::invokeMethod(
        this,
        [this, slot] {
            if (!slot || !m_scroll)
                return;
            QScrollBar* bar = m_scroll->verticalScrollBar();
            const int top = slot->mapTo(m_scroll->widget(), QPoint(0, 0)).y();
            const int covered = m_header ? m_header->collapsedHeight() : 0;
            const int visible = m_scroll->viewport()->height() - covered;
            // For example: top 900, header 56, viewport 600, so visible is 544, and slot height
            // 200. The target is 900 - 56 - 0.18 * 344 = 782.08, so 782, which puts the block's
            // top about 62 px below the header's edge.
            const int target = qRound(top - covered - kRevealAlignment * (visible - slot->height()));
            // Stopping first makes a new block's scroll start from wherever the previous animation
            // had reached.
            m_autoScroll->stop();
            m_autoScroll->setStartValue(qreal(bar->value()));
            // The target is clamped to the bar's range; blocks near the end stop at the bottom of
            // the page.
            m_autoScroll->setEndValue(qreal(std::clamp(target, bar->minimum(), bar->maximum())));
            m_autoScroll->start();
        },
        Qt::QueuedConnection);
}

void SectionDetailScreen::setReadingAloud(bool on) {
    if (on && !m_readingAloud) { // each card goes back to how the user left it when the reading ends
        m_expandedBefore.clear();
        for (SectionBlockCard* card : blockCards())
            m_expandedBefore.append(card->isExpanded());
    }
    const bool wasReading = m_readingAloud;
    m_readingAloud = on;
    const QList<SectionBlockCard*> cards = blockCards();
    for (qsizetype i = 0; i < cards.size(); ++i)
        cards[i]->setExpanded(on || (wasReading && i < m_expandedBefore.size() && m_expandedBefore[i]));
    if (!on)
        m_expandedBefore.clear();
    highlightBlock();
}

void SectionDetailScreen::highlightBlock() {
    // Only the slot numbered as the active block is lit, and only while this page is reading.
    for (BlockSlot* slot : std::as_const(m_slots))
        slot->setHighlighted(m_readingAloud && slot->number() == m_activeBlock);
}

void SectionDetailScreen::_onTtsStatus(const TtsStatus& status) {
    const bool active = status.owner == readAloudKey();
    // -1 matches no slot, so nothing is lit when another page, or nobody, owns the reading.
    m_activeBlock = active ? status.block : -1;
    if (active != m_readingAloud)
        setReadingAloud(active);
    else
        highlightBlock();
    if (active)
        _scrollToBlock(status.block);
    // The bar shows any page's reading; the button follows this page's own.
    if (active)
        m_ttsPreparing = false;
    showTtsBar(status);
    if (m_ttsAction) {
        const bool paused = active && status.paused;
        // Three states: another page or nobody reading, this page paused, and this page playing.
        m_ttsAction->setToolTip(!active  ? QStringLiteral("朗读这一里")
                                : paused ? QStringLiteral("继续朗读")
                                         : QStringLiteral("暂停朗读"));
        m_ttsAction->setIcon(Icons::icon(!active  ? u"volume_up_outlined"
                                         : paused ? u"play_circle_outline"
                                                  : u"pause_circle_outline",
                                         Qt::white));
    }
}

void SectionDetailScreen::showTtsBar(const TtsStatus& status) {
    // The preparing look shows only until the service reports this page's key as the owner.
    const bool preparing = m_ttsPreparing && status.owner != readAloudKey();
    m_ttsBar->setStatus(status);
    m_ttsBar->setPreparing(preparing);
    // The bar shows while any page owns a reading, or while this page's start is still preparing.
    m_ttsBarSlot->setVisible(status.owner.has_value() || preparing);
}

void SectionDetailScreen::_ttsAction() {
    TtsService& tts = TtsService::instance();
    // This page not owning the reading starts it, taking it over from any other page; otherwise
    // the tap toggles pause.
    if (tts.status().owner != readAloudKey())
        detach(_startReading(), "starting read-aloud");
    else if (tts.status().paused)
        detach(tts.resume(), "resuming read-aloud");
    else
        detach(tts.pause(), "pausing read-aloud");
}

// Title and content, with blank parts dropped, joined by a newline. For example, title T with
// content "   " gives just T.
QString SectionDetailScreen::_speechScript() const {
    const std::optional<QString> title = m_section ? textOf(*m_section, "title") : std::nullopt;
    const std::optional<QString> content = m_section ? textOf(*m_section, "content") : std::nullopt;
    QStringList parts;
    for (const QString& part : {title.value_or(m_title), content.value_or(QString())})
        if (!text::isBlank(part))
            parts << part;
    return parts.join(u'\n');
}

QCoro::Task<std::optional<QString>> SectionDetailScreen::_startReading() {
    const LifeToken::Watch life = m_life.watch();
    const QString key = readAloudKey();
    const QString script = _speechScript();
    // Copied before the awaits, so a page rebuilt meanwhile does not change what this reading
    // gets.
    const QStringList blocks = m_blockTexts;
    // The tap is answered at once: getting the engine ready can take seconds.
    const int mine = ++m_ttsStarts;
    m_ttsPreparing = true;
    showTtsBar(TtsService::instance().status());
    // Other audio is stopped before the read-aloud engine starts.
    co_await AudioPackService::instance().stopAll();
    const std::optional<QString> error = co_await TtsService::instance().start(key, script, blocks);
    if (!life.alive())
        co_return error;
    if (mine == m_ttsStarts) { // a later tap's preparation is its own
        m_ttsPreparing = false;
        showTtsBar(TtsService::instance().status());
    }
    // The error is both shown here and returned to the caller.
    if (error)
        SnackBar::show(this, *error, kTtsErrorMs);
    co_return error;
}

// --- Read mark

void SectionDetailScreen::refreshReadMark() {
    if (!m_readMark)
        return;
    // The face depends on whether the section was ever read and whether the end has been reached;
    // the button is also told whether this is the stage's last section.
    m_readMark->setFace(ReadMarkRules::face(m_readEver, m_progress.reachedEnd()), m_isLastSection);
}

QCoro::Task<void> SectionDetailScreen::_markCurrentRead() {
    // A section already read, or a mark still being stored, ignores further taps.
    if (m_readEver || m_marking)
        co_return;
    if (!m_progress.reachedEnd()) {
        SnackBar::show(this, ReadMarkRules::notAtEndMessage(), ReadMarkRules::kNotAtEndMessageMs);
        co_return;
    }
    // The mark shows as read at once, before it is stored; a failed store below undoes this.
    m_readEver = true;
    m_marking = true;
    refreshReadMark();

    // Nothing below touches the page unless it is still there: the read is recorded either way.
    const LifeToken::Watch life = m_life.watch();
    const QString stageId = m_stageId, sectionId = m_sectionId;
    QString body = ReadMarkRules::journeyDoneBody();
    try {
        const ReadSnapshot snapshot = co_await AccessService::localSnapshot();
        // The dialog's body is cleared when, with this section counted as read, a next readable
        // section is found. It keeps the journey-done text only when none is found.
        if (AccessService::nextReadableLiSync(snapshot.readMap, ReadMarkRules::justRead(sectionId)))
            body.clear();
    } catch (const std::exception& e) {
        qDebug().noquote() << "next section could not be looked up:" << e.what();
    }

    // The dialog opens only if the page is still alive; the QPointer empties if the dialog closes
    // first.
    QPointer<AlertDialog> dialog;
    if (life.alive())
        dialog = AlertDialog::open(this, ReadMarkRules::dialogTitle(),
                                   body.isEmpty() ? nullptr : AlertDialog::textLabel(body),
                                   {{ReadMarkRules::dialogAction(), ButtonRole::Text}});
    bool stored = true;
    try {
        // The read is stored even when the page is already gone.
        co_await AccessService::markRead(stageId, sectionId);
    } catch (const std::exception& e) {
        stored = false;
        qDebug().noquote() << "read mark of" << stageId << sectionId << "not stored:" << e.what();
    }
    if (!life.alive())
        co_return;
    m_marking = false;
    // On failure the mark goes back to unread, the open dialog is closed, and a retry message is
    // shown.
    if (!stored) {
        if (dialog)
            dialog->close(-1);
        m_readEver = false;
        refreshReadMark();
        SnackBar::show(this, QStringLiteral("没能记下这一里，请稍后再试"), 3000);
    }
    // Emitted only while the page still exists, with whether the store succeeded.
    emit markFinished(stored);
}

// --- Skin, buttons, events

void SectionDetailScreen::applySkin() {
    // The background, the labels, the stopover card and the scroll bar are repainted on every
    // call, since a style polish can reset palettes. The cards are re-skinned only when the skin
    // has actually changed.
    const ReaderSkin skin = ReaderLook::effectiveSkin();
    const bool changed = !(skin == m_skin);
    m_skin = skin;
    QPalette p = m_page->palette();
    p.setColor(QPalette::Window, skin.background);
    m_page->setPalette(p);
    for (const QPointer<QLabel>& label : std::as_const(m_skinnedTexts))
        if (label)
            setInk(label, skin.text);
    if (m_stopoverCard)
        static_cast<Card*>(m_stopoverCard.data())->setColor(skin.card);
    if (m_scroll) {
        // A slim bar in the skin's muted colour: the page's own, and cheap to repaint on every scroll.
        m_scroll->verticalScrollBar()->setStyleSheet(
            QStringLiteral(
                "QScrollBar:vertical{background:transparent;width:8px;margin:0;}"
                "QScrollBar::handle:vertical{background:%1;border-radius:4px;min-height:32px;}"
                "QScrollBar::add-line:vertical,QScrollBar::sub-line:vertical{height:0;}"
                "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:transparent;}")
                .arg(color::withAlpha(skin.muted, 0.45).name(QColor::HexArgb)));
    }
    if (!changed)
        return;
    for (const QPointer<SectionBodyCard>& card : std::as_const(m_bodyCards))
        if (card)
            card->setSkin(skin);
    for (SectionBlockCard* card : blockCards())
        card->setSkin(skin);
    if (m_stopoverBody)
        m_stopoverBody->setSkin(skin);
    if (m_readMark)
        m_readMark->setSkin(skin);
}

void SectionDetailScreen::openFeedback() {
    // The section id comes first; no kind is named, so the sheet starts on typo.
    detach(FeedbackSheet::show(this, m_sectionId, m_stageId), "the feedback sheet");
}

void SectionDetailScreen::back() {
    // Only the top screen of its stack pops, so a back key reaching a screen underneath does
    // nothing.
    if (NavigationStack* stack = NavigationStack::of(this); stack && stack->top() == this)
        detach(stack->pop(), "leaving a section");
}

QList<QWidget*> SectionDetailScreen::tilesWithUnsavedText() const {
    QList<QWidget*> tiles;
    // Both kinds in one walk, so the list keeps the page's order.
    for (QWidget* w : findChildren<QWidget*>()) {
        if (auto* answer = qobject_cast<AnswerTile*>(w); answer && answer->hasUnsavedText())
            tiles.append(answer);
        else if (auto* note = qobject_cast<InsightNoteTile*>(w); note && note->hasUnsavedText())
            tiles.append(note);
    }
    return tiles;
}

QCoro::Task<bool> SectionDetailScreen::confirmLeave() {
    const QList<QWidget*> unsaved = tilesWithUnsavedText();
    // With nothing unsaved, leaving is allowed at once, with no dialog.
    if (unsaved.isEmpty())
        co_return true;
    const LifeToken::Watch life = m_life.watch();
    // Held as QPointers because tiles may be deleted while the dialog is open.
    QList<QPointer<QWidget>> tiles(unsaved.cbegin(), unsaved.cend());
    const QString text =
        unsaved.size() == 1
            ? QStringLiteral("有一处写下的文字还没有保存，离开后就没有了。")
            : QStringLiteral("有 %1 处写下的文字还没有保存，离开后就没有了。").arg(unsaved.size());
    QList<AlertAction> actions;
    actions.append(AlertAction{QStringLiteral("继续编辑")});
    actions.append(AlertAction{QStringLiteral("放弃"), ButtonRole::Destructive});
    actions.append(AlertAction{QStringLiteral("保存并离开"), ButtonRole::Raised});
    const int answer = co_await AlertDialog::show(this, QStringLiteral("还有未保存的文字"), text, actions);
    if (!life.alive())
        co_return false;
    // Answer 1 is the destructive "放弃": leave without saving.
    if (answer == 1)
        co_return true;
    if (answer != 2)
        co_return false; // "继续编辑", or the dialog dismissed
    bool allSaved = true;
    for (const QPointer<QWidget>& tile : std::as_const(tiles)) {
        bool saved = true;
        // Each tile's own save: its messages, its guard against a second save, its failure text.
        if (auto* answerTile = qobject_cast<AnswerTile*>(tile.data());
            answerTile && answerTile->hasUnsavedText())
            saved = co_await answerTile->saveUnsavedText();
        else if (auto* note = qobject_cast<InsightNoteTile*>(tile.data()); note && note->hasUnsavedText())
            saved = co_await note->saveUnsavedText();
        // The saves run one after another, each after the previous one's await; a failed save does
        // not stop the rest.
        if (!life.alive())
            co_return false;
        allSaved = allSaved && saved;
    }
    // A failed save keeps its text in its field and says so; the page stays for it.
    co_return allSaved;
}

void SectionDetailScreen::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Moved into the window, the style may have put back the palettes of an earlier polish.
    applySkin();
}

void SectionDetailScreen::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A resize re-places both the header and the column.
    placeHeader();
}

bool SectionDetailScreen::eventFilter(QObject* watched, QEvent* event) {
    if (m_header && watched == m_header && event->type() == QEvent::Wheel && m_scroll) {
        // The header lies over the page: turning the wheel on it scrolls the page.
        QCoreApplication::sendEvent(m_scroll->viewport(), event);
        return true;
    }
    // The viewport's width can change without the screen resizing, for example when the scroll bar
    // appears, so its own resizes re-place the header too.
    if (m_scroll && watched == m_scroll->viewport() && event->type() == QEvent::Resize)
        placeHeader();
    return QWidget::eventFilter(watched, event);
}

} // namespace lumavo
