/*
 * Tests ExpandableRow and Chip. A click on the row's header, its title included, toggles the row,
 * and the body is visible only while expanded. expandedChanged is emitted only on a real change.
 * The subtitle stays hidden until set and shows plain text. A new leading widget replaces and
 * deletes the old one, and a custom trailing widget replaces the default icon without stopping the
 * toggle. Checkable chips in a QButtonGroup act as a single choice and take their selected
 * colours.
 */
#include "ui/chip.h"
#include "ui/expandable_row.h"

#include <QButtonGroup>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace lumavo;

class TstExpandableRow : public QObject {
    Q_OBJECT
private slots:
    void tapOnTheHeaderToggles();
    void leadingTrailingAndSubtitle();
    void choiceChips();
};

void TstExpandableRow::tapOnTheHeaderToggles() {
    ExpandableRow row("我的反思 03.3.2 里");
    // Content is added to body(), which stays hidden while the row is collapsed.
    auto* l = new QVBoxLayout(row.body());
    auto* inner = new QLabel("叩问 1");
    l->addWidget(inner);
    row.show();
    QSignalSpy spy(&row, &ExpandableRow::expandedChanged);
    QVERIFY(!row.isExpanded());
    QVERIFY(!inner->isVisible());
    QTest::mouseClick(row.header(), Qt::LeftButton);
    QVERIFY(row.isExpanded());
    QVERIFY(inner->isVisible());
    QTest::mouseClick(row.titleLabel(), Qt::LeftButton, {}, QPoint(2, 2)); // the title is part of the header
    QVERIFY(!row.isExpanded());
    row.setExpanded(false); // no change, no signal
    // Two emissions, opening then closing; setting the state it already has adds none.
    QCOMPARE(spy.size(), 2);
    // The first emission carries the new state, true.
    QCOMPARE(spy.at(0).at(0).toBool(), true);
}

void TstExpandableRow::leadingTrailingAndSubtitle() {
    ExpandableRow row("路上的灯");
    QVERIFY(row.subtitleLabel()->isHidden());
    row.setSubtitle("2 个叩问");
    QVERIFY(!row.subtitleLabel()->isHidden());
    // Plain text, so the subtitle is never read as rich text.
    QCOMPARE(row.subtitleLabel()->textFormat(), Qt::PlainText);
    // The default trailing icon, named expandableRowIcon, exists until a trailing widget is set.
    QVERIFY(row.findChild<QLabel*>("expandableRowIcon"));
    auto* lead = new QLabel("💡");
    row.setLeading(lead);
    row.setLeading(new QLabel("🔦")); // replaces, deleting the first
    QCOMPARE(row.findChildren<QLabel*>().count(lead), 0);
    row.setTrailing(new QLabel("↕"));
    QVERIFY(!row.findChild<QLabel*>("expandableRowIcon"));
    row.toggle();
    QVERIFY(row.isExpanded()); // a custom trailing widget does not stop the toggle
}

void TstExpandableRow::choiceChips() {
    QWidget host;
    auto* layout = new QHBoxLayout(&host);
    // A QButtonGroup is exclusive by default: checking one chip unchecks the others, and a click
    // on the checked chip leaves it checked.
    QButtonGroup group;
    QList<Chip*> chips;
    for (const char* label : {"错别字", "读音", "内容", "其他"}) {
        auto* c = new Chip(QString::fromUtf8(label));
        c->setCheckable(true);
        group.addButton(c);
        layout->addWidget(c);
        chips << c;
    }
    chips[0]->setChecked(true);
    host.show();
    QTest::mouseClick(chips[2], Qt::LeftButton);
    QVERIFY(chips[2]->isChecked());
    QVERIFY(!chips[0]->isChecked());
    QTest::mouseClick(chips[2], Qt::LeftButton); // the selected one stays selected
    QVERIFY(chips[2]->isChecked());
    // Only the selected colours are set; chip 2 is checked, so its current colours are those.
    ChipColors colors;
    colors.selectedFill = QColor(0xFFD4A574);
    colors.selectedText = QColor(0xFF2F2A25);
    chips[2]->setColors(colors);
    QCOMPARE(chips[2]->currentFill(), QColor(0xFFD4A574));
    QCOMPARE(chips[2]->currentText(), QColor(0xFF2F2A25));
    // The size hint exceeds the text's own width, leaving room around the label.
    QVERIFY(chips[2]->sizeHint().width() > chips[2]->fontMetrics().horizontalAdvance("内容"));
}

QTEST_MAIN(TstExpandableRow)
#include "tst_expandable_row.moc"
