/*
 * Tests EditablePlanTable, a grid built from TableRows. In it, blank or missing cells past the
 * header row and the first column become GrowingTextField editors, each saved under its own
 * preferences key, and all other cells are plain-text QLabels. Each test builds a Fixture, may
 * seed stored cells through its prefs before make() builds the table, then types, restyles,
 * replaces rows or deletes the table. It then checks both the widgets and the stored keys. Keys
 * come from ActionPlanService::cellKey over one stage and section. fieldCells() reads the editable
 * layout back from the fields' planCell_<row>_<col> object names.
 */
#include "services/action_plan_service.h"
#include "services/reader_settings.h"
#include "support/type_text.h"
#include "support/widget_window.h"
#include "ui/fonts.h"
#include "ui/growing_text_field.h"
#include "widgets/editable_plan_table.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QPointer>
#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// Every key in these tests shares this stage and section, so only the table index, row and column
// tell two cells apart.
const QString kStage = u"stage_03"_s;
const QString kSection = u"3.2"_s;

using Cells = QList<QPair<int, int>>;

// Header plus two body rows of different lengths. Row 1 lacks columns 2 and 3. Row 2 has a
// whitespace-only cell at column 1, text at column 2 and a null string at column 3. The editable
// cells are therefore (1,2), (1,3), (2,1) and (2,3), while (2,2) stays a label.
TableRows weekPlan() {
    return {{u"项目"_s, u"周一"_s, u"周二"_s, u"周三"_s},
            {u"早起读经"_s, u"已完成"_s},
            {u"记录供应"_s, u"  "_s, u"写了"_s, QString()}};
}

// A table in a window, over a fresh platform; stored cells can be put in before it is made.
class Fixture : public test::WidgetWindow {
public:
    // The stretch stays below index 0, where make() inserts the table, so the table sits at the
    // top and the stretch takes the spare height.
    Fixture() : WidgetWindow({460, 600}) {
        layout->addStretch(1);
        window->show();
    }

    EditablePlanTable* make(const TableRows& rows, int tableIndex = 0,
                            ReaderSkin skin = ReaderSkin::paper()) {
        // A second make() first destroys the earlier table, so it behaves like reopening the
        // section against the same stored preferences; deleting the null pointer of an empty
        // QPointer does nothing.
        delete table.data();
        table = new EditablePlanTable({.rows = rows,
                                       .stageId = kStage,
                                       .sectionId = kSection,
                                       .tableIndex = tableIndex,
                                       .accent = QColor(0xFF5AADAD),
                                       .skin = skin});
        layout->insertWidget(0, table);
        // Lets layout and queued events settle before a test reads geometry, fields or stored
        // keys.
        QCoreApplication::processEvents();
        return table;
    }
    QString key(int r, int c, int t = 0) const {
        return ActionPlanService::cellKey(kStage, kSection, t, r, c);
    }
    std::optional<QString> stored(int r, int c, int t = 0) { return p.prefs().getString(key(r, c, t)); }
    Cells fieldCells() const {
        Cells out;
        for (GrowingTextField* f : table->findChildren<GrowingTextField*>()) {
            if (!f->isVisibleTo(table))
                continue;
            // The prefix is dropped and the rest is split on underscores, so planCell_3_1 gives
            // the pair (3, 1); fields hidden inside the table are skipped, and sorting makes the
            // result comparable with the expected lists.
            const QStringList rc = f->objectName().mid(u"planCell_"_s.size()).split(u'_');
            out.append({rc.value(0).toInt(), rc.value(1).toInt()});
        }
        std::sort(out.begin(), out.end());
        return out;
    }

    // A QPointer, so a table deleted by a test reads as null instead of dangling.
    QPointer<EditablePlanTable> table;
};

} // namespace

class TestEditablePlanTable : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }
    // Runs deleteLater() calls left over from a test before the next test builds its own fixture.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void whichCellsAreEditable_data() {
        QTest::addColumn<TableRows>("rows");
        QTest::addColumn<Cells>("editable");
        QTest::newRow("short body rows: their missing cells")
            << TableRows{{u"项目"_s, u"a"_s, u"b"_s, u"c"_s}, {u"一"_s, u"x"_s}, {u"二"_s, u"y"_s}}
            << Cells{{1, 2}, {1, 3}, {2, 2}, {2, 3}};
        QTest::newRow("blank course text, filled text, longer rows")
            << weekPlan() << Cells{{1, 2}, {1, 3}, {2, 1}, {2, 3}};
        QTest::newRow("blank header and item cells stay read-only")
            << TableRows{{QString(), u"a"_s}, {QString(), QString()}} << Cells{{1, 1}};
        // The header has two columns, so the body row's cells at columns 2 and 3 get neither a
        // field nor a label, and only (1,1) is editable.
        QTest::newRow("cells past the header row are not shown")
            << TableRows{{u"项目"_s, u"a"_s}, {u"一"_s, QString(), QString(), QString()}} << Cells{{1, 1}};
        QTest::newRow("header row only") << TableRows{{u"项目"_s, u"a"_s, u"b"_s}} << Cells{};
        // With a single column every body cell is an item cell, so even blank ones stay read-only.
        QTest::newRow("a single column") << TableRows{{u"项目"_s}, {QString()}, {u"二"_s}} << Cells{};
    }
    void whichCellsAreEditable() {
        QFETCH(TableRows, rows);
        QFETCH(Cells, editable);
        Fixture f;
        // Stored text under read-only cells is never shown or touched.
        f.p.prefs().setString(f.key(0, 1), u"题头被改"_s);
        f.p.prefs().setString(f.key(1, 0), u"项目被改"_s);
        f.make(rows);
        QVERIFY(!f.table->isLoading());
        QCOMPARE(f.fieldCells(), editable);
        // The header row's size sets the column count; each cell inside it is checked through the
        // static isEditable rule and through the widget that was actually built.
        const int columns = int(rows.first().size());
        for (int r = 0; r < rows.size(); ++r)
            for (int c = 0; c < columns; ++c) {
                QCOMPARE(EditablePlanTable::isEditable(rows, r, c), editable.contains({r, c}));
                if (editable.contains({r, c})) {
                    QVERIFY(f.table->cellField(r, c));
                    QCOMPARE(f.table->cellField(r, c)->objectName(), u"planCell_%1_%2"_s.arg(r).arg(c));
                } else {
                    QLabel* label = f.table->cellLabel(r, c);
                    QVERIFY2(label, qPrintable(u"%1_%2"_s.arg(r).arg(c)));
                    // A label for a cell past a short row's end shows an empty string; PlainText
                    // keeps any markup in row text from being rendered.
                    QCOMPARE(label->text(), c < rows[r].size() ? rows[r][c] : QString());
                    QCOMPARE(label->textFormat(), Qt::PlainText);
                }
            }
        // Nothing is built one column past the header's width.
        QVERIFY(!f.table->cellLabel(0, columns));
        QCOMPARE(f.table->findChild<QLabel*>(u"planNote"_s)->text(),
                 u"空白格可填写并自动保存（仅本机）；题头与项目明细只读。"_s);
        QVERIFY(f.table->findChild<QLabel*>(u"planNote"_s)->isVisibleTo(f.table));
        QCOMPARE(*f.stored(0, 1), u"题头被改"_s);
        QCOMPARE(*f.stored(1, 0), u"项目被改"_s);
    }

    void everyKeystrokeWrites() {
        Fixture f;
        f.make(weekPlan(), 2);
        GrowingTextField* cell = f.table->cellField(1, 2);
        QCOMPARE(cell->hint(), u"填…"_s);
        // Resetting the counter after make() counts only writes caused by typing, so two
        // characters must give exactly two writes.
        f.p.memoryPrefs()->writes = 0;
        test::typeText(cell, u"晨"_s);
        // The key spelled out: prefix, stage, section, table index 2, row 1 and column 2, joined
        // by underscores.
        QCOMPARE(f.p.prefs().getString(u"actionplan_cell_stage_03_3.2_2_1_2"_s), u"晨"_s);
        test::typeText(cell, u"祷"_s);
        QCOMPARE(*f.stored(1, 2, 2), u"晨祷"_s);
        QCOMPARE(f.p.memoryPrefs()->writes, 2);
        // Deleting back to nothing removes the key.
        QTest::keyClick(cell, Qt::Key_Backspace);
        QCOMPARE(*f.stored(1, 2, 2), u"晨"_s);
        QTest::keyClick(cell, Qt::Key_Backspace);
        QVERIFY(!f.p.prefs().contains(f.key(1, 2, 2)));
        // Blanks alone count as blank.
        test::typeText(cell, u"  "_s);
        QVERIFY(!f.p.prefs().contains(f.key(1, 2, 2)));
        // Nothing else was written: no other cell, no header.
        QCOMPARE(f.p.prefs().keys().filter(u"actionplan_cell_"_s).size(), 0);
    }

    void storedTextComesBackAsTyped() {
        Fixture f;
        f.make(weekPlan());
        // Surrounding blanks are stored as typed once the cell holds other text too, unlike a
        // whitespace-only cell, which counts as blank.
        test::typeText(f.table->cellField(2, 1), u" 早起 "_s);
        test::typeText(f.table->cellField(1, 3), u"一\n二"_s);
        QCOMPARE(*f.stored(2, 1), u" 早起 "_s);
        QCOMPARE(*f.stored(1, 3), u"一\n二"_s);

        // Reopening the section: the stored text, blanks and line break kept; other tables untouched.
        f.make(weekPlan());
        QCOMPARE(f.table->cellField(2, 1)->text(), u" 早起 "_s);
        QCOMPARE(f.table->cellField(1, 3)->text(), u"一\n二"_s);
        QCOMPARE(f.table->cellField(1, 2)->text(), QString());
        // Table index 1 gives different keys, so the same cell of another table starts empty.
        f.make(weekPlan(), 1);
        QCOMPARE(f.table->cellField(2, 1)->text(), QString());
    }

    void loadingWritesNothing() {
        Fixture f;
        f.p.prefs().setString(f.key(2, 1), u"存过的"_s);
        f.p.memoryPrefs()->writes = 0;
        f.make(weekPlan());
        // The second make() destroys the first table. Neither filling fields from stored text nor
        // tearing a table down adds a write, and the replacement has no body rows, so no field
        // remains.
        f.make(TableRows{{u"项目"_s, u"a"_s, u"b"_s}});
        QCOMPARE(f.p.memoryPrefs()->writes, 0);
        QCOMPARE(f.fieldCells(), Cells{});
    }

    void emptyTablesShowNothing_data() {
        QTest::addColumn<TableRows>("rows");
        QTest::newRow("no rows") << TableRows{};
        // The first row sets the columns, so an empty first row hides the row after it as well.
        QTest::newRow("a first row without cells") << TableRows{{}, {u"x"_s, QString()}};
    }
    void emptyTablesShowNothing() {
        QFETCH(TableRows, rows);
        Fixture f;
        f.make(rows);
        // A zero size-hint height means the table takes no room; the note and the overflow hint
        // stay hidden too.
        QCOMPARE(f.table->sizeHint().height(), 0);
        QCOMPARE(f.fieldCells(), Cells{});
        QVERIFY(!f.table->findChild<QLabel*>(u"planNote"_s)->isVisibleTo(f.table));
        QVERIFY(!f.table->showsOverflowHint());
    }

    void widthEstimateAndHint() {
        Fixture f;
        const TableRows rows{{u"项目"_s, u"这一列的题头写得相当长"_s}, {u"读经"_s, QString()}};
        f.make(rows);
        QFont header = QApplication::font();
        // 12.5 points scaled by 72 over the logical DPI gives a 12.5-pixel font. The test rebuilds
        // a bold header font and a demi-bold body font from it to compute the expected width
        // independently.
        header.setPointSizeF(12.5 * 72.0 / QApplication::primaryScreen()->logicalDotsPerInchY());
        header.setWeight(QFont::Bold);
        QFont body = header;
        body.setWeight(QFont::DemiBold);
        const QFontMetricsF hm(header), bm(body);
        // The editable cell counts as "填写", not as its 130-pixel field.
        const qreal expected =
            std::max(hm.horizontalAdvance(u"项目"_s), bm.horizontalAdvance(u"读经"_s)) + 21 +
            std::max(hm.horizontalAdvance(u"这一列的题头写得相当长"_s), bm.horizontalAdvance(u"填写"_s)) + 21;
        // The expected value is the sum over the two columns of the wider text plus 21 pixels
        // each. Rounding up gives the integer estimate.
        const int estimate = f.table->_estimateWidth();
        QCOMPARE(estimate, int(std::ceil(expected)));

        // On its own, at exactly the width to test.
        f.layout->removeWidget(f.table);
        // Once the table leaves the layout and has no parent, the unique_ptr owns it and frees it
        // when the test ends.
        std::unique_ptr<EditablePlanTable> alone(f.table.data());
        alone->setParent(nullptr);
        alone->show();
        // Two pixels over the estimate shows no hint, while one pixel over already shows it, so
        // the table needs its estimate plus two pixels to fit.
        alone->resize(estimate + 2, 200);
        QVERIFY(!alone->showsOverflowHint());
        alone->resize(estimate + 1, 200);
        QVERIFY(alone->showsOverflowHint());
        QCOMPARE(alone->findChild<QWidget*>(u"planOverflowHint"_s)->findChildren<QLabel*>().last()->text(),
                 u"表格未完整显示，可左右滑动查看其余内容"_s);
    }

    void storeFailures() {
        Fixture f;
        f.p.prefs().setString(f.key(2, 1), u"存过的"_s);
        // Reads fail: the fields start empty, nothing crashes.
        f.p.memoryPrefs()->failReads = true;
        f.make(weekPlan());
        QCOMPARE(f.table->cellField(2, 1)->text(), QString());
        f.p.memoryPrefs()->failReads = false;

        // Writes fail: a short message, and the typed text stays in the cell.
        f.make(weekPlan());
        f.p.memoryPrefs()->failWrites = true;
        test::typeText(f.table->cellField(2, 1), u"多"_s);
        QCOMPARE(f.snack(), u"这一格未能保存，请再试一次"_s);
        QCOMPARE(f.table->cellField(2, 1)->text(), u"存过的多"_s);
        // The failed write left the stored value at the earlier text while the field kept the new
        // character.
        QCOMPARE(*f.stored(2, 1), u"存过的"_s);
        f.p.memoryPrefs()->failWrites = false;
        test::typeText(f.table->cellField(2, 1), u"些"_s);
        // The next successful write stores the whole field, including the character whose own
        // write failed.
        QCOMPARE(*f.stored(2, 1), u"存过的多些"_s);
    }

    void restylesInPlace() {
        Fixture f;
        f.make(weekPlan());
        GrowingTextField* cell = f.table->cellField(1, 2);
        test::typeText(cell, u"一半"_s);
        // Under the paper skin the header label's text colour is a fixed value that differs from
        // the raw accent.
        QCOMPARE(f.table->cellLabel(0, 1)->palette().color(QPalette::WindowText), QColor(0xFF2A6E6E));

        // setSkin restyles the widgets already built. The same field keeps its text and takes the
        // night text colour, the header labels take onCard(accent), and body labels take the
        // skin's text colour.
        f.table->setSkin(ReaderSkin::night());
        QCOMPARE(f.table->cellField(1, 2), cell);
        QCOMPARE(cell->text(), u"一半"_s);
        QCOMPARE(cell->textColor(), ReaderSkin::night().text);
        QCOMPARE(f.table->cellLabel(0, 1)->palette().color(QPalette::WindowText),
                 ReaderSkin::night().onCard(QColor(0xFF5AADAD)));
        QCOMPARE(f.table->cellLabel(1, 1)->palette().color(QPalette::WindowText), ReaderSkin::night().text);

        const int before = QFontInfo(f.table->cellLabel(0, 1)->font()).pixelSize();
        // Raising the reader's scale index enlarges the label font without replacing the field or
        // losing its text.
        test::runTask(ReaderSettings::instance().setScaleIndex(4));
        QVERIFY(QFontInfo(f.table->cellLabel(0, 1)->font()).pixelSize() > before);
        QCOMPARE(cell->text(), u"一半"_s);
        QCOMPARE(f.table->cellField(1, 2), cell);
    }

    void newRowsKeepTheFields() {
        Fixture f;
        f.p.prefs().setString(f.key(3, 1), u"第三行存过"_s);
        f.make(weekPlan());
        GrowingTextField* cell = f.table->cellField(1, 2);
        test::typeText(cell, u"留着"_s);

        TableRows more = weekPlan();
        more.append({u"新的一行"_s, QString()});
        // setRows with one extra row keeps the existing fields and their typed text. The new field
        // at (3,1) loads the value seeded before make().
        f.table->setRows(more);
        QCOMPARE(f.table->cellField(1, 2), cell);
        QCOMPARE(cell->text(), u"留着"_s);
        // A cell that is new to the table shows what is stored for it, and writes like the others.
        QCOMPARE(f.table->cellField(3, 1)->text(), u"第三行存过"_s);
        test::typeText(f.table->cellField(3, 1), u"！"_s);
        QCOMPARE(*f.stored(3, 1), u"第三行存过！"_s);
    }

    void brokenPasteIsRepaired() {
        Fixture f;
        f.make(weekPlan());
        // 0xDC00 is a lone low surrogate, which is invalid UTF-16 on its own; the stored string
        // has it replaced by U+FFFD.
        f.table->cellField(1, 2)->insertPlainText(u"周"_s + QChar(0xDC00) + u"一"_s);
        QCOMPARE(*f.stored(1, 2), u"周\uFFFD一"_s);
    }

    void goneWhileTyping() {
        Fixture f;
        f.make(weekPlan());
        test::typeText(f.table->cellField(1, 2), u"末"_s);
        // The write made on the keystroke remains after the table is deleted and pending events
        // run.
        delete f.table.data();
        QCoreApplication::processEvents();
        QCOMPARE(*f.stored(1, 2), u"末"_s);
    }
};

QTEST_MAIN(TestEditablePlanTable)
#include "tst_editable_plan_table.moc"
