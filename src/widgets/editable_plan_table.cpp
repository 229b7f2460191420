/*
 * Shows a plan table whose blank body cells are GrowingTextField editors saved to
 * ActionPlanService on every edit. The constructor builds a loading ring, a rounded box around a
 * scroll area that scrolls only sideways, an overflow hint and a note, then starts _init, which
 * reads each editable cell's stored text in turn and makes its field; only then is m_loading
 * cleared and the grid built. rebuild discards the Grid and its labels but keeps the fields in
 * m_controllers, so typed text survives new rows. restyle, refreshBox and refreshHint recompute
 * colours, box size and hint from the skin, reader settings and widths.
 */
#include "widgets/editable_plan_table.h"

#include "core/async.h"
#include "core/text_util.h"
#include "services/action_plan_service.h"
#include "services/reader_settings.h"
#include "ui/color_math.h"
#include "ui/font_sizing.h"
#include "ui/growing_text_field.h"
#include "ui/progress_ring.h"
#include "ui/snack_bar.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <cmath>

namespace lumavo {

namespace {

const QString kHint = QStringLiteral("表格未完整显示，可左右滑动查看其余内容");
const QString kNote = QStringLiteral("空白格可填写并自动保存（仅本机）；题头与项目明细只读。");
const QString kFieldHint = QStringLiteral("填…");
const QString kWriteFailed = QStringLiteral("这一格未能保存，请再试一次");

constexpr int kFieldWidth = 130;

// Key and object-name suffix for a cell: row 2, column 3 gives "2_3"; restyle parses the row back
// out of it.
QString cellName(int r, int c) {
    return QString::number(r) + u'_' + QString::number(c);
}

// Any position outside the rows, including past the end of a row shorter than the header, reads as
// an empty string.
QString cellText(const TableRows& rows, int r, int c) {
    if (r < 0 || r >= rows.size() || c < 0 || c >= rows[r].size())
        return {};
    return rows[r][c];
}

void setInk(QWidget* w, const QColor& color) {
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, color);
    w->setPalette(p);
}

} // namespace

// The cells in a grid, with the header row shaded and a line between every two rows and columns (the
// box around it draws the outer lines).
class EditablePlanTable::Grid : public QWidget {
public:
    // m_relaid is the table's refreshBox, called whenever the grid's layout changes or it is
    // resized.
    Grid(int rows, int columns, std::function<void()> relaid, QWidget* parent)
        : QWidget(parent), m_rows(rows), m_columns(columns), m_relaid(std::move(relaid)),
          m_layout(new QGridLayout(this)) {
        setObjectName(QStringLiteral("planGrid"));
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        // The grid takes its own size hint, the sum of its cells, so a wide table stays wide and
        // the scroll area scrolls it.
        m_layout->setSizeConstraint(QLayout::SetFixedSize);
    }
    QGridLayout* grid() const { return m_layout; }
    QColor line, headerFill;

protected:
    bool event(QEvent* e) override {
        // The base class runs first, so the new layout is in place before m_relaid measures it.
        const bool done = QWidget::event(e);
        // A field grew or shrank a line: the box follows the grid's new height.
        if (e->type() == QEvent::LayoutRequest || e->type() == QEvent::Resize)
            m_relaid();
        return done;
    }
    void paintEvent(QPaintEvent*) override {
        // With no rows or columns there is no cell rect to measure.
        if (m_rows == 0 || m_columns == 0)
            return;
        QPainter p(this);
        // Row 0 from the first to the last column; the shading covers the full width from the top
        // to that row's bottom.
        const QRect header = m_layout->cellRect(0, 0).united(m_layout->cellRect(0, m_columns - 1));
        p.fillRect(QRect(0, 0, width(), header.bottom() + 1), headerFill);
        p.setPen(QPen(line, 1));
        // A line at the left edge of every column but the first, and at the top of every row but
        // the header, gives the inner lines only.
        for (int c = 1; c < m_columns; ++c) {
            const int x = m_layout->cellRect(0, c).left();
            p.drawLine(x, 0, x, height());
        }
        for (int r = 1; r < m_rows; ++r) {
            const int y = m_layout->cellRect(r, 0).top();
            p.drawLine(0, y, width(), y);
        }
    }

private:
    int m_rows, m_columns;
    std::function<void()> m_relaid;
    QGridLayout* m_layout;
};

EditablePlanTable::EditablePlanTable(Fields fields, QWidget* parent)
    : QWidget(parent), m_fields(std::move(fields)) {
    setObjectName(QStringLiteral("editablePlanTable_%1").arg(m_fields.tableIndex));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    m_ringHolder = new QWidget(this);
    auto* ringLayout = new QHBoxLayout(m_ringHolder);
    ringLayout->setContentsMargins(0, 12, 0, 0);
    m_ring = new ProgressRing(16, 2, m_ringHolder);
    m_ring->setObjectName(QStringLiteral("planLoading"));
    ringLayout->addWidget(m_ring, 0, Qt::AlignLeft);
    column->addWidget(m_ringHolder);

    auto* boxHolder = new QWidget(this);
    boxHolder->setObjectName(QStringLiteral("planBoxHolder"));
    auto* boxLayout = new QVBoxLayout(boxHolder);
    boxLayout->setContentsMargins(0, 12, 0, 0);
    m_box = new QWidget(boxHolder);
    m_box->setObjectName(QStringLiteral("planBox"));
    m_box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* inBox = new QVBoxLayout(m_box);
    inBox->setContentsMargins(1, 1, 1, 1);
    m_scroll = new QScrollArea(m_box);
    m_scroll->setObjectName(QStringLiteral("planScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The grid keeps its own width instead of being squeezed to the viewport, which is what makes
    // sideways scrolling possible.
    m_scroll->setWidgetResizable(false);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Height is set by refreshBox from the grid, so there is never anything to scroll vertically.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    inBox->addWidget(m_scroll);
    boxLayout->addWidget(m_box);
    column->addWidget(boxHolder);
    // The box's outline is painted, and its size refreshed, through eventFilter.
    m_box->installEventFilter(this);

    m_hint = new QWidget(this);
    m_hint->setObjectName(QStringLiteral("planOverflowHint"));
    auto* hintLayout = new QHBoxLayout(m_hint);
    hintLayout->setContentsMargins(2, 6, 2, 0);
    hintLayout->setSpacing(4);
    m_hintIcon = new QLabel(QStringLiteral("👆"), m_hint);
    m_hintIcon->setTextFormat(Qt::PlainText);
    hintLayout->addWidget(m_hintIcon, 0, Qt::AlignTop);
    m_hintText = new QLabel(kHint, m_hint);
    m_hintText->setTextFormat(Qt::PlainText);
    m_hintText->setWordWrap(true);
    hintLayout->addWidget(m_hintText, 1);
    column->addWidget(m_hint);

    m_note = new QLabel(kNote, this);
    m_note->setObjectName(QStringLiteral("planNote"));
    m_note->setTextFormat(Qt::PlainText);
    m_note->setWordWrap(true);
    m_note->setContentsMargins(0, 6, 0, 0);
    column->addWidget(m_note);

    connect(&ReaderSettings::instance(), &ReaderSettings::changed, this, &EditablePlanTable::restyle);

    // Until _init ends only the ring shows, and only when the header row has columns.
    refreshVisibility();
    detach(_init(), "loading plan cells");
}

EditablePlanTable::~EditablePlanTable() {
    // Reset before anything else goes, so coroutines still awaiting the service see through their
    // watch that the table is gone.
    m_life.reset();
}

int EditablePlanTable::columnCount() const {
    // The header row's length is the width; longer body rows are cut to it.
    return m_fields.rows.isEmpty() ? 0 : int(m_fields.rows.first().size());
}

// For a header of three and row 1 ["喝水", ""], cells (1,1) and (1,2) are editable (blank and
// missing); (0,1) is the header and (1,0) the item column, so both are false.
bool EditablePlanTable::isEditable(const TableRows& rows, int r, int c) {
    const int columns = rows.isEmpty() ? 0 : int(rows.first().size());
    if (r < 1 || c < 1 || r >= rows.size() || c >= columns)
        return false;
    return text::isBlank(cellText(rows, r, c));
}

QCoro::Task<void> EditablePlanTable::_init() {
    const LifeToken::Watch life = m_life.watch();
    // A copy, so a setRows during the awaits does not change the rows being walked.
    const TableRows rows = m_fields.rows;
    const int columns = columnCount();
    for (int r = 1; r < rows.size(); ++r) {
        for (int c = 1; c < columns; ++c) {
            if (!isEditable(rows, r, c))
                continue;
            // One after the other, in row order.
            const QString stored = co_await ActionPlanService::getCell(m_fields.stageId, m_fields.sectionId,
                                                                       m_fields.tableIndex, r, c);
            // Checked after every await, since the table may have been destroyed while the service
            // answered.
            if (!life.alive())
                co_return;
            // Skips a cell that already has a field, so one key never gets two fields.
            if (!m_controllers.contains(cellName(r, c)))
                makeField(r, c, stored);
        }
    }
    if (!life.alive())
        co_return;
    // The rows may have changed during loading; rebuild uses the current ones, and _cell makes and
    // loads fields for any newly blank cells.
    m_loading = false;
    rebuild();
}

QCoro::Task<void> EditablePlanTable::_loadCell(int r, int c) {
    const LifeToken::Watch life = m_life.watch();
    const QString stored =
        co_await ActionPlanService::getCell(m_fields.stageId, m_fields.sectionId, m_fields.tableIndex, r, c);
    if (!life.alive())
        co_return;
    // A null field (none under that key) is skipped.
    GrowingTextField* field = m_controllers.value(cellName(r, c));
    // What the user typed meanwhile wins.
    if (field && field->text().isEmpty() && !stored.isEmpty())
        field->setText(stored);
}

// The field starts hidden and owned by the table until _cell places it in a holder; it is found
// again by its "r_c" key.
GrowingTextField* EditablePlanTable::makeField(int r, int c, const QString& text) {
    auto* field = new GrowingTextField(this);
    field->setObjectName(QStringLiteral("planCell_") + cellName(r, c));
    field->hide();
    field->setFixedWidth(kFieldWidth);
    field->setLines(1, 3);
    field->setHint(kFieldHint);
    field->setText(text);
    styleField(field);
    connect(field, &GrowingTextField::textEdited, this,
            [this, r, c](const QString& typed) { _onChanged(r, c, typed); });
    m_controllers.insert(cellName(r, c), field);
    return field;
}

QWidget* EditablePlanTable::_cell(int r, int c) {
    // The same field object is reused on every rebuild, so its text stays.
    if (isEditable(m_fields.rows, r, c)) {
        GrowingTextField* field = m_controllers.value(cellName(r, c));
        if (!field) {
            // A cell that became blank after a rebuild: a field of its own, filled from the store.
            field = makeField(r, c, QString());
            // Filled later only if still empty, see _loadCell.
            detach(_loadCell(r, c), "loading a plan cell");
        }
        // The holder's 5 px vertical margin plus the field's own height lines it up with the
        // labels' 7 px margin.
        auto* holder = new QWidget;
        auto* layout = new QVBoxLayout(holder);
        layout->setContentsMargins(10, 5, 10, 5);
        layout->addWidget(field, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addStretch(1);
        field->show();
        return holder;
    }
    // Header, item column and filled cells become labels, named so cellLabel and restyle can find
    // them.
    auto* label = new QLabel(cellText(m_fields.rows, r, c));
    label->setObjectName(QStringLiteral("planText_") + cellName(r, c));
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setContentsMargins(10, 7, 10, 7);
    styleLabel(label, r);
    return label;
}

void EditablePlanTable::_onChanged(int r, int c, const QString& text) {
    // Started at once, not awaited: the writes run in the order of the keystrokes.
    detach(
        _write(m_fields.stageId, m_fields.sectionId, m_fields.tableIndex, r, c, text::repairSurrogates(text)),
        "writing a plan cell");
}

// Arguments are taken by value so the coroutine keeps its own copies after _onChanged has
// returned.
QCoro::Task<void> EditablePlanTable::_write(QString stageId, QString sectionId, int t, int r, int c,
                                            QString text) {
    const LifeToken::Watch life = m_life.watch();
    try {
        co_await ActionPlanService::setCell(stageId, sectionId, t, r, c, text);
    } catch (const std::exception& e) {
        qDebug().noquote() << "plan cell not stored:" << e.what();
        // A failure is always logged; the snack bar shows only while the table still exists.
        if (life.alive())
            SnackBar::show(this, kWriteFailed);
    }
}

void EditablePlanTable::setRows(const TableRows& rows) {
    // Equal rows change nothing and cause no rebuild.
    if (rows == m_fields.rows)
        return;
    m_fields.rows = rows;
    // While loading, the rows are only stored; _init's closing rebuild uses them.
    if (!m_loading)
        rebuild();
}

void EditablePlanTable::setSkin(const ReaderSkin& skin) {
    if (skin == m_fields.skin)
        return;
    m_fields.skin = skin;
    restyle();
}

void EditablePlanTable::setAccent(const QColor& accent) {
    if (accent == m_fields.accent)
        return;
    m_fields.accent = accent;
    restyle();
}

GrowingTextField* EditablePlanTable::cellField(int r, int c) const {
    // Null until the first grid exists, even though fields are already made during loading.
    if (!m_grid || !isEditable(m_fields.rows, r, c))
        return nullptr;
    return m_controllers.value(cellName(r, c));
}

QLabel* EditablePlanTable::cellLabel(int r, int c) const {
    return m_grid ? m_grid->findChild<QLabel*>(QStringLiteral("planText_") + cellName(r, c)) : nullptr;
}

bool EditablePlanTable::showsOverflowHint() const {
    return !m_hint->isHidden();
}

void EditablePlanTable::rebuild() {
    const int columns = columnCount();
    const int rows = int(m_fields.rows.size());
    // The fields outlive the grid: they hold what the user typed.
    for (GrowingTextField* field : std::as_const(m_controllers)) {
        field->hide();
        // Taking the fields back before the delete keeps them out of the holders that die with the
        // grid.
        field->setParent(this);
    }
    delete m_grid;
    m_grid = nullptr;
    if (columns > 0) {
        // The grid has no parent here; QScrollArea::setWidget takes ownership of it.
        m_grid = new Grid(
            rows, columns, [this] { refreshBox(); }, nullptr);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
                m_grid->grid()->addWidget(_cell(r, c), r, c);
        m_scroll->setWidget(m_grid);
        // The scroll area makes its widget fill itself with the page colour; the cells lie on the block's
        // card.
        m_grid->setAutoFillBackground(false);
    }
    // New labels need their fonts and colours, and the box its new size.
    restyle();
    refreshVisibility();
}

// A size of 12.5 at reader scale 1.2 gives a 15 px font; the reader's font family replaces the
// table's when one is set.
QFont EditablePlanTable::cellFont(qreal px, std::optional<QFont::Weight> weight) const {
    QFont f = font();
    if (const auto family = ReaderSettings::effectiveFontFamily())
        f.setFamilies({*family});
    f = withPixelSize(f, px * ReaderSettings::instance().scale());
    if (weight)
        f.setWeight(*weight);
    return f;
}

void EditablePlanTable::styleField(GrowingTextField* field) const {
    field->setFont(cellFont(12.5));
    field->setHintFont(cellFont(11.5));
    field->setHintColor(m_fields.skin.muted);
    field->setTextColor(m_fields.skin.text);
}

void EditablePlanTable::styleLabel(QLabel* label, int r) const {
    // Header row bold, other labels demi-bold, the same weights _estimateWidth measures.
    label->setFont(cellFont(12.5, r == 0 ? QFont::Bold : QFont::DemiBold));
    setInk(label, r == 0 ? headerText() : m_fields.skin.text);
}

QColor EditablePlanTable::lineColor() const {
    // Dark skins use their own border colour; light ones a fixed light grey.
    return m_fields.skin.dark ? m_fields.skin.border : QColor(0xFFE0E0E0);
}

QColor EditablePlanTable::headerFill() const {
    // Dark skins blend the accent into the card colour; light ones use the accent made
    // translucent.
    return m_fields.skin.dark ? color::blend(m_fields.accent, 0.18, m_fields.skin.card)
                              : color::withByteAlpha(m_fields.accent, 0.12);
}

QColor EditablePlanTable::headerText() const {
    return m_fields.skin.dark ? m_fields.skin.onCard(m_fields.accent) : QColor(0xFF2A6E6E);
}

void EditablePlanTable::restyle() {
    for (GrowingTextField* field : std::as_const(m_controllers))
        styleField(field);
    if (m_grid) {
        m_grid->line = lineColor();
        m_grid->headerFill = headerFill();
        for (QLabel* label : m_grid->findChildren<QLabel*>()) {
            // "planText_2_3" → "2_3" → row "2"; a name that does not parse gives row 0, the header
            // style.
            const QStringList rc = label->objectName().mid(QStringLiteral("planText_").size()).split(u'_');
            styleLabel(label, rc.value(0).toInt());
        }
        m_grid->update();
    }
    const QColor muted = m_fields.skin.muted;
    m_ring->setColor(m_fields.accent);
    // Hint icon, hint text and note share one small muted style.
    for (QLabel* l : {m_hintIcon, m_hintText, m_note}) {
        l->setFont(cellFont(11.5));
        setInk(l, muted);
    }
    refreshBox();
    update();
}

void EditablePlanTable::refreshVisibility() {
    const bool empty = columnCount() == 0;
    m_ringHolder->setVisible(!empty && m_loading);
    // The box's parent is its holder, so hiding it also hides the box's 12 px top margin.
    m_box->parentWidget()->setVisible(!empty && !m_loading);
    m_note->setVisible(!empty && !m_loading);
    refreshHint();
}

void EditablePlanTable::refreshBox() {
    if (!m_grid)
        return;
    // The +2 throughout is the 1 px margin the box keeps on each side for its outline.
    const QSize grid = m_grid->sizeHint();
    m_grid->resize(grid);
    m_box->setMaximumWidth(grid.width() + 2);
    // For a 400 × 120 grid in a 300 px wide box, 402 > 300 scrolls, so the scroll area gets 120
    // plus the bar's height and the box 2 more.
    const bool scrolls = grid.width() + 2 > m_box->width();
    const int bar = scrolls ? m_scroll->horizontalScrollBar()->sizeHint().height() : 0;
    m_scroll->setFixedHeight(grid.height() + bar);
    m_box->setFixedHeight(grid.height() + bar + 2);
    // Rounds the shaded header into the box's corners.
    QPainterPath path;
    // At least 1 px wide, since the scroll area may have no width yet when this runs.
    path.addRoundedRect(QRectF(0, 0, std::max(m_scroll->width(), 1), m_scroll->height()), 7, 7);
    m_scroll->setMask(QRegion(path.toFillPolygon().toPolygon()));
    m_box->update();
}

void EditablePlanTable::refreshHint() {
    const bool empty = columnCount() == 0;
    // The 2 px is the box's outline; an estimate of 420 against a width of 400 is more than 398,
    // so the hint shows.
    m_hint->setVisible(!empty && !m_loading && _estimateWidth() > width() - 2);
}

int EditablePlanTable::_estimateWidth() const {
    const int columns = columnCount();
    // The application font at 12.5 px, so neither the reader's scale nor its font family affects
    // the estimate.
    const QFont base = QApplication::font();
    QFont header = withPixelSize(base, 12.5);
    header.setWeight(QFont::Bold);
    QFont body = withPixelSize(base, 12.5);
    body.setWeight(QFont::DemiBold);
    const QFontMetricsF headerMetrics(header), bodyMetrics(body);
    qreal total = 0;
    for (int c = 0; c < columns; ++c) {
        qreal widest = 0;
        for (int r = 0; r < m_fields.rows.size(); ++r) {
            const QString text =
                isEditable(m_fields.rows, r, c) ? QStringLiteral("填写") : cellText(m_fields.rows, r, c);
            widest = std::max(widest, (r == 0 ? headerMetrics : bodyMetrics).horizontalAdvance(text));
        }
        // A widest text of 60 px makes that column count 81: the cells' two 10 px side margins
        // plus 1.
        total += widest + 21;
    }
    return int(std::ceil(total));
}

bool EditablePlanTable::eventFilter(QObject* watched, QEvent* event) {
    // The paint is consumed, so the box draws only its rounded outline; resize events go on to the
    // base filter.
    if (watched == m_box && event->type() == QEvent::Paint) {
        QPainter p(m_box);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(lineColor(), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(m_box->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        return true;
    }
    if (watched == m_box && event->type() == QEvent::Resize)
        refreshBox();
    return QWidget::eventFilter(watched, event);
}

void EditablePlanTable::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // A new width can show or hide the hint and start or stop sideways scrolling.
    refreshHint();
    refreshBox();
}

} // namespace lumavo
