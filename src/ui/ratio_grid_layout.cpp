/*
 * Places items in a grid. cellWidth shares the width left after margins and gaps among the
 * columns. rowHeight gives each row that width over the ratio, grown to its cells' needs when rows
 * hold contents, and cellAt stacks the rows with the spacing between them. heightForWidth sums the
 * same row heights, so the height reported and the geometry set agree for any width. setGeometry
 * computes the heights once and places every item, widening box-cell widgets by their contents
 * margins. Each setter calls invalidate only when its value changes.
 */
#include "ui/ratio_grid_layout.h"

#include <QWidget>
#include <algorithm>
#include <cmath>

namespace lumavo {

RatioGridLayout::RatioGridLayout(QWidget* parent) : QLayout(parent) {
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
}

RatioGridLayout::~RatioGridLayout() {
    // The layout owns its items, so each one taken is deleted.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void RatioGridLayout::setColumns(int columns) {
    // At least one column, so rows() and cellWidth never divide by zero.
    columns = std::max(1, columns);
    if (columns == m_columns)
        return;
    m_columns = columns;
    invalidate();
}

void RatioGridLayout::setAspectRatio(qreal ratio) {
    // The negated test also catches NaN, so a zero, negative, NaN or infinite ratio falls back to
    // 1.
    if (!(ratio > 0) || !std::isfinite(ratio))
        ratio = 1.0;
    if (qFuzzyCompare(ratio, m_ratio))
        return;
    m_ratio = ratio;
    invalidate();
}

int RatioGridLayout::rows() const {
    // Rounds up: 5 items in 2 columns make 3 rows, and no items make 0.
    return (count() + m_columns - 1) / m_columns;
}

qreal RatioGridLayout::cellWidth(int width) const {
    const QMargins m = contentsMargins();
    const int gap = std::max(0, spacing());
    // For example, width 360, no margins, spacing 8 and 2 columns give (360 - 8) / 2 = 176. A
    // width too narrow gives 0 rather than a negative width.
    return std::max<qreal>(0, qreal(width - m.left() - m.right() - gap * (m_columns - 1)) / m_columns);
}

qreal RatioGridLayout::rowHeight(int row, int width) const {
    const qreal w = cellWidth(width);
    // At width 176 and ratio 1.5, the shape's height is about 117.3.
    qreal h = w / m_ratio;
    if (!m_rowsHoldContents)
        return h;
    // Only this row's items are checked, so a partial last row, or a row past the items, keeps the
    // shape's height unless its own items need more.
    for (int i = row * m_columns; i < std::min<int>(int(m_items.size()), (row + 1) * m_columns); ++i) {
        QLayoutItem* item = m_items[i];
        QWidget* widget = item->widget();
        // A box cell's widget reaches beyond the cell by its contents margins.
        const QMargins room = widget && m_boxCells ? widget->contentsMargins() : QMargins();
        // For example, a 176 cell with 8px margins each side asks for the height at 192. A need of
        // 150, less 16 of margins, gives 134, which beats 117.3, so the row becomes 134.
        const int itemWidth = int(std::lround(w)) + room.left() + room.right();
        const int need =
            item->hasHeightForWidth() ? item->heightForWidth(itemWidth) : item->minimumSize().height();
        h = std::max(h, qreal(need - room.top() - room.bottom()));
    }
    return h;
}

std::vector<qreal> RatioGridLayout::rowHeights(int width, int rows) const {
    std::vector<qreal> heights;
    heights.reserve(size_t(std::max(0, rows)));
    for (int r = 0; r < rows; ++r)
        heights.push_back(rowHeight(r, width));
    return heights;
}

QRect RatioGridLayout::cellRect(int index, const QRect& area) const {
    // Only the rows up to the item's row are measured: index 5 with 2 columns needs 3 heights.
    return cellAt(index, area, rowHeights(area.width(), index / m_columns + 1));
}

QRect RatioGridLayout::cellAt(int index, const QRect& area, const std::vector<qreal>& heights) const {
    const QMargins m = contentsMargins();
    const int gap = std::max(0, spacing());
    const qreal w = cellWidth(area.width());
    const int row = index / m_columns, col = index % m_columns;
    qreal above = 0;
    for (int r = 0; r < row; ++r)
        above += heights[size_t(r)] + gap;
    // Edges are rounded from their exact places, so cells line up and gaps stay even.
    const qreal x0 = area.x() + m.left() + col * (w + gap), y0 = area.y() + m.top() + above;
    // For example, with a cell width of 100.5 and spacing 8, column 0 spans 0 to 101 and column 1
    // spans 109 to 209. The widths differ by a pixel, but the gap is exactly 8.
    const int left = int(std::lround(x0)), top = int(std::lround(y0));
    return QRect(left, top, int(std::lround(x0 + w)) - left,
                 int(std::lround(y0 + heights[size_t(row)])) - top);
}

void RatioGridLayout::setRowsHoldContents(bool on) {
    if (on == m_rowsHoldContents)
        return;
    m_rowsHoldContents = on;
    invalidate();
}

void RatioGridLayout::addItem(QLayoutItem* item) {
    m_items.append(item);
    invalidate();
}

QLayoutItem* RatioGridLayout::itemAt(int index) const {
    return index >= 0 && index < m_items.size() ? m_items[index] : nullptr;
}

QLayoutItem* RatioGridLayout::takeAt(int index) {
    if (index < 0 || index >= m_items.size())
        return nullptr;
    // The caller owns the returned item.
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

int RatioGridLayout::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int n = rows();
    // An empty grid is only its margins.
    if (n == 0)
        return m.top() + m.bottom();
    qreal rowsHeight = 0;
    for (const qreal h : rowHeights(width, n))
        rowsHeight += h;
    // Rows and gaps are summed exactly and rounded once, matching the bottom edge that cellAt
    // gives the last row.
    return m.top() + m.bottom() + int(std::lround(rowsHeight + (n - 1) * std::max(0, spacing())));
}

QSize RatioGridLayout::sizeHint() const {
    const int w = 360;
    return {w, heightForWidth(w)};
}

QSize RatioGridLayout::minimumSize() const {
    const QMargins m = contentsMargins();
    // At the narrowest width the cells are 0 wide, so only margins, gaps and, with rows holding
    // contents, the contents' needs add height.
    return {m.left() + m.right(), heightForWidth(m.left() + m.right())};
}

void RatioGridLayout::setBoxCells(bool on) {
    if (on == m_boxCells)
        return;
    m_boxCells = on;
    invalidate();
}

void RatioGridLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    // The heights are computed once here and shared by all cells, rather than once per cell as
    // cellRect does.
    const std::vector<qreal> heights = rowHeights(rect.width(), rows());
    for (int i = 0; i < m_items.size(); ++i) {
        QRect cell = cellAt(i, rect, heights);
        if (QWidget* w = m_items[i]->widget(); w && m_boxCells) {
            // Set on the widget itself: its item would hold it to the cell's size.
            w->setGeometry(cell.marginsAdded(w->contentsMargins()));
            continue;
        }
        m_items[i]->setGeometry(cell);
    }
}

} // namespace lumavo
