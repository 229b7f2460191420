/*
 * Shows a page of read-only records that starts with an indefinite progress bar and fills in from
 * a loader function. The constructor puts the bar into the body and starts the `load()` coroutine.
 * After one turn of the event loop, the coroutine calls the loader and replaces the body with
 * either a centred empty-text label or a `QListView`. The view reads from `ItemModel`, which holds
 * its own copy of the items and exposes title, tag and body roles. `CardDelegate` draws each row
 * as a card and gets both its drawing and its row height from the same `measure()`, caching
 * heights per row for the current viewport width. `isLoading()` turns false just before the body
 * is swapped, and `loaded()` is emitted after it.
 */
#include "screens/read_only_record_list.h"

#include "ui/completion.h"
#include "ui/text_look.h"

#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTextLayout>
#include <QVBoxLayout>

namespace lumavo {

namespace {

constexpr int kSide = 16; // the list's margin at the left and right
constexpr int kGap = 10;  // between cards
constexpr int kPad = 14;  // inside a card
constexpr qreal kRadius = 12;
const QColor kGrey(0xFF9E9E9E);

// The roles start past `Qt::UserRole`, so they never collide with Qt's own roles.
enum Role { TitleRole = Qt::UserRole + 1, TagRole, BodyRole };

class ItemModel : public QAbstractListModel {
public:
    explicit ItemModel(QList<ReadOnlyRecordList::Item> items, QObject* parent)
        : QAbstractListModel(parent), m_items(std::move(items)) {}
    // The list is flat: only the invalid root parent has rows, so no row ever has children.
    int rowCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : int(m_items.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= m_items.size())
            return {};
        const auto& item = m_items[index.row()];
        switch (role) {
        // `DisplayRole` falls through to the title, so a plain view or accessibility text still
        // sees the record's title.
        case Qt::DisplayRole:
        case TitleRole:
            return item.title;
        case TagRole:
            return item.tag;
        case BodyRole:
            return item.body;
        default:
            return {};
        }
    }

private:
    QList<ReadOnlyRecordList::Item> m_items;
};

// Lays the text out in lines `lineHeight` apart (the glyphs centred in each) and gives its height.
qreal layOut(QTextLayout& layout, const QString& text, const QFont& font, qreal width, qreal lineHeight) {
    // A newline becomes `QChar::LineSeparator` so that it forces a line break inside this single
    // `QTextLayout`.
    QString t = text;
    t.replace(u'\n', QChar::LineSeparator);
    layout.setText(t);
    layout.setFont(font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    qreal y = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // Keeps the line width positive when a row is narrower than its margins and padding
        // together.
        line.setLineWidth(std::max<qreal>(width, 1));
        // Centres each line in its slot. For example, a body slot of 13 × 1.7 = 22.1 with a 17 px
        // glyph line is offset by (22.1 − 17) / 2 = 2.55.
        line.setPosition(QPointF(0, y + (lineHeight - line.height()) / 2));
        y += lineHeight;
    }
    layout.endLayout();
    // The height is the line count times `lineHeight`, so empty text gives 0.
    return y;
}

// Paints one entry as a card; heights are kept per row for the current width.
class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(ReadOnlyRecordList::Look look, QListView* view)
        : QStyledItemDelegate(view), m_look(std::move(look)), m_view(view) {
        m_titleFont = TextLook::sized(15, true).font(view->font());
        m_tagFont = TextLook::sized(12, true).font(view->font());
        m_bodyFont = TextLook::sized(13).font(view->font());
    }

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex& index) const override {
        const int width = m_view->viewport()->width();
        // Wrapping depends on the width, so every cached height is dropped when the viewport width
        // changes. Rows are keyed by number, which holds because `ItemModel` offers no way to
        // change its rows.
        if (width != m_width) {
            m_width = width;
            m_heights.clear();
        }
        if (const auto it = m_heights.constFind(index.row()); it != m_heights.constEnd())
            return QSize(width, *it);
        QTextLayout title, body;
        // Rounded up so the card's last line is never clipped.
        const int h = int(std::ceil(measure(index, width, title, body)));
        m_heights.insert(index.row(), h);
        return QSize(width, h);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // For example, a row rect of (0, 0, 400, 120) gives a card at (16, 5) sized 368 × 110. The
        // half gap above and below each card adds up to the 10 px between neighbouring cards.
        const QRectF card = cardRect(option.rect);
        painter->setPen(QPen(m_look.border, 1));
        painter->setBrush(Qt::white);
        // The half-pixel inset centres the 1 px border on pixels inside the card, so it is not cut
        // at the card's edge.
        painter->drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);

        QTextLayout title, body;
        // Lays the texts out again to draw them; the returned height is not needed here.
        measure(index, option.rect.width(), title, body);
        const QPointF origin = card.topLeft() + QPointF(kPad, kPad);
        painter->setPen(QColor(0xFF2C2C2C));
        title.draw(painter, origin);
        const QString tag = index.data(TagRole).toString();
        if (!tag.isEmpty()) {
            painter->setFont(m_tagFont);
            painter->setPen(m_look.tagColor);
            // The tag is right-aligned inside the padding and is one title line tall, so it sits
            // level with the title's first line.
            const QRectF tagRect(card.right() - kPad - tagWidth(tag), origin.y(), tagWidth(tag),
                                 QFontMetricsF(m_titleFont).height());
            painter->drawText(tagRect, Qt::AlignRight | Qt::AlignVCenter, tag);
        }
        painter->setPen(QColor(0xFF555555));
        // The 6 px here matches the 6 px that `measure()` adds above the body.
        body.draw(painter, origin + QPointF(0, titleHeight(title) + 6));
        painter->restore();
    }

private:
    QRectF cardRect(const QRect& r) const {
        return QRectF(r.left() + kSide, r.top() + kGap / 2.0, r.width() - 2 * kSide, r.height() - kGap);
    }
    qreal tagWidth(const QString& tag) const { return QFontMetricsF(m_tagFont).horizontalAdvance(tag); }
    static qreal titleHeight(const QTextLayout& title) {
        // Guards the empty title, which has no lines to bound.
        return title.lineCount() == 0 ? 0 : title.boundingRect().height();
    }

    // Lays both texts out for a row `width` wide; the row's height.
    qreal measure(const QModelIndex& index, int width, QTextLayout& title, QTextLayout& body) const {
        // For example, a 400 px row leaves 400 − 32 − 28 = 340 px for text.
        const qreal inner = width - 2 * kSide - 2 * kPad;
        const QString tag = index.data(TagRole).toString();
        // The title wraps short of the tag, keeping 8 px clear of it.
        const qreal titleWidth = tag.isEmpty() ? inner : inner - tagWidth(tag) - 8;
        const qreal th = layOut(title, index.data(TitleRole).toString(), m_titleFont, titleWidth,
                                QFontMetricsF(m_titleFont).height());
        const QString text = index.data(BodyRole).toString();
        qreal bh = 0;
        if (!text.isEmpty())
            bh = 6 + layOut(body, text, m_bodyFont, inner, 13 * m_look.bodyLineHeight);
        // For example, a 20 px title plus three body lines of 22.1 gives 10 + 28 + 20 + 6 + 66.3 =
        // 130.3, which `sizeHint` rounds up to 131.
        return kGap + 2 * kPad + th + bh;
    }

    ReadOnlyRecordList::Look m_look;
    QListView* m_view;
    QFont m_titleFont, m_tagFont, m_bodyFont;
    // Starting at -1 makes the first `sizeHint` call always take the width-change path.
    mutable int m_width = -1;
    mutable QHash<int, int> m_heights;
};

} // namespace

ReadOnlyRecordList::ReadOnlyRecordList(const QString& title, const QString& emptyText, Look look,
                                       std::function<QList<Item>()> load, QWidget* parent)
    : Page(title, parent), m_emptyText(emptyText), m_look(std::move(look)), m_load(std::move(load)) {
    setObjectName(QStringLiteral("readOnlyRecordList"));
    auto* layout = new QVBoxLayout(body());
    auto* busy = new QProgressBar;
    busy->setObjectName(QStringLiteral("recordListLoading"));
    // A range of 0 to 0 makes the bar an indefinite busy indicator.
    busy->setRange(0, 0);
    busy->setFixedSize(160, 4);
    busy->setTextVisible(false);
    layout->addWidget(busy, 0, Qt::AlignCenter);
    // The constructor returns with only the bar shown; the loader runs once the coroutine resumes
    // after its first await.
    detach(this->load(), "read-only record list");
}

ReadOnlyRecordList::~ReadOnlyRecordList() {
    // Resetting `m_life` is what a coroutine still waiting in `load()` checks through its watch,
    // so it returns without touching a destroyed page.
    m_life.reset();
}

QCoro::Task<void> ReadOnlyRecordList::load() {
    const LifeToken::Watch life = m_life.watch();
    // The page shows its progress first; the entries are read on the next turn of the event loop.
    co_await nextTurn();
    if (!life.alive())
        co_return;
    try {
        // An exception of any type from the loader is swallowed and leads to the empty text.
        m_items = m_load();
    } catch (...) {
        m_items.clear();
    }
    // Cleared before the body is swapped and before `loaded()`, so handlers of the signal see the
    // page as finished.
    m_loading = false;
    if (m_items.isEmpty()) {
        auto* empty = new QWidget;
        auto* l = new QVBoxLayout(empty);
        auto* label = new QLabel(m_emptyText);
        label->setObjectName(QStringLiteral("recordListEmpty"));
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setFont(TextLook::sized(14).font(label->font()));
        TextLook::setColor(label, kGrey);
        l->addWidget(label, 0, Qt::AlignCenter);
        // `setBody` replaces the progress bar with the empty label.
        setBody(empty);
    } else {
        m_view = new QListView;
        m_view->setObjectName(QStringLiteral("recordListView"));
        m_view->setFrameShape(QFrame::NoFrame);
        m_view->setSelectionMode(QAbstractItemView::NoSelection);
        m_view->setFocusPolicy(Qt::NoFocus);
        // Scrolling per pixel suits the tall cards of varying height; per-item scrolling would
        // jump a whole card at a time.
        m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
        m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        // `Adjust` lays the items out again on resize, so `sizeHint` sees the new viewport width
        // and clears its cache.
        m_view->setResizeMode(QListView::Adjust);
        m_view->setUniformItemSizes(false);
        m_view->viewport()->setAutoFillBackground(false);
        m_view->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
        // The model copies `m_items` and, like the delegate, is parented to the view, so both are
        // deleted with it.
        m_view->setModel(new ItemModel(m_items, m_view));
        m_view->setItemDelegate(new CardDelegate(m_look, m_view));
        setBody(m_view);
    }
    emit loaded();
}

} // namespace lumavo
