/*
 * Builds the shared widgets of a version-keeping tile as children of that tile and keeps pointers
 * to them, so the tile can reach them and style them again later. Every widget is named with the
 * tile's prefix followed by a fixed part name, and styleCard relies on those names to find a
 * card's time label and delete button. makeBadge, makeField and addControls must run before style
 * or showState, because those use the pointers, which start out null. Cards are made one at a time
 * under the list widget, and cardsLayout() is exposed so the tile can place them.
 */
#include "widgets/version_tile_parts.h"

#include "core/version_time.h"
#include "ui/card.h"
#include "ui/color_math.h"
#include "ui/growing_text_field.h"
#include "ui/icons.h"
#include "ui/progress_ring.h"
#include "ui/theme_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumavo {

namespace {

// Qt repolishes on every call, even with the same sheet.
void setSheet(QWidget* w, const QString& sheet) {
    // Comparing the strings first lets style() run again on every change of look without
    // repolishing parts whose sheet text did not change.
    if (w->styleSheet() != sheet)
        w->setStyleSheet(sheet);
}

} // namespace

// Only stores the tile and the prefix; no widget exists until the make and add methods run. Every
// part is parented to the tile, directly or through the list, so Qt deletes the parts together
// with the tile.
VersionTileParts::VersionTileParts(QWidget* tile, QString prefix)
    : m_tile(tile), m_prefix(std::move(prefix)) {}

// The prefix and the part are joined with no separator. For example, the prefix "wq" with the part
// "Field" gives "wqField".
QString VersionTileParts::part(const char* name) const {
    return m_prefix + QLatin1String(name);
}

// Plain text, so any markup-like characters in the badge text are shown as they are.
QLabel* VersionTileParts::makeBadge() {
    m_badge = new QLabel(m_tile);
    m_badge->setObjectName(part("Badge"));
    m_badge->setTextFormat(Qt::PlainText);
    return m_badge;
}

// The field grows from one line to three. Cursor and hint colours are fixed here, while the font,
// fill, outline and text colour depend on the look and are set in style().
GrowingTextField* VersionTileParts::makeField() {
    m_field = new GrowingTextField(m_tile);
    m_field->setObjectName(part("Field"));
    m_field->setLines(1, 3);
    m_field->setLineHeight(1.6);
    m_field->setPadding(QMargins(10, 8, 10, 8));
    m_field->setCursorColor(QColor(0xFFD4A574));
    m_field->setHintColor(QColor(0xFF9E9E9E));
    return m_field;
}

// Appends three rows to the column in this order: the button row, the ring holder and the version
// list. The ring starts out visible, while the erase button and the list start hidden until
// showState reveals them.
void VersionTileParts::addControls(QVBoxLayout* column) {
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_save = new QPushButton(QStringLiteral("保存这一版"), m_tile);
    m_save->setObjectName(part("Save"));
    m_save->setCursor(Qt::PointingHandCursor);
    m_save->setIconSize(QSize(16, 16));
    buttons->addWidget(m_save);
    m_erase = new QPushButton(QStringLiteral("擦除全部"), m_tile);
    m_erase->setObjectName(part("EraseAll"));
    m_erase->setCursor(Qt::PointingHandCursor);
    // Hidden at first, since there is nothing to erase before any version is known.
    m_erase->hide();
    buttons->addWidget(m_erase);
    buttons->addStretch(1);
    column->addLayout(buttons);

    // The ring's 8 px above it come and go with it: a loaded tile has the list's own 10 (or nothing).
    m_ringHolder = new QWidget(m_tile);
    auto* ringLayout = new QVBoxLayout(m_ringHolder);
    ringLayout->setContentsMargins(0, 8, 0, 0);
    m_ring = new ProgressRing(14, 2, m_ringHolder);
    m_ring->setObjectName(part("Loading"));
    ringLayout->addWidget(m_ring, 0, Qt::AlignLeft);
    column->addWidget(m_ringHolder);

    m_list = new QWidget(m_tile);
    m_list->setObjectName(part("Versions"));
    auto* list = new QVBoxLayout(m_list);
    list->setContentsMargins(0, 10, 0, 0);
    list->setSpacing(6);
    m_count = new QLabel(m_list);
    m_count->setObjectName(part("SavedCount"));
    m_count->setTextFormat(Qt::PlainText);
    list->addWidget(m_count);
    // Cards get a layout of their own below the count label, so adding and dropping cards never
    // touches the count. The 8 px bottom margin leaves space under the last card.
    m_cardsLayout = new QVBoxLayout;
    m_cardsLayout->setSpacing(8);
    m_cardsLayout->setContentsMargins(0, 0, 0, 8);
    list->addLayout(m_cardsLayout);
    m_list->hide();
    column->addWidget(m_list);
}

// Can be run again whenever the look changes: fonts, palettes and icons are set anew each time,
// and sheets are replaced only when their text differs.
void VersionTileParts::style(const Look& look) {
    const QColor ink = look.ink;
    m_badge->setFont(look.font(12, QFont::Bold));
    setSheet(m_badge, QStringLiteral("QLabel{background:%1;color:%2;border-radius:6px;padding:2px 8px;}")
                          .arg(color::css(color::withByteAlpha(look.accent, look.dark ? 0.28 : 0.15)),
                               color::css(ink)));

    m_field->setFont(look.font(14, std::nullopt));
    m_field->setHintFont(look.font(12, std::nullopt));
    m_field->setFill(look.dark ? QColor(0xFF3A3A3A) : QColor(Qt::white));
    m_field->setOutline(color::withByteAlpha(look.accent, 0.30), 10);
    m_field->setTextColor(look.dark ? QColor(0xFFE9E2D6) : QColor(0xFF1F1A16));

    // Both buttons use the current theme's raised-button radius, rounded to whole pixels. The
    // separate .arg(radius) call fills the lowest placeholder still left: %4 in the save sheet
    // (after %1 to %3 are filled) and %3 in the erase sheet.
    const int radius = qRound(ThemeController::current().raisedButton.radius);
    m_save->setFont(look.font(12.5, std::nullopt));
    m_save->setIcon(Icons::icon(u"save", Qt::white));
    // On hover the ink's lightness becomes 108% of its value; when pressed it is divided by 1.12.
    setSheet(m_save, QStringLiteral("QPushButton{background:%1;color:#ffffff;border:none;border-radius:%4px;"
                                    "padding:6px 12px;}QPushButton:hover{background:%2;}"
                                    "QPushButton:pressed{background:%3;}")
                         .arg(color::css(ink), color::css(ink.lighter(108)), color::css(ink.darker(112)))
                         .arg(radius));
    m_erase->setFont(look.font(12.5, std::nullopt));
    setSheet(m_erase,
             QStringLiteral("QPushButton{background:transparent;color:%1;border:none;border-radius:%3px;"
                            "padding:6px 8px;}QPushButton:hover{background:%2;}")
                 .arg(color::css(look.secondary), color::css(color::withByteAlpha(look.secondary, 0.08)))
                 .arg(radius));

    m_ring->setColor(ink);
    m_count->setFont(look.font(12, std::nullopt));
    // The count's colour goes through the palette rather than a sheet.
    setInk(m_count, ink);
}

void VersionTileParts::setCount(qsizetype count) {
    m_count->setText(QStringLiteral("已保存 ") + QString::number(count) + QStringLiteral(" 版"));
}

// Erase visibility depends only on anyVersion, so showState(true, true) shows both the ring and
// the erase button but keeps the list hidden. When loading is done with no versions, the ring, the
// list and the erase button are all hidden. The holder is toggled along with the ring so that its
// top margin disappears too.
void VersionTileParts::showState(bool loading, bool anyVersion) {
    m_ringHolder->setVisible(loading);
    m_ring->setVisible(loading);
    m_list->setVisible(!loading && anyVersion);
    m_erase->setVisible(anyVersion);
}

// The card is parented to the list widget and carries version.id as a dynamic property. Its click
// is connected with the tile as context, so the callback is disconnected once the tile is
// destroyed.
Card* VersionTileParts::makeCard(const RecordVersion& version, std::function<void()> deleteTapped) {
    auto* card = new Card(m_list);
    card->setProperty("versionId", version.id);
    card->setShadow(Shadow{});
    card->setRadius(10);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(10, 10, 10, 10);
    layout->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* time = new QLabel(VersionTime::shown(version.createdAt), card);
    time->setObjectName(part("VersionTime"));
    time->setTextFormat(Qt::PlainText);
    row->addWidget(time, 1);
    // No icon is set here. styleCard sets it, because the icon colour comes from the look.
    auto* del = new QToolButton(card);
    del->setObjectName(part("VersionDelete"));
    del->setToolTip(QStringLiteral("删除这一版"));
    del->setCursor(Qt::PointingHandCursor);
    del->setIconSize(QSize(16, 16));
    del->setAutoRaise(true);
    row->addWidget(del, 0);
    layout->addLayout(row);
    QObject::connect(del, &QToolButton::clicked, m_tile, std::move(deleteTapped));
    return card;
}

// Finds the time label and delete button by their prefixed names, searching children recursively.
// It therefore styles only cards made with the same prefix, and it skips any part whose name is
// not found.
void VersionTileParts::styleCard(Card* card, const Look& look) const {
    card->setColor(look.dark ? QColor(0xFF333333) : QColor(Qt::white));
    card->setBorder(look.cardBorder, 1);
    if (auto* time = card->findChild<QLabel*>(part("VersionTime"))) {
        time->setFont(look.font(11.5, std::nullopt));
        setInk(time, look.muted);
    }
    if (auto* del = card->findChild<QToolButton*>(part("VersionDelete")))
        del->setIcon(Icons::icon(u"delete_outline", look.muted));
}

// Clearing the name first stops lookups by name from matching the dying card. Hiding the card and
// removing it from the layout frees its space at once, and deleteLater waits for the event loop,
// so the click of the card's own delete button can finish.
void VersionTileParts::dropCard(Card* card) {
    card->setObjectName(QString());
    card->hide();
    m_cardsLayout->removeWidget(card);
    card->deleteLater();
}

// The 0.5 insets put the 1 px pen on pixel centres. For example, a 300×200 tile with above 4 and
// below 6 gets a box running from (0.5, 4.5) to (299.5, 193.5).
void VersionTileParts::paintBox(QWidget* tile, const QColor& accent, bool dark, int above, int below) {
    QPainter p(tile);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(tile->rect()).adjusted(0.5, above + 0.5, -0.5, -below - 0.5);
    p.setPen(QPen(color::withByteAlpha(accent, dark ? 0.30 : 0.18), 1));
    p.setBrush(color::withByteAlpha(accent, dark ? 0.10 : 0.05));
    p.drawRoundedRect(box, 12, 12);
}

// Sets both WindowText, which labels draw with, and Text, which editable fields draw with, so the
// same helper works for either kind of widget.
void VersionTileParts::setInk(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    p.setColor(QPalette::Text, color);
    w->setPalette(p);
}

} // namespace lumavo
