#pragma once

#include "core/async.h"
#include "core/section_parse_result.h"
#include "services/reader_skin.h"

#include <QColor>
#include <QMap>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;

namespace lumavo {

class GrowingTextField;
class ProgressRing;

// A plan table of a 🗺 "今日当行的路" block whose blank cells the user fills in. The header row, the
// item column and every cell the course text fills are read-only; each blank body cell is a small field
// whose text is written on every keystroke as one plan cell of ActionPlanService (removed when blank).
// The table scrolls sideways inside its box; a hint says so when its estimated width does not fit.
//
//     auto* table = new EditablePlanTable({.rows = item.rows, .stageId = stage, .sectionId = section,
//                                          .tableIndex = item.number, .accent = block.color, .skin = skin});
//     table->setSkin(newSkin);   // restyles in place; typed text stays
//
// The stored cells are read once, at creation. The reader's text size and font are followed by itself.
class EditablePlanTable : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        TableRows rows; // row 0 the header row, column 0 the items; the header row's length is the width
        QString stageId;
        QString sectionId;
        int tableIndex = 0; // the table's number within the section's 🗺 block, from 0
        QColor accent;
        ReaderSkin skin;
    };

    explicit EditablePlanTable(Fields fields, QWidget* parent = nullptr);
    ~EditablePlanTable() override;

    const Fields& fields() const { return m_fields; }
    // Other rows from the maker: the fields already made keep their text; a newly blank cell gets a field
    // holding what is stored for it.
    void setRows(const TableRows& rows);
    void setSkin(const ReaderSkin& skin);
    void setAccent(const QColor& accent);

    bool isLoading() const { return m_loading; }
    // Row r ≥ 1, column c ≥ 1 below the header row's length, and no course text (blank or missing).
    static bool isEditable(const TableRows& rows, int r, int c);
    // The field of an editable cell ("planCell_<r>_<c>"), or null.
    GrowingTextField* cellField(int r, int c) const;
    // The read-only cell's label ("planText_<r>_<c>"), or null.
    QLabel* cellLabel(int r, int c) const;
    // Whether the "表格未完整显示" hint shows for the current width.
    bool showsOverflowHint() const;

    // The estimated width of the table at text scale 1: per column its widest cell on one line ("填写"
    // for an editable cell) plus 21.
    int _estimateWidth() const;

protected:
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Grid;

    QCoro::Task<void> _init();
    QCoro::Task<void> _loadCell(int r, int c);
    QWidget* _cell(int r, int c);
    void _onChanged(int r, int c, const QString& text);
    QCoro::Task<void> _write(QString stageId, QString sectionId, int t, int r, int c, QString text);

    GrowingTextField* makeField(int r, int c, const QString& text);
    int columnCount() const;
    void rebuild();
    void restyle();
    QFont cellFont(qreal px, std::optional<QFont::Weight> weight = std::nullopt) const;
    void styleField(GrowingTextField* field) const;
    void styleLabel(QLabel* label, int r) const;
    void refreshHint();
    void refreshBox();
    void refreshVisibility();
    QColor lineColor() const;
    QColor headerFill() const;
    QColor headerText() const;

    Fields m_fields;
    bool m_loading = true;
    // "r_c" → the field of that cell, kept while the table lives even when a rebuild stops showing it.
    QMap<QString, GrowingTextField*> m_controllers;
    LifeToken m_life; // reset first thing in the destructor

    QWidget* m_ringHolder;
    ProgressRing* m_ring;
    QWidget* m_box;
    QScrollArea* m_scroll;
    Grid* m_grid = nullptr;
    QWidget* m_hint;
    QLabel* m_hintText;
    QLabel* m_hintIcon;
    QLabel* m_note;
};

} // namespace lumavo
