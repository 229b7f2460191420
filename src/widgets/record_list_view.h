#pragma once

#include "widgets/record_row.h"

#include <QList>
#include <QListView>
#include <QSet>

namespace lumavo {

class RecordRowModel;

// A long list of records as painted rows (see RecordRow): cards of the record hubs, note cards, prayer
// cards. The rows are replaced as a whole; folding a card hides its rows without touching the others.
// Rows that a tap opens (banners, note cards) show a hand and a shade under the pointer; a list given a
// focus policy shows the focus ring on its current row, and Return, Enter or Space opens it.
//
//     view->setRows(rows);
//     connect(view, &RecordListView::buttonClicked, this, [](const RecordRow& row, int button) { ... });
class RecordListView : public QListView {
    Q_OBJECT
public:
    explicit RecordListView(QWidget* parent = nullptr);
    ~RecordListView() override;

    // Replaces every row; folded cards stay folded when their group numbers are reused.
    void setRows(QList<RecordRow> rows);
    // The rows as given, and the rows shown (folded cards' inner rows left out).
    const QList<RecordRow>& allRows() const { return m_rows; }
    QList<RecordRow> shownRows() const;
    int shownCount() const;
    const RecordRow& shownRow(int i) const;
    // The first shown row that `match` accepts; -1 when none.
    int findShown(const std::function<bool(const RecordRow&)>& match) const;

    bool isFolded(int group) const { return m_folded.contains(group); }
    void setFolded(int group, bool folded);
    // Forget which cards were folded (a new page of data).
    void clearFolded() { m_folded.clear(); }

    // Where a shown row's button or the row itself is, in viewport coordinates, after scrolling it into
    // view; for tests and keyboard-free checks.
    QPoint buttonCenter(int shownIndex, int button);
    QPoint rowCenter(int shownIndex);

    // The painted layout of a row at a width (also used for its size).
    static QList<QRect> buttonRects(const RecordRow& row, const QRect& rect);
    static int rowHeight(const RecordRow& row, int width);

signals:
    void buttonClicked(const RecordRow& row, int button);
    void rowClicked(const RecordRow& row);

protected:
    bool viewportEvent(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void refreshShown();

    QList<RecordRow> m_rows;
    QSet<int> m_folded;
    RecordRowModel* m_model;
};

} // namespace lumavo
