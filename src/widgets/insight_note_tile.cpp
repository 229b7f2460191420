#include "widgets/insight_note_tile.h"

#include "core/async.h"
#include "core/text_util.h"
#include "core/version_time.h"
#include "services/insight_service.h"
#include "ui/alert_dialog.h"
#include "ui/card.h"
#include "ui/growing_text_field.h"
#include "ui/icons.h"
#include "ui/progress_ring.h"
#include "ui/snack_bar.h"
#include "ui/theme_controller.h"
#include "widgets/reader_surface.h"
#include "widgets/styled_text.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

namespace lumavo {

using namespace Qt::StringLiterals;

namespace {

const QString kTitle = u"我的心得"_s;
const QString kPrivacy = u"只写在这台设备上 · 不会上传 · 可随时擦除"_s;
const QString kBlankSave = u"先写点什么，再保存这一版"_s;
const QString kSaved = u"已保存这一版（只存在这台设备上）"_s;
const QString kEraseText = u"将删除此处保存过的所有版本，且不可恢复。"_s;
const QString kSaveFailed = u"保存失败，文字仍留在输入框里"_s;
const QString kDeleteFailed = u"删除失败，请再试一次"_s;
const QString kEraseFailed = u"擦除失败，请再试一次"_s;

constexpr int kSpaceAround = 4;

QColor withAlpha(QColor c, qreal alpha) {
    c.setAlpha(qRound(255 * alpha));
    return c;
}

QString css(const QColor& c) {
    return u"rgba(%1,%2,%3,%4)"_s.arg(c.red()).arg(c.green()).arg(c.blue()).arg(c.alpha());
}

// Qt repolishes on every call, even with the same sheet.
void setSheet(QWidget* w, const QString& sheet) {
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

void setInk(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

TextStyle sized(qreal px, std::optional<QFont::Weight> weight = std::nullopt) {
    TextStyle s;
    s.fontSize = px;
    s.weight = weight;
    return s;
}

} // namespace

InsightNoteTile::InsightNoteTile(Fields fields, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)) {
    setObjectName(u"insightNoteTile"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, kSpaceAround + 10, 12, kSpaceAround + 12);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_badge = new QLabel(this);
    m_badge->setObjectName(u"insightBadge"_s);
    m_badge->setTextFormat(Qt::PlainText);
    header->addWidget(m_badge, 0);
    m_title = new QLabel(kTitle, this);
    m_title->setObjectName(u"insightTitle"_s);
    m_title->setTextFormat(Qt::PlainText);
    header->addWidget(m_title, 1);
    column->addLayout(header);

    column->addSpacing(8);
    m_field = new GrowingTextField(this);
    m_field->setObjectName(u"insightField"_s);
    m_field->setLines(1, 3);
    m_field->setLineHeight(1.6);
    m_field->setPadding(QMargins(10, 8, 10, 8));
    m_field->setCursorColor(QColor(0xFFD4A574));
    m_field->setHintColor(QColor(0xFF9E9E9E));
    column->addWidget(m_field);

    column->addSpacing(6);
    auto* privacy = new QHBoxLayout;
    privacy->setSpacing(4);
    m_lock = new QLabel(this);
    m_lock->setObjectName(u"insightLock"_s);
    m_lock->setTextFormat(Qt::PlainText);
    m_lock->setText(Icons::glyph(u"lock_outline"));
    privacy->addWidget(m_lock, 0, Qt::AlignVCenter);
    m_privacy = new QLabel(kPrivacy, this);
    m_privacy->setObjectName(u"insightPrivacy"_s);
    m_privacy->setTextFormat(Qt::PlainText);
    m_privacy->setWordWrap(true);
    privacy->addWidget(m_privacy, 1);
    column->addLayout(privacy);

    column->addSpacing(6);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_save = new QPushButton(u"保存这一版"_s, this);
    m_save->setObjectName(u"insightSave"_s);
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setIconSize(QSize(16, 16));
    buttons->addWidget(m_save);
    m_clear = new QPushButton(u"擦除全部"_s, this);
    m_clear->setObjectName(u"insightEraseAll"_s);
    m_clear->setCursor(Qt::PointingHandCursor);
    m_clear->hide();
    buttons->addWidget(m_clear);
    buttons->addStretch(1);
    column->addLayout(buttons);

    m_ring = new ProgressRing(14, 2, this);
    m_ring->setObjectName(u"insightLoading"_s);
    column->addSpacing(8);
    column->addWidget(m_ring, 0, Qt::AlignLeft);

    m_list = new QWidget(this);
    m_list->setObjectName(u"insightVersions"_s);
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 10, 0, 0);
    list->setSpacing(6);
    m_count = new QLabel(m_list);
    m_count->setObjectName(u"insightSavedCount"_s);
    m_count->setTextFormat(Qt::PlainText);
    list->addWidget(m_count);
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(8);
    m_cardsLayout->setContentsMargins(0, 0, 0, 8);
    list->addLayout(m_cardsLayout);
    m_list->hide();
    column->addWidget(m_list);

    m_field->installEventFilter(this);
    connect(m_field, &GrowingTextField::textEdited, this, &InsightNoteTile::fitHint);
    connect(m_save, &QPushButton::clicked, this, [this] { detach(save(), "saving an insight note"); });
    connect(m_clear, &QPushButton::clicked, this, [this] { detach(clearAll(), "erasing insight notes"); });

    restyle();
    refreshVisibility();
    detach(load(), "loading insight notes");
}

InsightNoteTile::~InsightNoteTile() {
    m_alive.reset();
}

QString InsightNoteTile::defaultHint(InsightKind kind) {
    switch (kind.value()) {
    case InsightKind::lamp:
        return u"这处经文今天对你说了什么？…（可不填，随写随存）"_s;
    case InsightKind::ambrel:
        return u"这个故事让你想到什么？…（可不填，随写随存）"_s;
    case InsightKind::footprint:
        return u"这位过来人哪句话触到了你？…（可不填，随写随存）"_s;
    }
    return {};
}

QString InsightNoteTile::defaultClearPrompt(InsightKind kind) {
    switch (kind.value()) {
    case InsightKind::lamp:
        return u"擦除这处经文的全部心得？"_s;
    case InsightKind::ambrel:
        return u"擦除这一则同是路人下的全部批注？"_s;
    case InsightKind::footprint:
        return u"擦除这一则脚印下的全部心得？"_s;
    }
    return {};
}

void InsightNoteTile::setFields(Fields fields) {
    const bool otherKey = fields.stageId != m_fields.stageId || fields.sectionId != m_fields.sectionId ||
                          fields.index != m_fields.index || fields.kind != m_fields.kind;
    m_fields = std::move(fields);
    restyle();
    if (otherKey)
        detach(load(), "loading insight notes");
}

void InsightNoteTile::setSkin(std::optional<ReaderSkin> skin) {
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
    return dark() ? m_fields.skin->onCard(m_fields.accent) : m_fields.accent;
}

QCoro::Task<void> InsightNoteTile::load() {
    const std::weak_ptr<int> alive = m_alive;
    const quint64 seq = ++m_loadSeq;
    QList<InsightRecord> versions;
    try {
        versions = co_await InsightService::getRecords(m_fields.stageId, m_fields.sectionId, m_fields.index,
                                                       m_fields.kind);
    } catch (const std::exception& e) {
        qDebug().noquote() << "insight notes not readable:" << e.what();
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

QCoro::Task<void> InsightNoteTile::save() {
    const std::weak_ptr<int> alive = m_alive;
    const QString text = text::repairSurrogates(text::trimmed(m_field->text()));
    if (text.isEmpty()) {
        SnackBar::show(this, kBlankSave);
        co_return;
    }
    if (m_saving)
        co_return; // one save at a time: a second tap would store the same text twice
    m_saving = true;
    const Fields at = m_fields;
    try {
        co_await InsightService::addRecord(at.stageId, at.sectionId, at.index, text, at.kind);
    } catch (const std::exception& e) {
        qDebug().noquote() << "insight note not saved:" << e.what();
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
    co_await load();
    // A listener of loaded() may have removed the tile.
    if (alive.expired())
        co_return;
    SnackBar::show(this, kSaved);
}

QCoro::Task<void> InsightNoteTile::deleteOne(QString id) {
    const std::weak_ptr<int> alive = m_alive;
    const Fields at = m_fields;
    try {
        co_await InsightService::deleteRecord(at.stageId, at.sectionId, at.index, id, at.kind);
    } catch (const std::exception& e) {
        qDebug().noquote() << "insight note version not deleted:" << e.what();
        if (!alive.expired())
            SnackBar::show(this, kDeleteFailed);
    }
    if (alive.expired())
        co_return;
    co_await load();
}

QCoro::Task<void> InsightNoteTile::clearAll() {
    const std::weak_ptr<int> alive = m_alive;
    // The note as it is now: the tile may be gone when the dialog closes.
    const Fields at = m_fields;
    QList<AlertAction> actions;
    actions.append(AlertAction{u"取消"_s});
    actions.append(AlertAction{u"擦除"_s, ButtonRole::Destructive});
    const int answer = co_await AlertDialog::show(this, at.clearPrompt, kEraseText, actions);
    if (answer != 1)
        co_return;
    // The user said yes: erase even when the tile went away meanwhile.
    bool failed = false;
    try {
        co_await InsightService::clearOne(at.stageId, at.sectionId, at.index, at.kind);
    } catch (const std::exception& e) {
        qDebug().noquote() << "insight notes not erased:" << e.what();
        failed = true;
    }
    if (alive.expired())
        co_return;
    if (failed)
        SnackBar::show(this, kEraseFailed);
    co_await load();
}

void InsightNoteTile::buildVersionCards() {
    // Old cards go later: this may run inside the click of one of their delete buttons.
    for (Card* card : std::as_const(m_cards)) {
        card->setObjectName(QString());
        card->hide();
        m_cardsLayout->removeWidget(card);
        card->deleteLater();
    }
    m_cards.clear();
    m_count->setText(u"已保存 "_s + QString::number(m_versions.size()) + u" 版"_s);
    for (qsizetype i = m_versions.size() - 1; i >= 0; --i) {
        const InsightRecord& v = m_versions[i];
        auto* card = new Card(m_list);
        card->setObjectName(u"insightVersion_%1"_s.arg(m_cards.size()));
        card->setProperty("versionId", v.id);
        card->setShadow(Shadow{});
        card->setRadius(10);
        auto* layout = new QVBoxLayout(card);
        layout->setContentsMargins(10, 10, 10, 10);
        layout->setSpacing(4);
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        auto* time = new QLabel(VersionTime::shown(v.createdAt), card);
        time->setObjectName(u"insightVersionTime"_s);
        time->setTextFormat(Qt::PlainText);
        row->addWidget(time, 1);
        auto* del = new QToolButton(card);
        del->setObjectName(u"insightVersionDelete"_s);
        del->setToolTip(u"删除这一版"_s);
        del->setCursor(Qt::PointingHandCursor);
        del->setIconSize(QSize(16, 16));
        del->setAutoRaise(true);
        del->setStyleSheet(u"QToolButton{border:none;background:transparent;padding:0;}"_s);
        row->addWidget(del, 0);
        layout->addLayout(row);
        auto* body = new StyledText(v.text, {}, card);
        body->setObjectName(u"insightVersionText"_s);
        layout->addWidget(body);
        const QString id = v.id;
        connect(del, &QToolButton::clicked, this,
                [this, id] { detach(deleteOne(id), "deleting an insight note version"); });
        m_cardsLayout->addWidget(card);
        m_cards.append(card);
    }
    restyle();
}

void InsightNoteTile::refreshVisibility() {
    const bool any = !m_versions.isEmpty();
    m_ring->setVisible(m_loading);
    m_list->setVisible(!m_loading && any);
    m_clear->setVisible(any);
}

void InsightNoteTile::restyle() {
    const std::optional<ReaderSkin>& skin = m_fields.skin;
    const bool isDark = dark();
    const QColor accent = m_fields.accent;
    const QColor ink = badgeColor();
    const QColor text = skin ? skin->text : QColor(0xFF333333);
    const QColor muted = skin ? skin->muted : QColor(0xFF9E9E9E);
    const QColor cardBorder = skin ? skin->border : withAlpha(QColor(0xFF9E9E9E), 0.15);
    const QColor secondary = skin ? skin->textSecondary : QColor(0xFF9E9E9E);
    auto fontOf = [this](qreal px, std::optional<QFont::Weight> weight = std::nullopt) {
        return ReaderSurface::fontFor(this, sized(px, weight));
    };

    m_badge->setText(badge());
    m_badge->setFont(fontOf(12, QFont::Bold));
    setSheet(m_badge, u"QLabel{background:%1;color:%2;border-radius:6px;padding:2px 8px;}"_s.arg(
                          css(withAlpha(accent, isDark ? 0.28 : 0.15)), css(ink)));
    m_title->setFont(fontOf(13, QFont::Bold));
    setInk(m_title, text);

    m_field->setHint(m_fields.hint);
    m_field->setFont(fontOf(14));
    m_field->setHintFont(fontOf(12));
    m_field->setFill(isDark ? QColor(0xFF3A3A3A) : QColor(Qt::white));
    m_field->setOutline(withAlpha(accent, 0.30), 10);
    m_field->setTextColor(isDark ? QColor(0xFFE9E2D6) : QColor(0xFF1F1A16));
    fitHint();

    QFont lock = Icons::font(12 * ReaderSurface::scaleFor(this));
    m_lock->setFont(lock);
    setInk(m_lock, muted);
    m_privacy->setFont(fontOf(11));
    setInk(m_privacy, muted);

    const int radius = qRound(ThemeController::current().raisedButton.radius);
    m_save->setFont(fontOf(12.5));
    m_save->setIcon(Icons::icon(u"save", Qt::white));
    setSheet(m_save,
             u"QPushButton{background:%1;color:#ffffff;border:none;border-radius:%4px;padding:6px 12px;}"
             "QPushButton:hover{background:%2;}QPushButton:pressed{background:%3;}"_s
                 .arg(css(ink), css(ink.lighter(108)), css(ink.darker(112)))
                 .arg(radius));
    m_clear->setFont(fontOf(12.5));
    setSheet(m_clear, u"QPushButton{background:transparent;color:%1;border:none;border-radius:%3px;"
                      "padding:6px 8px;}QPushButton:hover{background:%2;}"_s
                          .arg(css(secondary), css(withAlpha(secondary, 0.08)))
                          .arg(radius));

    m_ring->setColor(ink);
    m_count->setFont(fontOf(12));
    setInk(m_count, ink);

    for (Card* card : std::as_const(m_cards)) {
        card->setColor(isDark ? QColor(0xFF333333) : QColor(Qt::white));
        card->setBorder(cardBorder, 1);
        if (auto* time = card->findChild<QLabel*>(u"insightVersionTime"_s)) {
            time->setFont(fontOf(11.5));
            setInk(time, muted);
        }
        if (auto* del = card->findChild<QToolButton*>(u"insightVersionDelete"_s)) {
            del->setIcon(Icons::icon(u"delete_outline", muted));
        }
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
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const bool isDark = dark();
    const QRectF box = QRectF(rect()).adjusted(0.5, kSpaceAround + 0.5, -0.5, -kSpaceAround - 0.5);
    p.setPen(QPen(withAlpha(m_fields.accent, isDark ? 0.30 : 0.18), 1));
    p.setBrush(withAlpha(m_fields.accent, isDark ? 0.10 : 0.05));
    p.drawRoundedRect(box, 12, 12);
}

void InsightNoteTile::fitHint() {
    // The empty field is as tall as its hint needs (up to its three lines), so a long hint at a large
    // text size is not cut; typed text sizes it as usual.
    int lines = 1;
    if (m_field->text().isEmpty() && !m_fields.hint.isEmpty()) {
        // The field's width less its padding: its viewport may not have followed a resize yet.
        const qreal width = std::max(1, m_field->width() - 20);
        const QFont hint = ReaderSurface::fontFor(this, sized(12));
        const qreal needed = QFontMetricsF(hint)
                                 .boundingRect(QRectF(0, 0, width, 1e6), Qt::TextWordWrap, m_fields.hint)
                                 .height();
        const qreal line = std::round(14 * ReaderSurface::scaleFor(this) * 1.6);
        lines = std::clamp(int(std::ceil((needed - 0.5) / line)), 1, 3);
    }
    m_field->setLines(lines, 3);
}

bool InsightNoteTile::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_field && e->type() == QEvent::Resize)
        fitHint();
    return QWidget::eventFilter(watched, e);
}

bool InsightNoteTile::event(QEvent* e) {
    const bool handled = QWidget::event(e);
    // Sizes follow the reader's text scale; the family comes down from the reading surface by itself.
    if (e->type() == ReaderSurface::settingsChangedEvent() || e->type() == QEvent::ParentChange ||
        e->type() == QEvent::Polish)
        restyle();
    return handled;
}

} // namespace lumavo
