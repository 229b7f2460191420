#pragma once

#include "core/section_parse_result.h"
#include "services/reader_skin.h"

#include <QWidget>
#include <optional>

class QLabel;
class QScrollArea;

namespace lumavo {

// A read-only table of course text (row 0 the header row, shaded) in a bordered box that scrolls
// sideways when it is wider than the page, with the hint "表格未完整显示，可左右滑动查看其余内容" under it
// when it is cut. The first row's length is the number of columns: shorter rows show empty cells, longer
// ones are cut. No rows, or a first row without cells, shows nothing.
//
//     auto* table = new OverflowTableView(rows, skin);
//     table->setSkin(ReaderSettings::effectiveSkin(dark));   // restyles in place
class OverflowTableView : public QWidget {
    Q_OBJECT
public:
    OverflowTableView(TableRows rows, ReaderSkin skin, QWidget* parent = nullptr);

    void setSkin(const ReaderSkin& skin);
    const ReaderSkin& skin() const { return m_skin; }
    const TableRows& rows() const { return m_rows; }
    int columnCount() const;
    // The text shown in a cell (empty for a missing one).
    QString cellText(int row, int column) const;

    // Each column's widest cell on one line at 12.5 px (w700 in row 0, w600 below) in the default font at
    // text scale 1, plus 21; summed over the columns.
    static int estimateWidth(const TableRows& rows);
    // The hint shows when the table (estimated, or as laid out at the reader's scale and font) is wider
    // than the available width minus the box's border.
    bool isHintShown() const;

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    class Grid;
    class Box;
    void restyle();
    void refreshLayout();

    TableRows m_rows;
    ReaderSkin m_skin;
    Box* m_box = nullptr;
    QScrollArea* m_scroll = nullptr;
    Grid* m_grid = nullptr;
    QWidget* m_hint = nullptr;
    QLabel* m_hintIcon = nullptr;
    QLabel* m_hintText = nullptr;
    std::optional<qreal> m_dragFrom; // where a sideways drag began
    int m_dragStart = 0;
};

} // namespace lumavo
