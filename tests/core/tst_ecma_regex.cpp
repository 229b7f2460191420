/*
 * Tests ecma::regex, which turns an ECMAScript pattern into a QRegularExpression, along with
 * translate, replaceAll, matchAll and matchAt. Each table row gives a pattern, a subject, whether
 * it matches, and the whole match with its start in UTF-16 units. Malformed patterns must stay
 * invalid instead of being translated into something that compiles. replaceAll expands $ templates
 * as JavaScript's String.prototype.replace does, and also takes a function. A match the engine
 * abandons must throw ecma::MatchError rather than look like no match.
 */
#include "core/ecma_regex.h"

#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

class TestEcmaRegex : public QObject {
    Q_OBJECT
private slots:
    void matchesLikeEcmaScript_data();
    void matchesLikeEcmaScript();
    void malformedPatternsStayInvalid_data();
    void malformedPatternsStayInvalid();
    void replaceAllExpandsTemplates_data();
    void replaceAllExpandsTemplates();
    void replaceAllWithFunction();
    void aMatcherThatGivesUpIsNoNoMatch();
};

void TestEcmaRegex::matchesLikeEcmaScript_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<bool>("matched");
    QTest::addColumn<QString>("captured");
    QTest::addColumn<int>("start");

    // Rows that do not match leave the capture and start at their defaults, and the test ignores
    // both.
    const auto row = [](const char* name, const QString& pattern, const QString& subject, bool matched,
                        const QString& captured = {}, int start = 0) {
        QTest::newRow(name) << pattern << subject << matched << captured << start;
    };
    // White space: U+3000, U+00A0 and U+FEFF are white space, U+0085 is not.
    row("\\s ideographic space", uR"(\s)"_s, u"a\u3000"_s, true, u"\u3000"_s, 1);
    row("\\s no-break space", uR"(\s)"_s, u"a\u00A0"_s, true, u"\u00A0"_s, 1);
    row("\\s byte order mark", uR"(\s)"_s, u"\uFEFF"_s, true, u"\uFEFF"_s, 0);
    row("\\s not next line", uR"(\s)"_s, u"a\u0085b"_s, false);
    // U+2028 and U+2029 are both white space, so \s+ takes both.
    row("\\s line separator", uR"(\s+)"_s, u"a\u2028\u2029b"_s, true, u"\u2028\u2029"_s, 1);
    row("class with \\s", uR"([\s]+)"_s, u"a\u3000\u2028 b"_s, true, u"\u3000\u2028 "_s, 1);
    row("negated class with \\s", uR"([^\s]+)"_s, u"\u3000ab\u3000"_s, true, u"ab"_s, 1);
    row("\\S keeps next line", uR"(\S+)"_s, u"\u3000a\u0085b\uFEFF"_s, true, u"a\u0085b"_s, 1);
    row("class with \\S", uR"([\S]+)"_s, u"\u3000ab\u3000"_s, true, u"ab"_s, 1);
    row("[\\s\\S] is anything", uR"([\s\S]+)"_s, u"a\n\u0085\u3000"_s, true, u"a\n\u0085\u3000"_s, 0);
    row("[^\\s\\S] is nothing", uR"([^\s\S])"_s, u"a \n"_s, false);
    // [^\S\n] is white space minus the line feed, so the run stops before "\n".
    row("white space but no line break", uR"([^\S\n]+)"_s, u"a \u3000\nb"_s, true, u" \u3000"_s, 1);
    row("non-space or line break", uR"([\S\n]+)"_s, u" a\nb\u3000"_s, true, u"a\nb"_s, 1);
    // "$" is the end of the text, never before a final line break.
    row("$ not before final newline", uR"(a$)"_s, u"a\n"_s, false);
    row("$ at end", uR"(a$)"_s, u"ba"_s, true, u"a"_s, 1);
    // \s takes the line break itself, so the whole one-character text matches.
    row("^\\s*$ on a line break", uR"(^\s*$)"_s, u"\n"_s, true, u"\n"_s, 0);
    row("$ inside a class is literal", uR"([$.]+)"_s, u"a$.b"_s, true, u"$."_s, 1);
    row("escaped $", uR"(\$)"_s, u"a$"_s, true, u"$"_s, 1);
    // "." stops at every line terminator but not at U+0085.
    row(". stops at \\r", uR"(.+)"_s, u"ab\rcd"_s, true, u"ab"_s, 0);
    row(". stops at U+2028", uR"(.+)"_s, u"\u2028x"_s, true, u"x"_s, 1);
    row(". takes next line", uR"(^.$)"_s, u"\u0085"_s, true, u"\u0085"_s, 0);
    // "." takes a surrogate pair whole, so the emoji does not end the match.
    row(". over astral emoji", uR"(.+)"_s, u"a😀b"_s, true, u"a😀b"_s, 0);
    // \u escapes; positions are UTF-16 units.
    row("\\u escape", uR"(\u4e00+)"_s, u"一一二"_s, true, u"一一"_s, 0);
    row("\\u range", uR"([\u4e00-\u9fff]+)"_s, u"ab中文c"_s, true, u"中文"_s, 2);
    row("escaped surrogate pair", uR"(\uD83D\uDE00)"_s, u"x😀"_s, true, u"😀"_s, 1);
    row("\\u00B7", uR"(\u00B7)"_s, u"a·"_s, true, u"·"_s, 1);
    row("\\u without hex is u", uR"(\uzz)"_s, u"uzz"_s, true, u"uzz"_s, 0);
    row("\\x escape", uR"(\x41)"_s, u"A"_s, true, u"A"_s, 0);
    // Escapes that PCRE2 reads differently.
    row("\\v is only VT", uR"(\v)"_s, u"\n\u000B"_s, true, u"\u000B"_s, 1);
    row("\\h is h", uR"(\h)"_s, u" h"_s, true, u"h"_s, 1);
    row("\\p is p", uR"(\p{L})"_s, u"a p{L}"_s, true, u"p{L}"_s, 2);
    row("\\cJ", uR"(\cJ)"_s, u"a\n"_s, true, u"\n"_s, 1);
    // \0 is the NUL character.
    row("\\0", uR"(a\0)"_s, u"a"_s + QChar(0), true, u"a"_s + QChar(0), 0);
    row("escaped slash", uR"(\/)"_s, u"a/b"_s, true, u"/"_s, 1);
    row("backreference", uR"((a)\1)"_s, u"baa"_s, true, u"aa"_s, 1);
    // Classes.
    row("empty class", uR"([])"_s, u"a]"_s, false);
    row("negated empty class", uR"([^]+)"_s, u"a\nb"_s, true, u"a\nb"_s, 0);
    // A hyphen next to a class escape cannot form a range, so it is literal.
    row("hyphen after class escape", uR"([\d-z]+)"_s, u"x1-z"_s, true, u"1-z"_s, 1);
    row("hyphen after \\w", uR"([\w-]+)"_s, u"a-b c"_s, true, u"a-b"_s, 0);
    row("hyphen before \\s", uR"([a-\s]+)"_s, u"xa- \u3000"_s, true, u"a- \u3000"_s, 1);
    // "[[:alpha:]]" is a class of "[", ":", a, l, p, h followed by a literal "]". So "a]" matches,
    // and "b]" below does not.
    row("no POSIX classes", uR"([[:alpha:]])"_s, u"a]"_s, true, u"a]"_s, 0);
    row("no POSIX classes, other letter", uR"([[:alpha:]])"_s, u"b]"_s, false);
    row("\\b in a class is backspace", uR"([\b])"_s, u"b\u0008"_s, true, u"\u0008"_s, 1);
    // ASCII-only classes.
    row("\\d ASCII only", uR"(\d+)"_s, u"３3"_s, true, u"3"_s, 1);
    row("\\w ASCII only", uR"(\w+)"_s, u"éa"_s, true, u"a"_s, 1);
    // 一 is not an ASCII word character, so there are word boundaries on both sides of "cat".
    row("\\b ASCII words", uR"(\bcat\b)"_s, u"一cat一"_s, true, u"cat"_s, 1);
    row("lookahead with \\s", uR"(a(?=\s))"_s, u"ab a\u3000"_s, true, u"a"_s, 3);
    // [^\n]* runs up to the line feed and then backs off to the last 问题 on that line. The match
    // starts at 1, after x.
    row("lazy [^\\n]*", uR"(💭[^\n]*问题)"_s, u"x💭反思问题a问题\n问题"_s, true, u"💭反思问题a问题"_s, 1);
}

void TestEcmaRegex::matchesLikeEcmaScript() {
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(bool, matched);
    QFETCH(QString, captured);
    QFETCH(int, start);
    const QRegularExpression re = ecma::regex(pattern);
    // On failure the message shows the translated pattern next to the engine's error.
    QVERIFY2(re.isValid(), qPrintable(ecma::translate(pattern) + u" : "_s + re.errorString()));
    // The translation sets no pattern options, so all behaviour comes from the translated pattern
    // text.
    QCOMPARE(re.patternOptions(), QRegularExpression::NoPatternOption);
    const QRegularExpressionMatch m = re.match(subject);
    QCOMPARE(m.hasMatch(), matched);
    if (matched) {
        QCOMPARE(m.captured(0), captured);
        QCOMPARE(m.capturedStart(0), qsizetype(start));
    }
}

void TestEcmaRegex::malformedPatternsStayInvalid_data() {
    QTest::addColumn<QString>("pattern");
    QTest::newRow("open group") << u"(a"_s;
    QTest::newRow("trailing backslash") << u"a\\"_s;
    QTest::newRow("open class") << u"[a"_s;
    // An open class whose only member is \s must still fail.
    QTest::newRow("open class with \\s") << u"[\\s"_s;
}

void TestEcmaRegex::malformedPatternsStayInvalid() {
    QFETCH(QString, pattern);
    QVERIFY(!ecma::regex(pattern).isValid());
}

void TestEcmaRegex::replaceAllExpandsTemplates_data() {
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("subject");
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<QString>("expected");
    QTest::newRow("groups swapped") << uR"((\d+)-(\d+))"_s << u"1-2 3-4"_s << u"$2-$1"_s << u"2-1 4-3"_s;
    QTest::newRow("whole match") << u"a"_s << u"aba"_s << u"[$&]"_s << u"[a]b[a]"_s;
    QTest::newRow("before and after") << u"b"_s << u"abc"_s << u"$`|$'"_s << u"aa|cc"_s;
    QTest::newRow("dollar dollar") << u"(a)"_s << u"a"_s << u"$$1"_s << u"$1"_s;
    // With one group, $10 is group 1 followed by a literal 0.
    QTest::newRow("$10 with one group") << u"(a)"_s << u"a"_s << u"$10"_s << u"a0"_s;
    QTest::newRow("$10 with ten groups")
        << u"(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)"_s << u"abcdefghij"_s << u"$10"_s << u"j"_s;
    // A reference to a group that does not exist stays literal.
    QTest::newRow("missing group") << u"(a)"_s << u"a"_s << u"$2"_s << u"$2"_s;
    // $0 is not a group reference and stays as written.
    QTest::newRow("$0 is literal") << u"(a)"_s << u"a"_s << u"$0"_s << u"$0"_s;
    // A group that took no part in the match expands to nothing.
    QTest::newRow("unmatched group is empty") << u"(x)?a"_s << u"a"_s << u"[$1]"_s << u"[]"_s;
    QTest::newRow("named group") << u"(?<w>a)"_s << u"a"_s << u"<$<w>>"_s << u"<a>"_s;
    // $< is literal when the pattern has no named groups.
    QTest::newRow("$< without named groups") << u"a"_s << u"a"_s << u"$<w>"_s << u"$<w>"_s;
    QTest::newRow("trailing $") << u"a"_s << u"a"_s << u"x$"_s << u"x$"_s;
    // x* matches empty at every position, including the end, giving "-a-b-".
    QTest::newRow("empty matches") << u"x*"_s << u"ab"_s << u"-"_s << u"-a-b-"_s;
    QTest::newRow("ideographic spaces") << uR"(\s+)"_s << u"a\u3000\u3000b c"_s << u" "_s << u"a b c"_s;
    QTest::newRow("no match") << u"z"_s << u"abc"_s << u"-"_s << u"abc"_s;
    QTest::newRow("astral subject") << u"😀"_s << u"a😀b😀"_s << u"[$&]"_s << u"a[😀]b[😀]"_s;
}

void TestEcmaRegex::replaceAllExpandsTemplates() {
    QFETCH(QString, pattern);
    QFETCH(QString, subject);
    QFETCH(QString, replacement);
    QFETCH(QString, expected);
    const QRegularExpression re = ecma::regex(pattern);
    QVERIFY(re.isValid());
    QCOMPARE(ecma::replaceAll(subject, re, replacement), expected);
}

void TestEcmaRegex::replaceAllWithFunction() {
    // Matches are taken from the original text, left to right, without overlaps.
    const QRegularExpression re = ecma::regex(uR"(\d+)");
    // The function gets each match in turn. 7 is odd and 12 is even.
    const QString out = ecma::replaceAll(u"7 和 12 和 x"_s, re, [](const QRegularExpressionMatch& m) {
        return m.captured(0).toInt() % 2 ? u"奇"_s : u"偶"_s;
    });
    QCOMPARE(out, u"奇 和 偶 和 x"_s);
}

// A repeated group with choices inside keeps a frame per repetition: PCRE2 gives up on a long subject, and
// that is an error, never "nothing matched".
void TestEcmaRegex::aMatcherThatGivesUpIsNoNoMatch() {
    // The group repeats a choice of optional parts, so the engine keeps one frame per repetition.
    const QRegularExpression re = ecma::regex(u"诗((?:\\s*、\\s*(?:\\d{1,3}\\s*:\\s*)?\\d{1,3})*)");
    QVERIFY(re.isValid());
    // On a short subject the pattern behaves normally.
    QCOMPARE(ecma::replaceAll(u"诗、1、2:3。诗、4"_s, re, u"[$1]"), u"[、1、2:3]。[、4]"_s);
    // 50000 repetitions of "、7" give the engine 100000 units to repeat over.
    const QString subject = u"引诗"_s + QString(u"、7"_s).repeated(50000);
    // Each entry point, template replace, function replace, matchAll and matchAt, must throw when
    // the engine gives up.
    QVERIFY_THROWS_EXCEPTION(ecma::MatchError, ecma::replaceAll(subject, re, u"x"));
    QVERIFY_THROWS_EXCEPTION(
        ecma::MatchError,
        ecma::replaceAll(subject, re, [](const QRegularExpressionMatch&) { return QString(); }));
    QVERIFY_THROWS_EXCEPTION(ecma::MatchError, ecma::matchAll(re, subject));
    QVERIFY_THROWS_EXCEPTION(ecma::MatchError, ecma::matchAt(re, subject, 0));
    // A pattern that does not match stays a plain "no match".
    QVERIFY(!ecma::matchAt(ecma::regex(u"约"), subject, 0).hasMatch());
}

QTEST_GUILESS_MAIN(TestEcmaRegex)
#include "tst_ecma_regex.moc"
