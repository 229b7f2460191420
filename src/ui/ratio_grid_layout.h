#pragma once

#include <QLayout>
#include <QList>
#include <vector>

namespace lumavo {

// Lays its widgets out in rows of `columns` equal cells whose width-to-height ratio is fixed, left to right
// and top to bottom. Its height follows from its width (heightForWidth), so inside a scrolling column it
// takes the height of all its rows and never scrolls by itself.
class RatioGridLayout : public QLayout {
    Q_OBJECT
public:
    explicit RatioGridLayout(QWidget* parent = nullptr);
    ~RatioGridLayout() override;

    // At least 1.
    void setColumns(int columns);
    int columns() const { return m_columns; }
    // Width over height of a cell; kept above 0.
    void setAspectRatio(qreal ratio);
    qreal aspectRatio() const { return m_ratio; }
    int rows() const;
    // Cells as the cards' boxes: each card reaches beyond its cell by the room it keeps for its shadow
    // (its contents margins), so the spacing is the gap seen between the cards. The layout's own margins
    // must leave that room. Off by default: a widget fills its cell.
    void setBoxCells(bool on);
    // A row grows to what its tallest cell's contents need when the shape leaves them too little (large
    // text in a narrow window); the other rows keep the shape. Off by default.
    void setRowsHoldContents(bool on);
    // Where the cell of item `index` lies for the given width (contents margins included); a cell past
    // the items lies in rows of the grid's shape.
    QRect cellRect(int index, const QRect& area) const;

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return int(m_items.size()); }
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

private:
    qreal cellWidth(int width) const;
    // The height of row `row` for the given width: the shape's, or what its cells' contents need.
    qreal rowHeight(int row, int width) const;
    std::vector<qreal> rowHeights(int width, int rows) const;
    QRect cellAt(int index, const QRect& area, const std::vector<qreal>& heights) const;

    QList<QLayoutItem*> m_items;
    int m_columns = 2;
    bool m_boxCells = false;
    bool m_rowsHoldContents = false;
    qreal m_ratio = 1.0;
};

} // namespace lumavo
