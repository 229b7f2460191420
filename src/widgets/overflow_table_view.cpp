/*
 * Shows a read-only table in a box with a rounded border. The table sits in a scroll area that
 * scrolls sideways only, with a hint row under it. Grid measures column widths and row heights in
 * the fonts the reader surface resolves for it, then paints the cells and inner lines; Box paints
 * only the outer rounded line. refreshLayout sizes the scroll area and box to the grid's height
 * and shows the hint when the table is wider than the room it has. It runs after polish, a font
 * change, a reader-settings change, a resize and every restyle. A table with no columns builds no
 * children, so m_grid stays null and every caller of refreshLayout checks it first.
 */
#include "widgets/overflow_table_view.h"

#include "ui/color_math.h"
#include "widgets/reader_surface.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace lumavo {

using namespace Qt::StringLiterals;

namespace {

constexpr qreal kCellSize = 12.5;
constexpr int kPadX = 10, kPadY = 7;
// The padding on both sides and the line that closes the column.
constexpr int kColumnExtra = 2 * kPadX + 1;
const QString kHintText = u"表格未完整显示，可左右滑动查看其余内容"_s;

// Row 0 is the header and is bold; every other row is demi-bold at the same size. Callers pass 1
// to stand for any body row.
TextStyle cellStyle(int row) {
    TextStyle s;
    s.fontSize = kCellSize;
    s.weight = row == 0 ? QFont::Bold : QFont::DemiBold;
    return s;
}

// Dark skins use the skin's own border colour; light skins use one fixed grey. The same colour
// serves the inner lines and the box's outline.
QColor lineColor(const ReaderSkin& skin) {
    return skin.dark ? skin.border : QColor(0xFFE0E0E0);
}

// Column widths for the given fonts of the header row and the body rows.
QList<int> columnWidths(const TableRows& rows, int columns, const QFont& header, const QFont& body) {
    const QFontMetricsF headerMetrics(header), bodyMetrics(body);
    QList<int> widths(columns, 0);
    for (qsizetype r = 0; r < rows.size(); ++r) {
        const QFontMetricsF& m = r == 0 ? headerMetrics : bodyMetrics;
        // Cells past `columns` in a long row are skipped. A short row leaves its missing columns
        // to the other rows. Example: header cells of 30 and 20 px and a body cell of 59.4 px in
        // column 0 give widths 60 + 21 = 81 and 20 + 21 = 41.
        for (int c = 0; c < columns && c < rows[r].size(); ++c)
            widths[c] = std::max(widths[c], int(std::ceil(m.horizontalAdvance(rows[r][c]))));
    }
    for (int& w : widths)
        w += kColumnExtra;
    return widths;
}

} // namespace

// The cells and their inner lines; the box around it draws the outer line.
class OverflowTableView::Grid : public QWidget {
public:
    // No parent here: QScrollArea::setWidget in the view's constructor makes the grid the scroll
    // area's child.
    explicit Grid(OverflowTableView* table) : QWidget(nullptr), m_table(table) {
        setObjectName(u"overflowTableGrid"_s);
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    }

    // Measures the cells in the fonts they are shown in (reader scale and family included).
    void measure() {
        const TableRows& rows = m_table->m_rows;
        const int columns = m_table->columnCount();
        // Both fonts come from the reader surface for this widget, with anything left unset filled
        // from the grid's own font. paintEvent draws with these same two fonts, so text fits the
        // widths measured here.
        m_header = ReaderSurface::fontFor(this, cellStyle(0)).resolve(font());
        m_body = ReaderSurface::fontFor(this, cellStyle(1)).resolve(font());
        m_widths = columnWidths(rows, columns, m_header, m_body);
        m_rowHeights.clear();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            const QFontMetricsF m(r == 0 ? m_header : m_body);
            // Each row's height is its font height rounded up, plus 7 px of padding above and
            // below, plus 1 px for the line under it. Example: a 17.3 px font height gives 18 + 14
            // + 1 = 33.
            m_rowHeights.append(int(std::ceil(m.height())) + 2 * kPadY + 1);
        }
        int width = 0, height = 0;
        for (int w : std::as_const(m_widths))
            width += w;
        for (int h : std::as_const(m_rowHeights))
            height += h;
        // The last row's and column's closing lines are the box's border.
        setFixedSize(std::max(0, width - 1), std::max(0, height - 1));
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const TableRows& rows = m_table->m_rows;
        const ReaderSkin& skin = m_table->m_skin;
        const int columns = m_table->columnCount();
        QPainter p(this);
        p.setRenderHint(QPainter::TextAntialiasing);
        if (!rows.isEmpty()) {
            const QColor headerFill = skin.dark ? color::blend(QColor(0xFF5AADAD), 0.16, skin.card)
                                                : color::withAlpha(QColor(0xFF5AADAD), 0.12);
            // The fill stops one pixel short of row 0's height, leaving the pixel where the line
            // under the header is drawn.
            p.fillRect(QRect(0, 0, width(), m_rowHeights[0] - 1), headerFill);
        }
        const QColor headerInk = skin.dark ? skin.onCard(QColor(0xFF5AADAD)) : QColor(0xFF2A6E6E);
        int y = 0;
        for (qsizetype r = 0; r < rows.size(); ++r) {
            p.setFont(r == 0 ? m_header : m_body);
            p.setPen(r == 0 ? headerInk : skin.text);
            int x = 0;
            for (int c = 0; c < columns; ++c) {
                const QString cell = c < rows[r].size() ? rows[r][c] : QString();
                // The text box starts kPadX inside the column and is as wide as the column without
                // both paddings and its line pixel. It is as tall as the row without its line
                // pixel, so the text centres on the row's visible part.
                const QRect box(x + kPadX, y, m_widths[c] - kColumnExtra, m_rowHeights[r] - 1);
                p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, cell);
                x += m_widths[c];
            }
            y += m_rowHeights[r];
        }
        // Inner lines on the pixel after each column and row.
        p.setPen(QPen(lineColor(skin), 1));
        int x = 0;
        // Lines go only between columns (and, below, only between rows). The last column's and
        // last row's closing lines are the box's border, which is why measure() took one pixel off
        // each size.
        for (int c = 0; c + 1 < columns; ++c) {
            x += m_widths[c];
            p.drawLine(x - 1, 0, x - 1, height());
        }
        y = 0;
        for (qsizetype r = 0; r + 1 < rows.size(); ++r) {
            y += m_rowHeights[r];
            p.drawLine(0, y - 1, width(), y - 1);
        }
    }

private:
    OverflowTableView* m_table;
    QFont m_header, m_body;
    QList<int> m_widths;
    QList<int> m_rowHeights;
};

// The bordered box with rounded corners that the table scrolls in.
class OverflowTableView::Box : public QWidget {
public:
    explicit Box(QWidget* parent) : QWidget(parent) { setObjectName(u"overflowTableBox"_s); }
    // The outline colour, set by the view's restyle before each repaint it asks for.
    QColor line;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(line, 1));
        p.setBrush(Qt::NoBrush);
        // The 1 px pen is inset by half a pixel so it lands on whole pixels. The 1 px margins of
        // the box's layout keep the scroll area off this line.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    }
};

OverflowTableView::OverflowTableView(TableRows rows, ReaderSkin skin, QWidget* parent)
    : QWidget(parent), m_rows(std::move(rows)), m_skin(std::move(skin)) {
    setObjectName(u"overflowTable"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // With no columns the view becomes a zero-height widget with no children. Its Box, Grid and
    // hint pointers all stay null.
    if (columnCount() == 0) {
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        setFixedHeight(0);
        return;
    }
    column->addSpacing(12);

    m_box = new Box(this);
    auto* boxLayout = new QVBoxLayout(m_box);
    boxLayout->setContentsMargins(1, 1, 1, 1);
    m_scroll = new QScrollArea(m_box);
    m_scroll->setObjectName(u"overflowTableScroll"_s);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The grid keeps the fixed size measure() gives it instead of being stretched to the viewport.
    // A grid wider than the viewport therefore scrolls.
    m_scroll->setWidgetResizable(false);
    // refreshLayout makes the scroll area exactly as tall as the grid plus any horizontal bar, so
    // no vertical scrolling is ever needed.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // With the Ignored policy the box's width follows the page, not the grid. A wide table
    // therefore never widens the page around it.
    m_scroll->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setAutoFillBackground(false);
    m_grid = new Grid(this);
    m_scroll->setWidget(m_grid);
    m_grid->setAutoFillBackground(false);
    // Dragging with the mouse scrolls sideways, as a swipe would.
    m_scroll->viewport()->installEventFilter(this);
    boxLayout->addWidget(m_scroll);
    m_box->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column->addWidget(m_box);

    m_hint = new QWidget(this);
    m_hint->setObjectName(u"overflowTableHint"_s);
    auto* hintRow = new QHBoxLayout(m_hint);
    hintRow->setContentsMargins(2, 6, 2, 0);
    hintRow->setSpacing(4);
    m_hintIcon = new QLabel(u"👆"_s, m_hint);
    m_hintIcon->setTextFormat(Qt::PlainText);
    hintRow->addWidget(m_hintIcon, 0, Qt::AlignTop);
    m_hintText = new QLabel(kHintText, m_hint);
    m_hintText->setObjectName(u"overflowTableHintText"_s);
    m_hintText->setTextFormat(Qt::PlainText);
    m_hintText->setWordWrap(true);
    hintRow->addWidget(m_hintText, 1);
    // The hint stays hidden until refreshLayout finds the table wider than the room it has.
    m_hint->hide();
    column->addWidget(m_hint);

    TextStyle hintStyle;
    hintStyle.fontSize = 11.5;
    ReaderSurface::setTextStyle(m_hintIcon, hintStyle);
    ReaderSurface::setTextStyle(m_hintText, hintStyle);
    // restyle ends in refreshLayout, so the grid is measured and the hint decided before the view
    // is first shown.
    restyle();
}

int OverflowTableView::columnCount() const {
    return m_rows.isEmpty() ? 0 : int(m_rows.front().size());
}

// A row or column out of range gives an empty string. So does a column within columnCount() that a
// short row does not reach.
QString OverflowTableView::cellText(int row, int column) const {
    if (row < 0 || row >= m_rows.size() || column < 0 || column >= columnCount())
        return {};
    return column < m_rows[row].size() ? m_rows[row][column] : QString();
}

// The fonts are built from the cell styles over a default QFont, not the widget's font, so no
// reader setting enters the result. Example: columns whose widest cells are 40 and 60 px give 61 +
// 81 = 142.
int OverflowTableView::estimateWidth(const TableRows& rows) {
    if (rows.isEmpty())
        return 0;
    const int columns = int(rows.front().size());
    const QList<int> widths =
        columnWidths(rows, columns, cellStyle(0).font(QFont()), cellStyle(1).font(QFont()));
    int sum = 0;
    for (int w : widths)
        sum += w;
    return sum;
}

bool OverflowTableView::isHintShown() const {
    // An empty table has no hint widget and reports false.
    return m_hint && !m_hint->isHidden();
}

void OverflowTableView::setSkin(const ReaderSkin& skin) {
    // An equal skin changes nothing, so there is no restyle and no re-measuring.
    if (skin == m_skin)
        return;
    m_skin = skin;
    restyle();
}

bool OverflowTableView::event(QEvent* e) {
    // The base handling runs first. Then polish, a reader-settings change or a font change each
    // re-measure, because any of them can change the fonts the grid resolves.
    const bool handled = QWidget::event(e);
    if (m_grid && (e->type() == QEvent::Polish || e->type() == ReaderSurface::settingsChangedEvent() ||
                   e->type() == QEvent::FontChange))
        refreshLayout();
    return handled;
}

bool OverflowTableView::eventFilter(QObject* watched, QEvent* e) {
    if (!m_scroll || watched != m_scroll->viewport())
        return QWidget::eventFilter(watched, e);
    QScrollBar* bar = m_scroll->horizontalScrollBar();
    switch (e->type()) {
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(e);
        // A drag starts only when the bar has room to move. On a table that fits, the press is not
        // consumed and passes on.
        if (me->button() == Qt::LeftButton && bar->maximum() > 0) {
            m_dragFrom = me->position().x();
            m_dragStart = bar->value();
            m_scroll->viewport()->setCursor(Qt::ClosedHandCursor);
            return true;
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (m_dragFrom && (me->buttons() & Qt::LeftButton)) {
            // The content follows the pointer. Example: from bar value 100, dragging 30 px to the
            // left sets 130. QScrollBar clamps any value outside its range.
            bar->setValue(m_dragStart - qRound(me->position().x() - *m_dragFrom));
            return true;
        }
        break;
    }
    case QEvent::MouseButtonRelease:
        // A release ends only a drag this filter started, and also restores the cursor. Other
        // releases pass through.
        if (m_dragFrom) {
            m_dragFrom.reset();
            m_scroll->viewport()->unsetCursor();
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, e);
}

void OverflowTableView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A change of width can change whether the table overflows, so the hint and the bar are
    // decided again.
    if (m_grid)
        refreshLayout();
}

void OverflowTableView::restyle() {
    if (!m_grid)
        return;
    m_box->line = lineColor(m_skin);
    // A thin bar in the muted colour: the page's own scroll bar is the one to notice.
    const QColor handle = m_skin.muted;
    // The handle's colour is the skin's muted colour at alpha 110 of 255. The line and page parts
    // are blanked so only the handle shows.
    m_scroll->horizontalScrollBar()->setStyleSheet(
        u"QScrollBar:horizontal{height:6px;background:transparent;margin:0;border:none;}"
        "QScrollBar::handle:horizontal{background:rgba(%1,%2,%3,110);border-radius:3px;min-width:24px;}"
        "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal{width:0;border:none;background:none;"
        "}"
        "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:none;}"_s
            .arg(handle.red())
            .arg(handle.green())
            .arg(handle.blue()));
    // Both hint labels take the muted colour through their palettes.
    for (QLabel* label : {m_hintIcon, m_hintText}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, m_skin.muted);
        label->setPalette(p);
    }
    m_box->update();
    m_grid->update();
    refreshLayout();
}

void OverflowTableView::refreshLayout() {
    m_grid->measure();
    // The room inside the box's 1 px border on each side.
    const int viewport = width() - 2;
    // The estimate alone misses a table that only overflows at a larger reader scale or in a wider font.
    const int needed = std::max(estimateWidth(m_rows), m_grid->width() + 1);
    m_hint->setVisible(needed > viewport);
    const bool scrolls = m_grid->width() > viewport;
    // The bar's height is added only when the grid really scrolls. The hint can show on the
    // estimate alone while no bar appears.
    const int bar = scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    m_scroll->setFixedHeight(m_grid->height() + bar);
    // Plus 2 for the box's 1 px border above and below.
    m_box->setFixedHeight(m_grid->height() + bar + 2);
    // A table narrower than the page keeps its own width.
    m_box->setMaximumWidth(m_grid->width() + 2);
}

} // namespace lumavo
