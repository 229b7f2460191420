/*
 * A tile where the reader saves versions of an answer for one item, identified by stage id,
 * section id and index. m_parts builds and styles the badge, tag, text field, buttons and version
 * cards. m_flow runs the asynchronous load, save, delete and clear through the Calls that
 * itemCalls() binds to the current item, and hands loaded versions to showVersions(), which
 * rebuilds the card list while keeping unchanged cards. restyle() derives every colour and font
 * again from the skin, the accent and the reader settings whenever any of them changes.
 */
#include "widgets/answer_tile.h"

#include "core/async.h"
#include "core/version_time.h"
#include "services/reader_settings.h"
#include "ui/card.h"
#include "ui/color_math.h"
#include "ui/elided_label.h"
#include "ui/font_sizing.h"
#include "ui/growing_text_field.h"
#include "ui/line_height_label.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace lumavo {

namespace {

// Room below the box: the same value is the layout's bottom margin and the bottom gap passed to
// paintBox, so the content and the painted box agree.
constexpr int kSpaceBelow = 6;

} // namespace

AnswerTile::AnswerTile(Kind kind, QString stageId, QString sectionId, int index, QColor accent,
                       ReaderSkin skin, QWidget* parent)
    : QWidget(parent), m_kind(std::move(kind)), m_stageId(std::move(stageId)),
      m_sectionId(std::move(sectionId)), m_index(index), m_accent(accent), m_skin(std::move(skin)),
      m_parts(this, QStringLiteral("answer")),
      m_flow(
          this,
          {QStringLiteral("已保存这一版（仅存本机）"), QStringLiteral("answer"), QStringLiteral("answers")},
          [this] { return itemCalls(); }, [this](QList<RecordVersion> v) { showVersions(std::move(v)); }) {
    auto* column = new QVBoxLayout(this);
    // The top margin includes kind.spaceAbove, which paintEvent also passes to paintBox.
    column->setContentsMargins(12, m_kind.spaceAbove + 10, 12, kSpaceBelow + 12);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    header->addWidget(m_parts.makeBadge(), 0);
    m_tag = new QWidget(this);
    m_tag->setObjectName(QStringLiteral("answerTag"));
    m_tag->setAttribute(Qt::WA_StyledBackground, true);
    m_tag->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* tagLayout = new QHBoxLayout(m_tag);
    tagLayout->setContentsMargins(8, 2, 8, 2);
    m_tagText = new ElidedLabel(QString(), 1, m_tag);
    m_tagText->setObjectName(QStringLiteral("answerTagText"));
    tagLayout->addWidget(m_tagText);
    // The tag stays hidden until setTagText gives it a non-empty text.
    m_tag->hide();
    header->addWidget(m_tag, 1);
    header->addStretch(0);
    column->addLayout(header);

    column->addSpacing(6);
    m_prompt = new LineHeightLabel(QString(), this);
    m_prompt->setObjectName(QStringLiteral("answerPrompt"));
    m_prompt->setLineHeight(1.7);
    column->addWidget(m_prompt);

    column->addSpacing(8);
    GrowingTextField* field = m_parts.makeField();
    field->setHint(m_kind.hint);
    column->addWidget(field);

    column->addSpacing(8);
    m_parts.addControls(column);

    // The flow's tasks are detached, so the click handler returns at once; the string names the
    // operation to detach.
    connect(m_parts.saveButton(), &QPushButton::clicked, this,
            [this] { detach(m_flow.save(m_parts.field()), "saving an answer"); });
    connect(m_parts.eraseButton(), &QPushButton::clicked, this,
            [this] { detach(m_flow.clearAll(m_kind.eraseTitle, m_kind.eraseText), "erasing answers"); });
    // Any change of reader settings restyles, because partFont reads both the font family and the
    // scale from them.
    connect(&ReaderSettings::instance(), &ReaderSettings::changed, this, &AnswerTile::restyle);

    restyle();
    // Visibility is set from the flow's state before the first load is started.
    refreshVisibility();
    detach(m_flow.load(), "loading answers");
}

AnswerTile::~AnswerTile() = default;

bool AnswerTile::hasUnsavedText() const {
    return VersionTileFlow::holdsUnsavedText(m_parts.field());
}

// Returns the flow's save task so a caller can await whether saving succeeded.
QCoro::Task<bool> AnswerTile::saveUnsavedText() {
    return m_flow.save(m_parts.field());
}

void AnswerTile::setSkin(const ReaderSkin& skin) {
    // An unchanged skin skips the full restyle of the tile and every card.
    if (skin == m_skin)
        return;
    m_skin = skin;
    restyle();
}

void AnswerTile::setAccent(const QColor& accent) {
    if (accent == m_accent)
        return;
    m_accent = accent;
    restyle();
}

QColor AnswerTile::badgeColor() const {
    // On the dark skin the badge uses the skin's onCard form of the accent; on the light skin it
    // uses the accent itself.
    return m_skin.dark ? m_skin.onCard(m_accent) : m_accent;
}

QString AnswerTile::_fmt(const QString& createdAt) {
    return VersionTime::shown(createdAt);
}

void AnswerTile::setItem(const QString& stageId, const QString& sectionId, int index) {
    // Only a different item reloads; the cards already shown stay until showVersions replaces
    // them.
    if (stageId == m_stageId && sectionId == m_sectionId && index == m_index)
        return;
    m_stageId = stageId;
    m_sectionId = sectionId;
    m_index = index;
    detach(m_flow.load(), "loading answers");
}

void AnswerTile::setBadgeText(const QString& text) {
    m_parts.badge()->setText(text);
}

void AnswerTile::setTagText(const QString& tag) {
    m_tagText->setText(tag);
    m_tagText->setToolTip(tag);
    m_tag->setVisible(!tag.isEmpty());
}

void AnswerTile::setPromptText(const QString& text) {
    m_prompt->setText(text);
}

VersionTileFlow::Calls AnswerTile::itemCalls() const {
    // The ids are copied into each lambda, so a call made later still targets the item it was
    // built for, even after setItem moves the tile to another.
    const QString stage = m_stageId, section = m_sectionId;
    const int n = m_index;
    return {[=, read = m_kind.getRecords] { return read(stage, section, n); },
            [=, add = m_kind.addRecord](QString text) { return add(stage, section, n, text); },
            [=, remove = m_kind.deleteRecord](QString id) { return remove(stage, section, n, id); },
            [=, clear = m_kind.clearQuestion] { return clear(stage, section, n); }};
}

void AnswerTile::showVersions(QList<RecordVersion> versions) {
    m_versions = std::move(versions);
    buildVersionCards();
    refreshVisibility();
    emit loaded();
}

void AnswerTile::buildVersionCards() {
    // Versions never change, so a card already shown for one is kept; only new versions get a card.
    QMultiHash<QString, Card*> shown;
    // A multi-hash, so versions sharing a key each keep one card of their own.
    for (Card* card : std::as_const(m_cards))
        shown.insert(card->property("versionKey").toString(), card);
    QList<Card*> cards;
    // The new card order runs from the last version in the list to the first.
    for (qsizetype i = m_versions.size() - 1; i >= 0; --i) {
        const RecordVersion& v = m_versions[i];
        // The key joins id, creation time and text, so a version whose text differs under the same
        // id gets a new card.
        const QString key = v.id + QChar(0x1F) + v.createdAt + QChar(0x1F) + v.text;
        const auto it = shown.find(key);
        if (it != shown.end()) {
            cards.append(it.value());
            // Erasing the match keeps one card from being reused twice.
            shown.erase(it);
        } else {
            cards.append(makeCard(v, key));
        }
    }
    // Cards still left here belong to versions that are gone.
    for (Card* gone : std::as_const(shown))
        m_parts.dropCard(gone);
    QVBoxLayout* layout = m_parts.cardsLayout();
    // Removed and added again in the new order; the renumbered object names follow their
    // positions.
    for (Card* card : std::as_const(cards))
        layout->removeWidget(card);
    for (int i = 0; i < cards.size(); ++i) {
        cards[i]->setObjectName(QStringLiteral("answerVersion_%1").arg(i));
        layout->addWidget(cards[i]);
        cards[i]->show();
    }
    m_cards = cards;
    m_parts.setCount(m_versions.size());
}

Card* AnswerTile::makeCard(const RecordVersion& v, const QString& key) {
    const QString id = v.id;
    // The delete action captures only the id, since v lives in m_versions, which the next load
    // replaces.
    Card* card = m_parts.makeCard(v, [this, id] { detach(m_flow.deleteOne(id), "deleting an answer"); });
    card->setProperty("versionKey", key);
    auto* body = new LineHeightLabel(v.text, card);
    body->setObjectName(QStringLiteral("answerVersionText"));
    body->setLineHeight(1.6);
    card->layout()->addWidget(body);
    styleCard(card);
    return card;
}

void AnswerTile::styleCard(Card* card) const {
    m_parts.styleCard(card, look());
    // Found by the object name that makeCard gave the body.
    if (auto* body = card->findChild<LineHeightLabel*>(QStringLiteral("answerVersionText"))) {
        body->setFont(partFont(13));
        body->setTextColor(m_skin.text);
    }
}

VersionTileParts::Look AnswerTile::look() const {
    return {.dark = m_skin.dark,
            .accent = m_accent,
            .ink = badgeColor(),
            .muted = m_skin.muted,
            .cardBorder = m_skin.border,
            .secondary = m_skin.textSecondary,
            .font = [this](qreal px, std::optional<QFont::Weight> weight) { return partFont(px, weight); }};
}

QFont AnswerTile::partFont(qreal px, std::optional<QFont::Weight> weight) const {
    QFont f = font();
    // The family is replaced only when the reader settings give one; otherwise the tile's own
    // family stays.
    if (const std::optional<QString> family = ReaderSettings::effectiveFontFamily())
        f.setFamilies({*family});
    // Example: 13 px at a reader scale of 1.2 becomes 15.6 px.
    f = withPixelSize(f, px * ReaderSettings::instance().scale());
    if (weight)
        f.setWeight(*weight);
    return f;
}

void AnswerTile::refreshVisibility() {
    m_parts.showState(m_flow.isLoading(), !m_versions.isEmpty());
}

void AnswerTile::restyle() {
    const bool dark = m_skin.dark;
    m_parts.style(look());

    // On the dark skin the tag's ink comes from onCard and its fill is the light fill blended with
    // the card colour at 0.14.
    const QColor tagInk = dark ? m_skin.onCard(QColor(0xFF6B4FA0)) : QColor(0xFF6B4FA0);
    const QColor tagFill = dark ? color::blend(QColor(0xFFF3EEFA), 0.14, m_skin.card) : QColor(0xFFF3EEFA);
    // The border is the accent at 0.35 alpha.
    m_tag->setStyleSheet(QStringLiteral("#answerTag{background:%1;border:1px solid %2;border-radius:6px;}")
                             .arg(color::css(tagFill), color::css(color::withByteAlpha(m_accent, 0.35))));
    m_tagText->setFont(partFont(12.5, QFont::Bold));
    VersionTileParts::setInk(m_tagText, tagInk);

    m_prompt->setFont(partFont(13.5, QFont::Medium));
    m_prompt->setTextColor(m_skin.text);

    // Cards already built are restyled too, since their look and fonts come from the same skin and
    // settings.
    for (Card* card : std::as_const(m_cards))
        styleCard(card);
    update();
}

void AnswerTile::paintEvent(QPaintEvent*) {
    // Given the same gaps as the layout margins, so the box encloses the content.
    VersionTileParts::paintBox(this, m_accent, m_skin.dark, m_kind.spaceAbove, kSpaceBelow);
}

void AnswerTile::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // The fonts set on the parts are made from the tile's own; a new one from above is passed on.
    if (e->type() == QEvent::FontChange)
        restyle();
}

} // namespace lumavo
