/*
 * Checks that text::trimmedView cuts exactly the leading and trailing white space that
 * text::trimmed cuts, and that its result points into the caller's string instead of holding a
 * copy.
 */
#include "core/text_util.h"
#include "core/trimmed_view.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

// The parsers trim slices through the view; it must cut exactly the white space text::trimmed() cuts.
class TestTrimmedView : public QObject {
    Q_OBJECT
private slots:
    // Each row pairs a raw string with its trimmed form; a null string and a string of white space
    // only both trim to an empty result.
    void trimsTheCourseWhiteSpace_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("only white space") << u" \t\n\u3000"_s << QString();
        QTest::newRow("nothing to trim") << u"路上的灯"_s << u"路上的灯"_s;
        QTest::newRow("inner space kept") << u"  a b  "_s << u"a b"_s;
        // QString::trimmed() and QStringView::trimmed() leave U+FEFF.
        QTest::newRow("byte order mark") << u"\uFEFF表格\uFEFF"_s << u"表格"_s;
        QTest::newRow("ideographic space and no-break space") << u"\u3000\u00A0井\u00A0\u3000"_s << u"井"_s;
        QTest::newRow("line and paragraph separators") << u"\u2028行\u2029"_s << u"行"_s;
        // Not White_Space: part of the text.
        QTest::newRow("zero-width space kept") << u"\u200B路\u200B"_s << u"\u200B路\u200B"_s;
        // U+1F5FA lies outside the BMP, so it takes two UTF-16 units; the trim must stop at the
        // high surrogate and keep both halves.
        QTest::newRow("surrogate pair at the edge") << u" \U0001F5FA "_s << u"\U0001F5FA"_s;
    }
    // Compares with the expected column and also with text::trimmed itself, so the two functions
    // cannot drift apart on any row.
    void trimsTheCourseWhiteSpace() {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(text::trimmedView(raw).toString(), expected);
        QCOMPARE(text::trimmedView(raw).toString(), text::trimmed(raw));
    }

    void viewsIntoTheText() {
        const QString raw = u"  核心视角 "_s;
        const QStringView view = text::trimmedView(raw);
        // Two leading spaces put the view's start at offset 2, and the four Han characters before
        // the single trailing space give a size of 4; matching the pointer proves no copy was
        // made.
        QCOMPARE(view.data(), raw.constData() + 2);
        QCOMPARE(view.size(), 4);
    }
};

QTEST_GUILESS_MAIN(TestTrimmedView)
#include "tst_trimmed_view.moc"
