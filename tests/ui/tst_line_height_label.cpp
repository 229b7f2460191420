#include "ui/line_height_label.h"

#include <QFont>
#include <QTest>

using namespace lumavo;

// The label keeps its heights by width; each change that moves the lines must be seen at every width
// already asked for, not only at the last one.
class TstLineHeightLabel : public QObject {
    Q_OBJECT
private slots:
    void heightsFollowEveryChange_data();
    void heightsFollowEveryChange();
    void emptyTextTakesNoRoom();
};

namespace {

const QString kText = QString(u'灯').repeated(60);

enum Change { LongerText, TallerLines, LargerFont };

void make(LineHeightLabel& l, int change) {
    switch (change) {
    case LongerText:
        l.setText(kText + kText);
        break;
    case TallerLines:
        l.setLineHeight(2.5);
        break;
    default: {
        QFont f = l.font();
        f.setPixelSize(30);
        l.setFont(f);
    }
    }
}

// A fresh label with the change already made: what every width must read afterwards.
int freshHeight(int change, int width) {
    LineHeightLabel fresh(kText);
    fresh.setLineHeight(1.7);
    make(fresh, change);
    return fresh.heightForWidth(width);
}

} // namespace

void TstLineHeightLabel::heightsFollowEveryChange_data() {
    QTest::addColumn<int>("change");
    QTest::newRow("longer text") << int(LongerText);
    QTest::newRow("taller lines") << int(TallerLines);
    QTest::newRow("larger font") << int(LargerFont);
}

void TstLineHeightLabel::heightsFollowEveryChange() {
    QFETCH(int, change);
    LineHeightLabel label(kText);
    label.setLineHeight(1.7);
    const QList<int> widths = {120, 240, 400};
    QList<int> before;
    for (int w : widths)
        before << label.heightForWidth(w);
    QVERIFY(before[0] > before[2]); // narrower, more lines
    (void)label.sizeHint();
    make(label, change);
    for (qsizetype i = 0; i < widths.size(); ++i) {
        const int after = label.heightForWidth(widths[i]);
        QCOMPARE(after, freshHeight(change, widths[i]));
        QVERIFY2(after > before[i], qPrintable(QString::number(widths[i])));
    }
    QCOMPARE(label.sizeHint().height(), freshHeight(change, label.sizeHint().width()));
}

void TstLineHeightLabel::emptyTextTakesNoRoom() {
    LineHeightLabel label(kText);
    QVERIFY(label.heightForWidth(200) > 0);
    label.setText({});
    QCOMPARE(label.heightForWidth(200), 0);
}

QTEST_MAIN(TstLineHeightLabel)
#include "tst_line_height_label.moc"
