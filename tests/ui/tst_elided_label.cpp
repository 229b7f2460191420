/*
 * Tests ElidedLabel. shownLines(width) wraps text into at most maxLines lines, counting each line
 * break as a line, and ends the last line with an ellipsis when anything is cut. heightForWidth
 * follows the number of lines shown. Cutting never leaves half of a surrogate pair before the
 * ellipsis.
 */
#include "ui/elided_label.h"

#include <QFontMetricsF>
#include <QTest>

using namespace lumavo;

class TstElidedLabel : public QObject {
    Q_OBJECT
private slots:
    void lines_data();
    void lines();
    void heightFollowsTheLines();
    void surrogatePairsStayWhole();
};

void TstElidedLabel::lines_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("maxLines");
    QTest::addColumn<int>("widthInChars"); // the width in widths of "里"
    QTest::addColumn<int>("expectedLines");
    QTest::addColumn<bool>("elided");
    // Ten copies of one character, so a width of ten of them holds exactly one such run per line.
    const QString ten(10, QChar(u'里'));
    QTest::newRow("fits on one line") << QString("慢慢长成") << 1 << 10 << 1 << false;
    QTest::newRow("cut on the only line") << ten + ten << 1 << 10 << 1 << true;
    QTest::newRow("two full lines, nothing cut") << ten + ten << 2 << 10 << 2 << false;
    QTest::newRow("third line cut into the second") << ten + ten + QString("里") << 2 << 10 << 2 << true;
    // Three short lines under a limit of two are cut even though each one fits the width.
    QTest::newRow("line break counts as a line") << QString("一\n二\n三") << 2 << 10 << 2 << true;
    // A limit of 0 means no limit: 30 characters make three lines of ten.
    QTest::newRow("no limit") << ten + ten + ten << 0 << 10 << 3 << false;
    // Empty text shows no lines and is not elided.
    QTest::newRow("empty") << QString() << 2 << 10 << 0 << false;
}

void TstElidedLabel::lines() {
    QFETCH(QString, text);
    QFETCH(int, maxLines);
    QFETCH(int, widthInChars);
    QFETCH(int, expectedLines);
    QFETCH(bool, elided);
    ElidedLabel label(text, maxLines);
    const QFontMetricsF fm(label.font());
    // Rounding up and adding one pixel lets exactly ten characters fit while an eleventh does not.
    const int width = int(std::ceil(fm.horizontalAdvance(QString(widthInChars, QChar(u'里'))))) + 1;
    const QStringList shown = label.shownLines(width);
    QCOMPARE(shown.size(), expectedLines);
    QCOMPARE(label.isElided(), elided);
    for (const QString& line : shown) {
        QVERIFY2(fm.horizontalAdvance(line) <= width, qPrintable(line));
        QVERIFY(!line.contains(QChar::LineSeparator));
    }
    if (elided)
        QVERIFY(shown.last().endsWith(QChar(0x2026)));
    else
        QCOMPARE(shown.join(QString()), QString(text).remove(u'\n'));
}

void TstElidedLabel::heightFollowsTheLines() {
    ElidedLabel label(QString(100, QChar(u'灯')), 2);
    const qreal line = QFontMetricsF(label.font()).lineSpacing();
    QVERIFY(label.hasHeightForWidth());
    // 100 characters at width 100 need more than two lines, so the height stops at two line
    // spacings, rounded up.
    QCOMPARE(label.heightForWidth(100), int(std::ceil(2 * line)));
    label.setMaxLines(1);
    QCOMPARE(label.heightForWidth(100), int(std::ceil(line)));
    label.setText("短");
    // Short text takes one line even when the width is large.
    QCOMPARE(label.heightForWidth(1000), int(std::ceil(line)));
}

void TstElidedLabel::surrogatePairsStayWhole() {
    const QString emoji = QString::fromUtf8("🙏");
    ElidedLabel label(QString("灯").repeated(3) + emoji.repeated(30), 1);
    const QFontMetricsF fm(label.font());
    // A width of six 灯 holds the three 灯 and then has to cut among the emoji.
    const QString shown = label.shownLines(int(fm.horizontalAdvance(QString("灯").repeated(6)))).value(0);
    QVERIFY(shown.endsWith(QChar(0x2026)));
    const QString body = shown.chopped(1);
    // The last character before the ellipsis must not be a high surrogate, which would mean half
    // an emoji was kept.
    QVERIFY(body.isEmpty() || !body.back().isHighSurrogate());
}

QTEST_MAIN(TstElidedLabel)
#include "tst_elided_label.moc"
