/*
 * Tests StyledText, a label that splits text into runs by script and shows them as rich text, and
 * the splitTextByLanguage function behind it. Greek, Greek Extended and Hebrew characters get
 * Times New Roman; every other character, blanks included, keeps the base family. The tests check
 * where runs split, when the whole label's family is set, that course text is escaped and never
 * read as markup, that text can be selected but not edited, and that a style change restyles the
 * label in place. They also cover the height cache that heightForWidth keeps per width.
 */
#include "support/test_platform.h"
#include "ui/fonts.h"
#include "widgets/styled_text.h"

#include <QTest>
#include <QTextDocument>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

const QString kTnr = u"Times New Roman"_s;

// Runs as "text|family" items ("-" for the base family).
QStringList describe(const QList<StyledRun>& runs) {
    QStringList out;
    for (const StyledRun& r : runs)
        out.append(r.text + u'|' + (r.family.isEmpty() ? u"-"_s : r.family));
    return out;
}

// What the label shows, read back from its rich text.
QString shownText(const StyledText* t) {
    QTextDocument doc;
    doc.setHtml(t->text());
    return doc.toPlainText();
}

TextStyle body() {
    TextStyle s;
    s.fontSize = 14.5;
    s.weight = QFont::Bold;
    s.color = QColor(0xFF1F1A16);
    s.height = 1.85;
    return s;
}

} // namespace

class TestStyledText : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Fonts::install(); }

    void split_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("runs");
        QTest::newRow("empty") << QString() << QStringList();
        QTest::newRow("Chinese only") << u"你的话是我脚前的灯"_s << QStringList{u"你的话是我脚前的灯|-"_s};
        QTest::newRow("Greek only") << u"φῶς"_s << QStringList{u"φῶς|"_s + kTnr};
        QTest::newRow("Hebrew in Chinese")
            << u"希伯来文 נֵר 的意思"_s << QStringList{u"希伯来文 |-"_s, u"נֵר|"_s + kTnr, u" 的意思|-"_s};
        // The blank between two Greek words is not Greek, so it forms its own run in the base
        // family.
        QTest::newRow("blank between Greek words is its own run")
            << u"λόγος ζωῆς"_s << QStringList{u"λόγος|"_s + kTnr, u" |-"_s, u"ζωῆς|"_s + kTnr};
        QTest::newRow("opens with Greek")
            << u"Ἐν ἀρχῇ，起初"_s << QStringList{u"Ἐν|"_s + kTnr, u" |-"_s, u"ἀρχῇ|"_s + kTnr, u"，起初|-"_s};
        QTest::newRow("Latin and combining marks are other")
            << u"phōs e\u0301"_s << QStringList{u"phōs e\u0301|-"_s};
        // Each pair is the first and last code point of a range, set between its neighbours:
        // U+0370–U+03FF, U+0590–U+05FF and U+1F00–U+1FFF become Times New Roman runs, and the
        // points just outside them stay in the base family.
        QTest::newRow("range edges")
            << u"\u036F\u0370\u03FF\u0400\u058F\u0590\u05FF\u0600\u1EFF\u1F00\u1FFF\u2000"_s
            << QStringList{u"\u036F|-"_s,       u"\u0370\u03FF|"_s + kTnr,
                           u"\u0400\u058F|-"_s, u"\u0590\u05FF|"_s + kTnr,
                           u"\u0600\u1EFF|-"_s, u"\u1F00\u1FFF|"_s + kTnr,
                           u"\u2000|-"_s};
        // Runs split where the script changes, even when both sides get the same family.
        QTest::newRow("Hebrew next to Greek") << u"אα"_s << QStringList{u"א|"_s + kTnr, u"α|"_s + kTnr};
    }
    void split() {
        QFETCH(QString, text);
        QFETCH(QStringList, runs);
        const QList<StyledRun> got = splitTextByLanguage(text, body());
        QCOMPARE(describe(got), runs);
        for (const StyledRun& r : got)
            QCOMPARE(r.style, body());
    }

    void wholeTextFamily_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("family");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("Greek only") << u"φῶς"_s << kTnr;
        QTest::newRow("Hebrew only") << u"לֶךְ"_s << kTnr;
        // Mixed text gets no family for the whole label; the Greek has a span of its own, checked
        // in the test below.
        QTest::newRow("mixed") << u"光 φῶς"_s << QString();
    }
    void wholeTextFamily() {
        QFETCH(QString, text);
        QFETCH(QString, family);
        StyledText t(text, body());
        QCOMPARE(t.wholeFamily(), family);
        if (!family.isEmpty())
            QCOMPARE(t.font().families().value(0), family);
        // Setting the font for the whole label must not change what it shows.
        QCOMPARE(shownText(&t), text);
    }

    void mixedTextSetsOnlyTheOriginalRuns() {
        StyledText t(u"“光”在希腊文是 φῶς（phōs）"_s, body());
        const QString html = t.text();
        // Only the Greek run gets a font-family span; the parenthesised Latin stays in the base
        // family.
        QCOMPARE(html.count(u"font-family:'Times New Roman'"_s), 1);
        QVERIFY2(html.contains(u"'Times New Roman'\">φῶς</span>"_s), qPrintable(html));
        QVERIFY(t.font().families().value(0) != kTnr);
    }

    // Course text is never read as markup: tags, entities, breaks and runs of blanks show as written.
    void textIsNeverMarkup_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("tags") << u"<b>粗</b><img src=\"x\">"_s;
        QTest::newRow("entities") << u"&amp; &lt; & \"quoted\" 'single'"_s;
        QTest::newRow("greek inside tags") << u"<i>λόγος</i>"_s;
        QTest::newRow("line breaks and blanks") << u"第一行\n第二行   三个空格"_s;
    }
    void textIsNeverMarkup() {
        QFETCH(QString, text);
        StyledText t(text, body());
        QCOMPARE(shownText(&t), text);
        QCOMPARE(t.plainText(), text);
    }

    void selectableNotEditable() {
        // buildStyledText returns a widget with no parent, so the test deletes it.
        StyledText* t = buildStyledText(u"可选中"_s, body());
        QVERIFY(t->textInteractionFlags() & Qt::TextSelectableByMouse);
        QVERIFY(!(t->textInteractionFlags() & Qt::TextEditable));
        QCOMPARE(t->contextMenuPolicy(), Qt::DefaultContextMenu);
        delete t;
    }

    void styleSetsSizeWeightColourAndLineHeight() {
        StyledText t(u"行高"_s, body());
        // The size is set in points and converted back to pixels: it should come to 14.5 px at any
        // DPI.
        QVERIFY(qAbs(t.font().pointSizeF() * t.logicalDpiY() / 72.0 - 14.5) < 0.05);
        QCOMPARE(t.font().weight(), QFont::Bold);
        QCOMPARE(t.palette().color(QPalette::WindowText), QColor(0xFF1F1A16));
        // 14.5 * 1.85 = 26.825, so the line height is shown as 27px.
        QVERIFY2(t.text().contains(u"line-height:27px"_s), qPrintable(t.text())); // 14.5 × 1.85
        // Restyled in place: a new colour, the same text.
        TextStyle dark = body();
        dark.color = QColor(0xFFE9E2D6);
        t.setTextStyle(dark);
        QCOMPARE(t.palette().color(QPalette::WindowText), QColor(0xFFE9E2D6));
        QCOMPARE(t.plainText(), u"行高"_s);
    }

    // The heights are kept by width; each change of what they depend on measures again.
    void heightFollowsTextStyleAndMargins() {
        StyledText t(u"一句话"_s, body());
        const int one = t.heightForWidth(200);
        // Asking twice for the same width must give the same height.
        QCOMPARE(t.heightForWidth(200), one);
        t.setPlainText(QString(u"很长的一段经文，"_s).repeated(12));
        const int many = t.heightForWidth(200);
        // Twelve repeats at 200 px wrap onto more than twice the height of one short line.
        QVERIFY(many > 2 * one);
        QVERIFY(t.heightForWidth(400) < many);
        TextStyle large = body();
        large.fontSize = 29;
        t.setTextStyle(large);
        QVERIFY(t.heightForWidth(200) > many);
        const int styled = t.heightForWidth(200);
        t.setContentsMargins(0, 20, 0, 20);
        // Top and bottom margins of 20 px add 40 to the cached height for the same width.
        QCOMPARE(t.heightForWidth(200), styled + 40);
    }
};

QTEST_MAIN(TestStyledText)
#include "tst_styled_text.moc"
