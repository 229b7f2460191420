#include "widgets/answer_tile.h"

#include "core/async.h"
#include "core/text_util.h"
#include "core/version_time.h"
#include "services/reader_settings.h"
#include "ui/alert_dialog.h"
#include "ui/card.h"
#include "ui/elided_label.h"
#include "ui/font_sizing.h"
#include "ui/growing_text_field.h"
#include "ui/icons.h"
#include "ui/line_height_label.h"
#include "ui/progress_ring.h"
#include "ui/snack_bar.h"
#include "ui/theme_controller.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumavo {

namespace {

const QString kBlankSave = QStringLiteral("先写点什么，再保存这一版");
const QString kSaved = QStringLiteral("已保存这一版（仅存本机）");
const QString kSaveFailed = QStringLiteral("保存失败，文字仍留在输入框里");
const QString kDeleteFailed = QStringLiteral("删除失败，请再试一次");
const QString kEraseFailed = QStringLiteral("擦除失败，请再试一次");

constexpr int kSpaceBelow = 6;

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlpha(qRound(255 * alpha));
    return c;
}

// `top` at `alpha` laid over the opaque `bottom`.
QColor blend(const QColor& top, qreal alpha, const QColor& bottom) {
    auto mix = [alpha](int a, int b) { return qRound(a * alpha + b * (1 - alpha)); };
    return QColor(mix(top.red(), bottom.red()), mix(top.green(), bottom.green()),
                  mix(top.blue(), bottom.blue()));
}

QString css(const QColor& c) {
    return QStringLiteral("rgba(%1,%2,%3,%4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

void setTextColor(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

} // namespace

AnswerTile::AnswerTile(Kind kind, QString stageId, QString sectionId, int index, QColor accent,
                       ReaderSkin skin, QWidget* parent)
    : QWidget(parent), m_kind(std::move(kind)), m_stageId(std::move(stageId)),
      m_sectionId(std::move(sectionId)), m_index(index), m_accent(accent), m_skin(std::move(skin)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, m_kind.spaceAbove + 10, 12, kSpaceBelow + 12);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_badge = new QLabel(this);
    m_badge->setObjectName(QStringLiteral("answerBadge"));
    m_badge->setTextFormat(Qt::PlainText);
    header->addWidget(m_badge, 0);
    m_tag = new QWidget(this);
    m_tag->setObjectName(QStringLiteral("answerTag"));
    m_tag->setAttribute(Qt::WA_StyledBackground, true);
    m_tag->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    auto* tagLayout = new QHBoxLayout(m_tag);
    tagLayout->setContentsMargins(8, 2, 8, 2);
    m_tagText = new ElidedLabel(QString(), 1, m_tag);
    m_tagText->setObjectName(QStringLiteral("answerTagText"));
    tagLayout->addWidget(m_tagText);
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
    m_field = new GrowingTextField(this);
    m_field->setObjectName(QStringLiteral("answerField"));
    m_field->setHint(m_kind.hint);
    m_field->setLines(1, 3);
    m_field->setLineHeight(1.6);
    m_field->setPadding(QMargins(10, 8, 10, 8));
    m_field->setCursorColor(QColor(0xFFD4A574));
    m_field->setHintColor(QColor(0xFF9E9E9E));
    column->addWidget(m_field);

    column->addSpacing(8);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_saveButton = new QPushButton(QStringLiteral("保存这一版"), this);
    m_saveButton->setObjectName(QStringLiteral("answerSave"));
    m_saveButton->setCursor(Qt::PointingHandCursor);
    m_saveButton->setIconSize(QSize(16, 16));
    buttons->addWidget(m_saveButton);
    m_eraseButton = new QPushButton(QStringLiteral("擦除全部"), this);
    m_eraseButton->setObjectName(QStringLiteral("answerEraseAll"));
    m_eraseButton->setCursor(Qt::PointingHandCursor);
    m_eraseButton->hide();
    buttons->addWidget(m_eraseButton);
    buttons->addStretch(1);
    column->addLayout(buttons);

    m_ring = new ProgressRing(14, 2, this);
    m_ring->setObjectName(QStringLiteral("answerLoading"));
    column->addSpacing(8);
    column->addWidget(m_ring, 0, Qt::AlignLeft);

    m_list = new QWidget(this);
    m_list->setObjectName(QStringLiteral("answerVersions"));
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 10, 0, 0);
    list->setSpacing(6);
    m_count = new QLabel(m_list);
    m_count->setObjectName(QStringLiteral("answerSavedCount"));
    m_count->setTextFormat(Qt::PlainText);
    list->addWidget(m_count);
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(8);
    m_cardsLayout->setContentsMargins(0, 0, 0, 8);
    list->addLayout(m_cardsLayout);
    m_list->hide();
    column->addWidget(m_list);

    connect(m_saveButton, &QPushButton::clicked, this, [this] { detach(_save(), "saving an answer"); });
    connect(m_eraseButton, &QPushButton::clicked, this, [this] { detach(_clearAll(), "erasing answers"); });
    connect(&ReaderSettings::instance(), &ReaderSettings::changed, this, &AnswerTile::restyle);

    restyle();
    refreshVisibility();
    detach(_load(), "loading answers");
}

AnswerTile::~AnswerTile() {
    m_alive.reset();
}

void AnswerTile::setSkin(const ReaderSkin& skin) {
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
    return m_skin.dark ? m_skin.onCard(m_accent) : m_accent;
}

QString AnswerTile::_fmt(const QString& createdAt) {
    return VersionTime::shown(createdAt);
}

void AnswerTile::setItem(const QString& stageId, const QString& sectionId, int index) {
    if (stageId == m_stageId && sectionId == m_sectionId && index == m_index)
        return;
    m_stageId = stageId;
    m_sectionId = sectionId;
    m_index = index;
    detach(_load(), "loading answers");
}

void AnswerTile::setBadgeText(const QString& text) {
    m_badge->setText(text);
}

void AnswerTile::setTagText(const QString& tag) {
    m_tagText->setText(tag);
    m_tagText->setToolTip(tag);
    m_tag->setVisible(!tag.isEmpty());
}

void AnswerTile::setPromptText(const QString& text) {
    m_prompt->setText(text);
}

QCoro::Task<void> AnswerTile::_load() {
    const std::weak_ptr<int> alive = m_alive;
    const quint64 seq = ++m_loadSeq;
    QList<RecordVersion> versions;
    try {
        versions = co_await m_kind.getRecords(m_stageId, m_sectionId, m_index);
    } catch (const std::exception& e) {
        qDebug().noquote() << "answers not readable:" << e.what();
    }
    // A later load (after a newer change) wins over one that finishes late.
    if (alive.expired() || seq != m_loadSeq)
        co_return;
    m_versions = versions;
    m_loading = false;
    buildVersionCards();
    refreshVisibility();
    emit loaded();
}

QCoro::Task<void> AnswerTile::_save() {
    const std::weak_ptr<int> alive = m_alive;
    const QString text = text::repairSurrogates(text::trimmed(m_field->text()));
    if (text.isEmpty()) {
        SnackBar::show(this, kBlankSave);
        co_return;
    }
    if (m_saving)
        co_return; // one save at a time; a second tap would add the same text twice
    m_saving = true;
    try {
        co_await m_kind.addRecord(m_stageId, m_sectionId, m_index, text);
    } catch (const std::exception& e) {
        qDebug().noquote() << "answer not saved:" << e.what();
        if (alive.expired())
            co_return;
        m_saving = false;
        SnackBar::show(this, kSaveFailed);
        co_return;
    }
    if (alive.expired())
        co_return;
    m_saving = false;
    m_field->setText(QString());
    co_await _load();
    if (alive.expired())
        co_return;
    SnackBar::show(this, kSaved);
}

QCoro::Task<void> AnswerTile::_deleteOne(QString id) {
    const std::weak_ptr<int> alive = m_alive;
    try {
        co_await m_kind.deleteRecord(m_stageId, m_sectionId, m_index, id);
    } catch (const std::exception& e) {
        qDebug().noquote() << "answer version not deleted:" << e.what();
        if (!alive.expired())
            SnackBar::show(this, kDeleteFailed);
    }
    if (alive.expired())
        co_return;
    co_await _load();
}

QCoro::Task<void> AnswerTile::_clearAll() {
    const std::weak_ptr<int> alive = m_alive;
    // The item as it is now: the tile may be gone when the dialog closes.
    const QString stageId = m_stageId, sectionId = m_sectionId;
    const int index = m_index;
    const auto clearQuestion = m_kind.clearQuestion;
    QList<AlertAction> actions;
    actions.append(AlertAction{QStringLiteral("取消")});
    actions.append(AlertAction{QStringLiteral("擦除"), ButtonRole::Destructive});
    const int answer = co_await AlertDialog::show(this, m_kind.eraseTitle, m_kind.eraseText, actions);
    if (answer != 1)
        co_return;
    // The user said yes: erase even when the tile went away meanwhile.
    bool failed = false;
    try {
        co_await clearQuestion(stageId, sectionId, index);
    } catch (const std::exception& e) {
        qDebug().noquote() << "answers not erased:" << e.what();
        failed = true;
    }
    if (alive.expired())
        co_return;
    if (failed)
        SnackBar::show(this, kEraseFailed);
    co_await _load();
}

void AnswerTile::buildVersionCards() {
    // Versions never change, so a card already shown for one is kept; only new versions get a card.
    QMultiHash<QString, Card*> shown;
    for (Card* card : std::as_const(m_cards))
        shown.insert(card->property("versionKey").toString(), card);
    QList<Card*> cards;
    for (qsizetype i = m_versions.size() - 1; i >= 0; --i) {
        const RecordVersion& v = m_versions[i];
        const QString key = v.id + QChar(0x1F) + v.createdAt + QChar(0x1F) + v.text;
        const auto it = shown.find(key);
        if (it != shown.end()) {
            cards.append(it.value());
            shown.erase(it);
        } else {
            cards.append(makeCard(v, key));
        }
    }
    // Cards of removed versions go later: this may run inside the click of their delete button.
    for (Card* gone : std::as_const(shown)) {
        gone->setObjectName(QString());
        gone->hide();
        m_cardsLayout->removeWidget(gone);
        gone->deleteLater();
    }
    for (Card* card : std::as_const(cards))
        m_cardsLayout->removeWidget(card);
    for (int i = 0; i < cards.size(); ++i) {
        cards[i]->setObjectName(QStringLiteral("answerVersion_%1").arg(i));
        m_cardsLayout->addWidget(cards[i]);
        cards[i]->show();
    }
    m_cards = cards;
    m_count->setText(QStringLiteral("已保存 ") + QString::number(m_versions.size()) + QStringLiteral(" 版"));
}

Card* AnswerTile::makeCard(const RecordVersion& v, const QString& key) {
    auto* card = new Card(m_list);
    card->setProperty("versionId", v.id);
    card->setProperty("versionKey", key);
    card->setShadow(Shadow{});
    card->setRadius(10);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* time = new QLabel(_fmt(v.createdAt), card);
    time->setObjectName(QStringLiteral("answerVersionTime"));
    time->setTextFormat(Qt::PlainText);
    row->addWidget(time, 1);
    auto* del = new QToolButton(card);
    del->setObjectName(QStringLiteral("answerVersionDelete"));
    del->setToolTip(QStringLiteral("删除这一版"));
    del->setCursor(Qt::PointingHandCursor);
    del->setIconSize(QSize(16, 16));
    del->setAutoRaise(true);
    row->addWidget(del, 0);
    layout->addLayout(row);
    auto* body = new LineHeightLabel(v.text, card);
    body->setObjectName(QStringLiteral("answerVersionText"));
    body->setLineHeight(1.6);
    layout->addWidget(body);
    const QString id = v.id;
    connect(del, &QToolButton::clicked, this, [this, id] { detach(_deleteOne(id), "deleting an answer"); });
    styleCard(card);
    return card;
}

void AnswerTile::styleCard(Card* card) const {
    card->setColor(m_skin.dark ? QColor(0xFF333333) : QColor(Qt::white));
    card->setBorder(m_skin.border, 1);
    if (auto* time = card->findChild<QLabel*>(QStringLiteral("answerVersionTime"))) {
        time->setFont(partFont(11.5));
        setTextColor(time, m_skin.muted);
    }
    if (auto* del = card->findChild<QToolButton*>(QStringLiteral("answerVersionDelete")))
        del->setIcon(Icons::icon(u"delete_outline", m_skin.muted));
    if (auto* body = card->findChild<LineHeightLabel*>(QStringLiteral("answerVersionText"))) {
        body->setFont(partFont(13));
        body->setTextColor(m_skin.text);
    }
}

QFont AnswerTile::partFont(qreal px, std::optional<QFont::Weight> weight) const {
    QFont f = font();
    if (const std::optional<QString> family = ReaderSettings::effectiveFontFamily())
        f.setFamilies({*family});
    f = withPixelSize(f, px * ReaderSettings::instance().scale());
    if (weight)
        f.setWeight(*weight);
    return f;
}

void AnswerTile::refreshVisibility() {
    const bool any = !m_versions.isEmpty();
    m_ring->setVisible(m_loading);
    m_list->setVisible(!m_loading && any);
    m_eraseButton->setVisible(any);
}

void AnswerTile::restyle() {
    const bool dark = m_skin.dark;
    const QColor badge = badgeColor();

    m_badge->setFont(partFont(12, QFont::Bold));
    m_badge->setStyleSheet(QStringLiteral("QLabel{background:%1;color:%2;border-radius:6px;padding:2px 8px;}")
                               .arg(css(withAlpha(m_accent, dark ? 0.28 : 0.15)), css(badge)));

    const QColor tagInk = dark ? m_skin.onCard(QColor(0xFF6B4FA0)) : QColor(0xFF6B4FA0);
    const QColor tagFill = dark ? blend(QColor(0xFFF3EEFA), 0.14, m_skin.card) : QColor(0xFFF3EEFA);
    m_tag->setStyleSheet(QStringLiteral("#answerTag{background:%1;border:1px solid %2;border-radius:6px;}")
                             .arg(css(tagFill), css(withAlpha(m_accent, 0.35))));
    m_tagText->setFont(partFont(12.5, QFont::Bold));
    setTextColor(m_tagText, tagInk);

    m_prompt->setFont(partFont(13.5, QFont::Medium));
    m_prompt->setTextColor(m_skin.text);

    m_field->setFont(partFont(14));
    m_field->setHintFont(partFont(12));
    m_field->setFill(dark ? QColor(0xFF3A3A3A) : QColor(Qt::white));
    m_field->setOutline(withAlpha(m_accent, 0.30), 10);
    m_field->setTextColor(dark ? QColor(0xFFE9E2D6) : QColor(0xFF1F1A16));

    const int radius = qRound(ThemeController::current().raisedButton.radius);
    m_saveButton->setFont(partFont(12.5));
    m_saveButton->setIcon(Icons::icon(u"save", Qt::white));
    m_saveButton->setStyleSheet(
        QStringLiteral(
            "QPushButton{background:%1;color:#ffffff;border:none;border-radius:%4px;"
            "padding:6px 12px;}QPushButton:hover{background:%2;}QPushButton:pressed{background:%3;}")
            .arg(css(badge), css(badge.lighter(108)), css(badge.darker(112)))
            .arg(radius));
    m_eraseButton->setFont(partFont(12.5));
    m_eraseButton->setStyleSheet(
        QStringLiteral("QPushButton{background:transparent;color:%1;border:none;border-radius:%3px;"
                       "padding:6px 8px;}QPushButton:hover{background:%2;}")
            .arg(css(m_skin.textSecondary), css(withAlpha(m_skin.textSecondary, 0.08)))
            .arg(radius));

    m_ring->setColor(badge);
    m_count->setFont(partFont(12));
    setTextColor(m_count, badge);

    for (Card* card : std::as_const(m_cards))
        styleCard(card);
    update();
}

void AnswerTile::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool dark = m_skin.dark;
    const QRectF box = QRectF(rect()).adjusted(0.5, m_kind.spaceAbove + 0.5, -0.5, -kSpaceBelow - 0.5);
    p.setPen(QPen(withAlpha(m_accent, dark ? 0.30 : 0.18), 1));
    p.setBrush(withAlpha(m_accent, dark ? 0.10 : 0.05));
    p.drawRoundedRect(box, 12, 12);
}

void AnswerTile::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // The fonts set on the parts are made from the tile's own; a new one from above is passed on.
    if (e->type() == QEvent::FontChange)
        restyle();
}

} // namespace lumavo
