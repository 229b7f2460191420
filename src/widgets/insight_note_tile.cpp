/*
 * Builds the per-passage note editor from shared VersionTileParts pieces and drives it with a
 * VersionTileFlow. The parts supply the badge, the growing text field, the save and erase
 * controls, and the version cards. The flow runs load, save, delete and erase through the store
 * calls that itemCalls builds. Each finished load comes back through showVersions, which rebuilds
 * the cards newest first, updates what is shown and emits loaded. restyle reruns on skin or field
 * changes, on the reader's settings event, on polish and on reparenting. fitHint keeps the empty
 * field tall enough for its hint.
 */
#include "widgets/insight_note_tile.h"

#include "core/async.h"
#include "services/insight_service.h"
#include "ui/card.h"
#include "ui/color_math.h"
#include "ui/growing_text_field.h"
#include "ui/icons.h"
#include "ui/wrapping_label.h"
#include "widgets/reader_surface.h"
#include "widgets/styled_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace lumavo {

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"我的心得"_s;
const QString kPrivacy = u"只写在这台设备上 · 不会上传 · 可随时擦除"_s;
const QString kEraseText = u"将删除此处保存过的所有版本，且不可恢复。"_s;

// Added to the layout's top and bottom margins and also passed twice to paintBox.
constexpr int kSpaceAround = 4;

// Only the size and the optional weight are set; every other style field keeps its default, and
// callers set the colour themselves.
TextStyle sized(qreal px, std::optional<QFont::Weight> weight = std::nullopt) {
    TextStyle s;
    s.fontSize = px;
    s.weight = weight;
    return s;
}

// The maker's texts for a kind.
struct KindWords {
    QString hint;
    QString clearPrompt;
};

// A kind outside the three cases gets an empty hint and prompt.
KindWords wordsFor(InsightKind kind) {
    switch (kind.value()) {
    case InsightKind::lamp:
        return {u"这处经文今天对你说了什么？…（可不填，随写随存）"_s, u"擦除这处经文的全部心得？"_s};
    case InsightKind::ambrel:
        return {u"这个故事让你想到什么？…（可不填，随写随存）"_s, u"擦除这一则同是路人下的全部批注？"_s};
    case InsightKind::footprint:
        return {u"这位过来人哪句话触到了你？…（可不填，随写随存）"_s, u"擦除这一则脚印下的全部心得？"_s};
    }
    return {};
}

} // namespace

// The flow gets the saved message and the note's names. It also gets a callback that builds the
// store calls from the current fields, so a later setFields retargets it, and showVersions as the
// receiver of each load.
InsightNoteTile::InsightNoteTile(Fields fields, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)), m_parts(this, u"insight"_s),
      m_flow(
          this, {u"已保存这一版（只存在这台设备上）"_s, u"insight note"_s, u"insight notes"_s},
          [this] { return itemCalls(); }, [this](QList<RecordVersion> v) { showVersions(std::move(v)); }) {
    setObjectName(u"insightNoteTile"_s);
    auto* column = new QVBoxLayout(this);
    // Example: top 4 + 10 = 14 px, bottom 4 + 12 = 16 px.
    column->setContentsMargins(12, kSpaceAround + 10, 12, kSpaceAround + 12);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_parts.makeBadge(), 0);
    m_title = new QLabel(kTitle, this);
    m_title->setObjectName(u"insightTitle"_s);
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title, 1);
    column->addLayout(header);

    column->addSpacing(8);
    GrowingTextField* field = m_parts.makeField();
    column->addWidget(field);

    column->addSpacing(6);
    auto* privacy = new QHBoxLayout;
    privacy->setSpacing(4);
    m_lock = new QLabel(this);
    m_lock->setObjectName(u"insightLock"_s);
    m_lock->setTextFormat(Qt::PlainText);
    m_lock->setText(Icons::glyph(u"lock_outline"));
    privacy->addWidget(m_lock, 0, Qt::AlignVCenter);
    m_privacy = new WrappingLabel(kPrivacy, this);
    m_privacy->setObjectName(u"insightPrivacy"_s);
    m_privacy->setTextFormat(Qt::PlainText);
    m_privacy->setWordWrap(true);
    privacy->addWidget(m_privacy, 1);
    column->addLayout(privacy);

    column->addSpacing(6);
    m_parts.addControls(column);

    // Resizes of the field reach fitHint through eventFilter. Edits call it too, because an empty
    // field and a typed one are sized differently.
    field->installEventFilter(this);
    connect(field, &GrowingTextField::textEdited, this, &InsightNoteTile::fitHint);
    connect(m_parts.saveButton(), &QPushButton::clicked, this,
            [this] { detach(m_flow.save(m_parts.field()), "saving an insight note"); });
    connect(m_parts.eraseButton(), &QPushButton::clicked, this,
            [this] { detach(m_flow.clearAll(m_fields.clearPrompt, kEraseText), "erasing insight notes"); });

    // restyle and refreshVisibility run before the first load starts; its versions arrive later
    // through showVersions.
    restyle();
    refreshVisibility();
    detach(m_flow.load(), "loading insight notes");
}

InsightNoteTile::~InsightNoteTile() = default;

bool InsightNoteTile::hasUnsavedText() const {
    return VersionTileFlow::holdsUnsavedText(m_parts.field());
}

QCoro::Task<bool> InsightNoteTile::saveUnsavedText() {
    return m_flow.save(m_parts.field());
}

QString InsightNoteTile::defaultHint(InsightKind kind) {
    return wordsFor(kind).hint;
}

QString InsightNoteTile::defaultClearPrompt(InsightKind kind) {
    return wordsFor(kind).clearPrompt;
}

void InsightNoteTile::setFields(Fields fields) {
    // Only stage, section, index or kind trigger a reload. A new hint, prompt, accent or skin only
    // restyles.
    const bool otherKey = fields.stageId != m_fields.stageId || fields.sectionId != m_fields.sectionId ||
                          fields.index != m_fields.index || fields.kind != m_fields.kind;
    m_fields = std::move(fields);
    restyle();
    if (otherKey)
        detach(m_flow.load(), "loading insight notes");
}

void InsightNoteTile::setSkin(std::optional<ReaderSkin> skin) {
    // An equal skin returns early, with no restyle.
    if (skin == m_fields.skin)
        return;
    m_fields.skin = std::move(skin);
    restyle();
}

QString InsightNoteTile::key() const {
    return InsightService::key(m_fields.stageId, m_fields.sectionId, m_fields.index, m_fields.kind);
}

QString InsightNoteTile::badge() const {
    return m_fields.kind.label() + u' ' + QString::number(m_fields.index);
}

bool InsightNoteTile::dark() const {
    return m_fields.skin && m_fields.skin->dark;
}

QColor InsightNoteTile::badgeColor() const {
    // On a dark skin the accent goes through onCard before use.
    return dark() ? m_fields.skin->onCard(m_fields.accent) : m_fields.accent;
}

VersionTileFlow::Calls InsightNoteTile::itemCalls() const {
    // The key parts are copied into each lambda. A call started for one note keeps addressing that
    // note even if setFields switches the tile to another key before it runs.
    const QString stage = m_fields.stageId, section = m_fields.sectionId;
    const int n = m_fields.index;
    const InsightKind kind = m_fields.kind;
    return {[=] { return asVersions(InsightService::getRecords(stage, section, n, kind)); },
            [=](QString text) { return InsightService::addRecord(stage, section, n, text, kind); },
            [=](QString id) { return InsightService::deleteRecord(stage, section, n, id, kind); },
            [=] { return InsightService::clearOne(stage, section, n, kind); }};
}

void InsightNoteTile::showVersions(QList<RecordVersion> versions) {
    m_versions = InsightRecord::listOf(versions);
    buildVersionCards();
    refreshVisibility();
    emit loaded();
}

// Rebuilds from scratch. The old cards are dropped, then m_versions is walked from last to first
// so the newest card is on top; insightVersion_0 names the newest. Each delete action captures the
// version's id, not its position.
void InsightNoteTile::buildVersionCards() {
    for (Card* card : std::as_const(m_cards))
        m_parts.dropCard(card);
    m_cards.clear();
    m_parts.setCount(m_versions.size());
    for (qsizetype i = m_versions.size() - 1; i >= 0; --i) {
        const InsightRecord& v = m_versions[i];
        const QString id = v.id;
        Card* card = m_parts.makeCard(
            v, [this, id] { detach(m_flow.deleteOne(id), "deleting an insight note version"); });
        card->setObjectName(u"insightVersion_%1"_s.arg(m_cards.size()));
        // The delete button is found by the name makeCard gives it; this style sheet removes its
        // frame and background.
        card->findChild<QToolButton*>(u"insightVersionDelete"_s)
            ->setStyleSheet(u"QToolButton{border:none;background:transparent;padding:0;}"_s);
        auto* body = new StyledText(v.text, {}, card);
        body->setObjectName(u"insightVersionText"_s);
        card->layout()->addWidget(body);
        m_parts.cardsLayout()->addWidget(card);
        m_cards.append(card);
    }
    // Gives the new cards and their texts the current look.
    restyle();
}

void InsightNoteTile::refreshVisibility() {
    m_parts.showState(m_flow.isLoading(), !m_versions.isEmpty());
}

void InsightNoteTile::restyle() {
    const std::optional<ReaderSkin>& skin = m_fields.skin;
    // Without a skin, fixed light colours are used.
    const QColor text = skin ? skin->text : QColor(0xFF333333);
    const QColor muted = skin ? skin->muted : QColor(0xFF9E9E9E);
    auto fontOf = [this](qreal px, std::optional<QFont::Weight> weight = std::nullopt) {
        return ReaderSurface::fontFor(this, sized(px, weight));
    };
    const VersionTileParts::Look look{
        .dark = dark(),
        .accent = m_fields.accent,
        .ink = badgeColor(),
        .muted = muted,
        .cardBorder = skin ? skin->border : color::withByteAlpha(QColor(0xFF9E9E9E), 0.15),
        .secondary = skin ? skin->textSecondary : QColor(0xFF9E9E9E),
        .font = fontOf,
    };

    m_parts.badge()->setText(badge());
    m_title->setFont(fontOf(13, QFont::Bold));
    VersionTileParts::setInk(m_title, text);

    m_parts.field()->setHint(m_fields.hint);
    m_parts.style(look);
    fitHint();

    QFont lock = Icons::font(12 * ReaderSurface::scaleFor(this));
    m_lock->setFont(lock);
    VersionTileParts::setInk(m_lock, muted);
    m_privacy->setFont(fontOf(11));
    VersionTileParts::setInk(m_privacy, muted);

    for (Card* card : std::as_const(m_cards)) {
        m_parts.styleCard(card, look);
        if (auto* body = card->findChild<StyledText*>(u"insightVersionText"_s)) {
            TextStyle style = sized(13);
            style.color = text;
            style.height = 1.6;
            body->setTextStyle(style);
        }
    }
    update();
}

void InsightNoteTile::paintEvent(QPaintEvent*) {
    VersionTileParts::paintBox(this, m_fields.accent, dark(), kSpaceAround, kSpaceAround);
}

void InsightNoteTile::fitHint() {
    // The empty field is as tall as its hint needs (up to its three lines), so a long hint at a large
    // text size is not cut; typed text sizes it as usual.
    int lines = 1;
    if (m_parts.field()->text().isEmpty() && !m_fields.hint.isEmpty()) {
        // The field's width less its padding: its viewport may not have followed a resize yet.
        const qreal width = std::max(1, m_parts.field()->width() - 20);
        const QFont hint = ReaderSurface::fontFor(this, sized(12));
        // Every lamp verse has a tile with the same hint at the same width: measure it once for all.
        static QHash<QString, qreal> measured;
        const QString key = hint.key() + u'|' + QString::number(width) + u'|' + m_fields.hint;
        auto it = measured.constFind(key);
        if (it == measured.constEnd()) {
            if (measured.size() > 512)
                measured.clear();
            it = measured.insert(key,
                                 QFontMetricsF(hint)
                                     .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, m_fields.hint)
                                     .height());
        }
        const qreal needed = *it;
        // The line is 14 px × reader scale × 1.6, rounded, so 22 px at scale 1. A 50 px hint needs
        // ceil(49.5 / 22) = 3 lines, while one exactly 44 px tall gets ceil(43.5 / 22) = 2 thanks
        // to the 0.5 tolerance.
        const qreal line = std::round(14 * ReaderSurface::scaleFor(this) * 1.6);
        lines = std::clamp(int(std::ceil((needed - 0.5) / line)), 1, 3);
    }
    m_parts.field()->setLines(lines, 3);
}

bool InsightNoteTile::eventFilter(QObject* watched, QEvent* e) {
    // Only observes: the event is always passed on and never consumed here.
    if (watched == m_parts.field() && e->type() == QEvent::Resize)
        fitHint();
    return QWidget::eventFilter(watched, e);
}

bool InsightNoteTile::event(QEvent* e) {
    // Base handling runs first; restyle then refreshes fonts for a reader scale change, a new
    // parent surface or polish.
    const bool handled = QWidget::event(e);
    // Sizes follow the reader's text scale; the family comes down from the reading surface by itself.
    if (e->type() == ReaderSurface::settingsChangedEvent() || e->type() == QEvent::ParentChange ||
        e->type() == QEvent::Polish)
        restyle();
    return handled;
}

} // namespace lumavo
