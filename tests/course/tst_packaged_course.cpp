// The packaged sample course: every file loads, the index agrees with the stage files, and the mark-up the
// reader knows is all used somewhere, written so that the reader finds it.
#include "core/ecma_regex.h"
#include "core/json.h"
#include "core/lamp_entry.h"
#include "core/lamp_verse_parser.h"
#include "core/markup_line_reader.h"
#include "core/section_markup_parser.h"
#include "core/stopover_markup_parser.h"
#include "core/text_util.h"
#include "platform/assets.h"
#include "platform/platform.h"
#include "support/test_platform.h"

#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTest>
#include <memory>

using namespace Qt::StringLiterals;
using namespace lumavo;

namespace {

// The warning sign with U+FE0F asks for emoji presentation. The bare form without it is matched
// separately by its own markup rows.
const QString kNotice = u"\u26A0\uFE0F"_s; // ⚠️
const QString kBareNotice = u"\u26A0"_s;   // ⚠
// The map sign is used without U+FE0F; headingsOpenTheirLines rejects the form with the selector.
const QString kMap = u"\U0001F5FA"_s;      // 🗺

// Gives the string jsonString finds at key, or a null QString when it finds none, so callers can
// test isEmpty without unwrapping an optional.
QString str(const Json& obj, const char* key) {
    const auto v = jsonString(obj, key);
    return v ? *v : QString();
}

// Reads a packaged file through the platform's asset reader and parses it. A missing file gives
// nullopt; otherwise the result is whatever parseJsonObject returns.
std::optional<Json> loadAsset(const QString& path) {
    const auto bytes = Platform::assets().read(path);
    if (!bytes)
        return std::nullopt;
    return parseJsonObject(*bytes);
}

// Removes 'stage_' and left-pads the rest to two digits with '0', so 'stage_7' and 'stage_07' both
// give assets/data/stage_07.json.
QString stagePath(const QString& stageId) {
    QString nn = stageId;
    nn.remove(u"stage_"_s);
    return u"assets/data/stage_"_s + nn.rightJustified(2, u'0') + u".json"_s;
}

// A section is a stopover when its id is 'zhu', or when its id or title contains 驻足. The same rule
// splits sections in initTestCase and counts ordinary sections against the index.
bool isStopover(const Json& section) {
    const QString id = str(section, "id");
    return id == u"zhu"_s || id.contains(u"驻足"_s) || str(section, "title").contains(u"驻足"_s);
}

// One section taken out of a stage file, together with the stage id and number it came from, so
// failures can say where they happened.
struct Section {
    QString stageId;
    int stage = 0;
    QString id;
    QString title;
    QString content;
};

// MultilineOption makes ^ and $ match at every line break, so the markup patterns test single
// lines inside a section's content.
QRegularExpression lineRegex(const QString& pattern) {
    return QRegularExpression(pattern, QRegularExpression::MultilineOption);
}

} // namespace

class TestPackagedCourse : public QObject {
    Q_OBJECT

    std::unique_ptr<test::TestPlatform> platform_;
    // The parsed index.json, compared by later slots with the stage files and the other data
    // files.
    Json index_;
    QList<Json> stageFiles_;    // by stage number - 1
    QList<Section> ordinary_;   // every ordinary section of the course
    QList<Section> stopovers_;  // every stopover content, the one made from a "驻足｜" line included
    QList<QString> lampBlocks_; // the text of every 💡 block

    // Chooses the texts a markup row is searched in: the content of each ordinary section, or the
    // content of each 💡 block.
    enum Scope { Sections, LampBlocks };

private slots:
    // Loads the index and each stage it lists, sorts each stage's sections into ordinary ones and
    // stopovers, and collects every lamp block's text. The other slots read only these lists. In
    // Qt Test, a failure here means none of those slots run.
    void initTestCase() {
        // Created before any asset is read, and kept until cleanupTestCase.
        platform_ = std::make_unique<test::TestPlatform>();
        const auto index = loadAsset(u"assets/data/index.json"_s);
        QVERIFY(index);
        index_ = *index;
        QVERIFY(index_.contains("stages") && index_["stages"].is_array());
        for (const Json& entry : index_["stages"]) {
            const QString id = str(entry, "id");
            const auto file = loadAsset(stagePath(id));
            QVERIFY2(file, qPrintable(stagePath(id)));
            stageFiles_.append(*file);
            // A missing or non-integer number becomes 0.
            const int number = int(jsonInt(entry, "number").value_or(0));
            const Json& sections = (*file)["sections"];
            bool hasStopover = false;
            for (const Json& sec : sections) {
                Section s{id, number, str(sec, "id"), str(sec, "title"), str(sec, "content")};
                if (isStopover(sec)) {
                    hasStopover = true;
                    stopovers_.append(s);
                } else {
                    ordinary_.append(s);
                }
            }
            // A stage without a stopover section gets one made from its last ordinary section. The
            // text runs from the first 驻足 marker, with or without 第N程 before it, to the end, and
            // is trimmed. Its id and title are both 驻足.
            if (!hasStopover && !ordinary_.isEmpty()) {
                // The stage page's stopover from the last section's "第N程驻足｜…" line.
                const QString last = ordinary_.last().content;
                // Either the full-width ｜ or the ASCII | is accepted after 驻足.
                const QRegularExpressionMatch m = ecma::regex(u"(?:第.+程)?驻足[｜|]").match(last);
                if (m.hasMatch())
                    stopovers_.append(
                        {id, number, u"驻足"_s, u"驻足"_s, text::trimmed(last.mid(m.capturedStart()))});
            }
        }
        // Every 💡 block of every ordinary section, as SectionMarkupParser reads it. These feed the
        // LampBlocks rows and lampEntryForms.
        for (const Section& s : ordinary_)
            for (const BlockRecord& b : SectionMarkupParser::parseAll(s.content).sections)
                if (b.kind == BlockKind::Lamp)
                    lampBlocks_.append(b.content);
        QVERIFY(!ordinary_.isEmpty());
    }
    // Releases the test platform after all slots have run.
    void cleanupTestCase() { platform_.reset(); }

    // One row for each named data file, and one for each stage file from stage_01 to stage_24,
    // with the number padded to two digits.
    void everyFileIsAJsonObject_data() {
        QTest::addColumn<QString>("path");
        for (const char* name : {"index", "toc", "preface", "conclusion", "perspective", "lamps_index",
                                 "stages_index", "recordings_manifest"})
            QTest::newRow(name) << u"assets/data/%1.json"_s.arg(QLatin1String(name));
        for (int n = 1; n <= 24; ++n)
            QTest::addRow("stage %d", n) << u"assets/data/stage_%1.json"_s.arg(n, 2, 10, QChar(u'0'));
    }
    // Fails with 'not packaged' when the asset reader finds nothing, and with 'not a JSON object'
    // when parsing fails, so the two causes can be told apart.
    void everyFileIsAJsonObject() {
        QFETCH(QString, path);
        const auto bytes = Platform::assets().read(path);
        QVERIFY2(bytes, "not packaged");
        QVERIFY2(parseJsonObject(*bytes), "not a JSON object");
    }

    void imagesAreSquarePictures_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("logo") << u"logo_mark"_s;
        QTest::newRow("footprint") << u"footprint_icon"_s;
    }
    // Each named image must be a PNG that decodes, is square and is at least 112 pixels wide. An
    // SVG of the same name containing an <svg tag must sit beside it.
    void imagesAreSquarePictures() {
        QFETCH(QString, name);
        const auto png = Platform::assets().read(u"assets/images/%1.png"_s.arg(name));
        QVERIFY(png);
        QImage image;
        QVERIFY(image.loadFromData(*png, "PNG"));
        QCOMPARE(image.width(), image.height());
        QVERIFY(image.width() >= 112);
        const auto svg = Platform::assets().read(u"assets/images/%1.svg"_s.arg(name));
        QVERIFY2(svg && svg->contains("<svg"), "the drawing's source belongs beside it");
    }

    // The index must list exactly 24 stages in order, with ids stage_01 to stage_24 and numbers 1
    // to 24. section_count must be the number of ordinary sections plus one: a stage with three
    // ordinary sections must declare 4, whether or not it has a stopover section.
    void indexMatchesStageFiles() {
        QVERIFY(!str(index_, "title").isEmpty());
        const Json& stages = index_["stages"];
        QCOMPARE(stages.size(), size_t(24));
        for (int n = 1; n <= 24; ++n) {
            const Json& entry = stages[size_t(n - 1)];
            QCOMPARE(str(entry, "id"), u"stage_%1"_s.arg(n, 2, 10, QChar(u'0')));
            QCOMPARE(jsonInt(entry, "number"), std::optional<qint64>(n));
            QVERIFY(!str(entry, "title").isEmpty());
            const auto count = jsonInt(entry, "section_count");
            QVERIFY2(count, "section_count must be an integer");
            // stageFiles_ was filled in index order, so once the id above has matched, position n
            // - 1 holds stage n.
            const Json& sections = stageFiles_[n - 1]["sections"];
            qint64 ordinaryCount = 0;
            for (const Json& sec : sections)
                ordinaryCount += isStopover(sec) ? 0 : 1;
            QCOMPARE(*count, ordinaryCount + 1);
            // Optional keys are texts when present.
            for (const char* key : {"subtitle", "stage_persp", "intro", "theme", "guide", "privacy_notes"})
                QVERIFY2(!entry.contains(key) || entry[key].is_string(), key);
        }
    }

    // Each section must have string id, title and content, with content that is not blank.
    // Ordinary ids run n.1, n.2 and so on in file order. A stopover must have id zhu and a title
    // starting with 驻足, and a stage may have at most one.
    void sectionsAreInOrder() {
        bool stopoverFirst = false;
        bool stageWithoutStopover = false;
        for (int n = 1; n <= 24; ++n) {
            const Json& sections = stageFiles_[n - 1]["sections"];
            QVERIFY(sections.is_array());
            int k = 0;
            int stopovers = 0;
            for (const Json& sec : sections) {
                QVERIFY(sec.is_object());
                for (const char* key : {"id", "title", "content"})
                    QVERIFY2(sec.contains(key) && sec[key].is_string(), key);
                for (const char* key : {"subtitle", "location"})
                    QVERIFY2(!sec.contains(key) || sec[key].is_string(), key);
                QVERIFY(!text::isBlank(str(sec, "content")));
                if (isStopover(sec)) {
                    QCOMPARE(str(sec, "id"), u"zhu"_s);
                    QVERIFY(str(sec, "title").startsWith(u"驻足"_s));
                    // Compares addresses to tell whether this stopover is the array's first
                    // element. At least one stage in the course must open with its stopover.
                    stopoverFirst |= &sec == &sections.front();
                    ++stopovers;
                } else {
                    // k is incremented before formatting, so the first ordinary section of stage 3
                    // must be '3.1', even when a stopover comes before it.
                    QCOMPARE(str(sec, "id"), u"%1.%2"_s.arg(n).arg(++k));
                }
            }
            QVERIFY2(k >= 3, "at least three ordinary sections");
            QVERIFY(stopovers <= 1);
            // A stage without a stopover section must end with a 驻足 line that has a non-blank
            // title after the bar, since initTestCase builds that stage's stopover from this line.
            if (stopovers == 0) {
                stageWithoutStopover = true;
                const QString last = str(sections.back(), "content");
                const QRegularExpressionMatch title =
                    ecma::regex(u"(?:第.+程)?驻足[｜|]\\s*(.+?)(?:\\n|$)").match(last);
                QVERIFY2(title.hasMatch() && !text::trimmed(title.captured(1)).isEmpty(),
                         "a stage without a stopover ends with a 第N程驻足｜ line");
            }
        }
        // Both layouts must occur at least once in the 24 stages.
        QVERIFY2(stopoverFirst, "one stage begins with its stopover");
        QVERIFY2(stageWithoutStopover, "one stage makes its stopover from its last section");
    }

    // Where the index leaves out the perspective or the introduction, the stage page finds them in the first
    // section; the course leaves each out at least once.
    void stagePageFallbacksFindTheirText() {
        // Takes the rest of the 核心视角 line after a full-width or ASCII colon.
        const QRegularExpression persp = ecma::regex(u"核心视角[：:]\\s*(.+?)(?:\\n|$)");
        // Takes the text after the blank line that follows the perspective line, up to the next 📍
        // marker.
        const QRegularExpression intro = ecma::regex(u"核心视角[：:].+?\\n\\n(.+?)(?:\\n\\n📍|📍路上的灯)");
        QVERIFY(persp.isValid() && intro.isValid());
        int withoutPersp = 0, withoutIntro = 0;
        for (int n = 1; n <= 24; ++n) {
            const Json& entry = index_["stages"][size_t(n - 1)];
            const Json& first = stageFiles_[n - 1]["sections"].front();
            // Stages whose first section is a stopover are skipped, so only an ordinary first
            // section is searched.
            if (isStopover(first))
                continue;
            const QString content = str(first, "content");
            // A blank or absent stage_persp counts as left out. The first section must then give a
            // non-blank capture, and a failure is reported with the stage id.
            if (text::isBlank(str(entry, "stage_persp"))) {
                ++withoutPersp;
                const auto m = persp.match(content);
                QVERIFY2(m.hasMatch() && !text::isBlank(m.captured(1)), qPrintable(str(entry, "id")));
            }
            if (text::isBlank(str(entry, "intro"))) {
                ++withoutIntro;
                const auto m = intro.match(content);
                QVERIFY2(m.hasMatch() && !text::isBlank(m.captured(1)), qPrintable(str(entry, "id")));
            }
        }
        // Each fallback must be needed by at least one stage, or the checks above would never run.
        QVERIFY(withoutPersp > 0);
        QVERIFY(withoutIntro > 0);
    }

    // The earliest pattern of every kind opens a line: a heading in mid-line would cut a line in two.
    void headingsOpenTheirLines() {
        for (const Section& s : ordinary_) {
            // No ordinary section may carry 🗺 followed by U+FE0F; the map rows search for the bare
            // sign.
            QVERIFY2(!s.content.contains(kMap + u"\uFE0F"_s), qPrintable(s.id));
            // For each block kind, the earliest match of any of its patterns must sit at position
            // 0 or right after a newline. pos stays -1 when no pattern matches, and that passes
            // too.
            for (const BlockKindInfo& kind : SectionMarkupParser::blockKinds()) {
                qsizetype pos = -1;
                for (const QString& p : kind.patterns) {
                    const qsizetype at = s.content.indexOf(p);
                    if (at >= 0 && (pos < 0 || at < pos))
                        pos = at;
                }
                QVERIFY2(pos <= 0 || s.content[pos - 1] == u'\n',
                         qPrintable(s.stageId + u" "_s + s.id + u" "_s + kind.icon));
            }
        }
    }

    // Each row names a markup form and a pattern that must match at least once in its scope.
    // lineRegex makes ^ and $ bound single lines.
    void markupFormOccurs_data() {
        QTest::addColumn<int>("scope");
        QTest::addColumn<QString>("pattern");
        auto row = [](const char* name, Scope scope, const QString& pattern) {
            QTest::newRow(name) << int(scope) << pattern;
        };
        // Headings, each family with and without 【】.
        row("🔦 with brackets", Sections, u"^🔦【核心视角】$"_s);
        row("🔦 without brackets", Sections, u"^🔦 ?核心视角$"_s);
        row("核心视角： inline", Sections, u"^核心视角：\\S"_s);
        row("💡 with brackets", Sections, u"^💡【路上的灯】$"_s);
        row("💡 without brackets", Sections, u"^💡 ?路上的灯$"_s);
        row("季度复盘模板", Sections, u"^季度复盘模板"_s);
        row("🚶 with brackets", Sections, u"^🚶 ?【同是路人】$"_s);
        row("🚶 without brackets", Sections, u"^🚶 同是路人$"_s);
        row("👣 with brackets", Sections, u"^👣 ?【过来人的脚印】$"_s);
        row("👣 without brackets", Sections, u"^👣 过来人的脚印$"_s);
        row("👣👣 alone", Sections, u"^👣👣$"_s);
        row("🌊 with brackets", Sections, u"^🌊 ?【井边叩问】$"_s);
        row("🌊 without brackets", Sections, u"^🌊 ?井边叩问$"_s);
        row("🗺 with brackets", Sections, u"^"_s + kMap + u" ?【今日当行的路】$"_s);
        row("🗺 without brackets", Sections, u"^"_s + kMap + u" ?今日当行的路$"_s);
        row("⚠️ with brackets", Sections, u"^"_s + kNotice + u" ?【行者须知】$"_s);
        row("⚠️ without brackets", Sections, u"^"_s + kNotice + u" 行者须知$"_s);
        row("⚠ bare", Sections, u"^"_s + kBareNotice + u" 行者须知$"_s);
        // ⚠️ followed by one of the named notice titles, as the whole of its line.
        row("⚠️ named notice", Sections,
            u"^"_s + kNotice +
                u" (文化敏感提示|领路人实用指引|心理安全机制|原则层面的讨论|危机识别与处理|注意事项)$"_s);
        // Case headings.
        row("👣 numbered case", Sections, u"^👣过来人[①-⑫]："_s);
        row("👣 unnumbered case", Sections, u"^(👣|👣👣)过来人："_s);
        row("🚶 numbered case", Sections, u"^🚶同是路人[①-⑫]："_s);
        row("🚶 unnumbered case", Sections, u"^(🚶|🚶🚶)同是路人："_s);
        // A rule line of three em dashes or three hyphens, alone on its line.
        row("rule line after a case", Sections, u"^(———|---)$"_s);
        row("numbered item with 、", Sections, u"^\\d+、 \\S"_s);
        // Lamp verses.
        row("reference and verse on one line", LampBlocks, u"^📖 [^“\"「『\\n]+ [“\"「『][^\\n]*[”\"」』]$"_s);
        row("reference above its verse", LampBlocks, u"^📖 [^“\"「『\\n]+\\n[“\"「『]"_s);
        // A 「」 quote whose text spans exactly three lines.
        row("verse over three lines", LampBlocks, u"^「[^」\\n]*\\n[^」\\n]*\\n[^」\\n]*」$"_s);
        row("straight quotes", LampBlocks, u" \"[^\"\\n]+\"$"_s);
        row("corner quotes 「」", LampBlocks, u"「[^」]+」"_s);
        row("corner quotes 『』", LampBlocks, u"『[^』]+』"_s);
        // A quote opened with “ that is not closed before a line break, with a bracketed label on
        // the next line. The 📖 reference in front is optional.
        row("unclosed quote ended by a label", LampBlocks,
            u"^(📖 [^\\n“]*)?“[^”」』\"]*\\n【(字源|处境|落地|解读|原文解读|创业语境)】"_s);
        // One row for each label, each of which must open a line in some lamp block.
        for (const char* label : {"字源", "处境", "落地", "解读", "原文解读", "创业语境"})
            QTest::addRow("label %s", label) << int(LampBlocks) << u"^【%1】"_s.arg(QString::fromUtf8(label));
        row("list line 1.", LampBlocks, u"^\\d+[.、] "_s);
        row("list line 1)", LampBlocks, u"^\\d+[)）] "_s);
        row("list line ①", LampBlocks, u"^[①-⑳] "_s);
        row("list line •", LampBlocks, u"^• "_s);
        row("list line -", LampBlocks, u"^- "_s);
        row("list line ❯", LampBlocks, u"^❯ "_s);
        row("list line ✅", LampBlocks, u"^✅ "_s);
        row("list line ❌", LampBlocks, u"^❌ "_s);
        row("list line ⚠", LampBlocks, u"^"_s + kBareNotice + u" "_s);
        // A numbered list line followed by a line that starts with none of the characters that
        // open a label, verse, number or list mark, so that the second line continues the item.
        row("list line continued", LampBlocks, u"^\\d+[.、)）] [^\\n]+\\n[^\\n\\s【📖0-9①-⑳•·❯❌✅⚠\\-]"_s);
        row("entry opening with a label", LampBlocks, u"^📖 ?【"_s);
        // Any character in the Hebrew block.
        row("Hebrew", LampBlocks, u"[\\x{0590}-\\x{05FF}]"_s);
        // Greek and Coptic, plus Greek Extended, which covers polytonic letters.
        row("Greek", LampBlocks, u"[\\x{0370}-\\x{03FF}\\x{1F00}-\\x{1FFF}]"_s);
        // A table marker standing alone on its line inside a 💡 block.
        row("table inside a lamp block", LampBlocks, u"^📊TBLSTART$"_s);
    }
    // Builds the list of texts for the scope and passes when the pattern matches in at least one
    // of them. An invalid pattern fails with the regex's own error text.
    void markupFormOccurs() {
        QFETCH(int, scope);
        QFETCH(QString, pattern);
        const QRegularExpression re = lineRegex(pattern);
        QVERIFY2(re.isValid(), qPrintable(re.errorString()));
        QStringList texts;
        if (scope == Sections)
            for (const Section& s : ordinary_)
                texts << s.content;
        else
            texts = lampBlocks_;
        QVERIFY(std::any_of(texts.begin(), texts.end(),
                            [&](const QString& t) { return re.match(t).hasMatch(); }));
    }

    // Splits the non-table text of each lamp block at 📖 and checks the shape of each entry. Text
    // before the first 📖 must be blank. The course must contain an entry made only of separator
    // lines and an entry with no quote marks.
    void lampEntryForms() {
        bool separatorOnly = false, withoutQuotes = false;
        // A separator is three or more dashes, box-drawing lines, underscores, equals signs,
        // middle dots or spaces. Lines are trimmed first, so a line of spaces alone is dropped as
        // empty.
        const QRegularExpression sep(u"^[─—\\-_=·\\s]{3,}$"_s);
        for (const QString& block : lampBlocks_) {
            for (const MarkupSegment& seg : MarkupLineReader::splitTables(block)) {
                if (seg.isTable)
                    continue;
                const QStringList entries = seg.text.split(u"📖"_s);
                QVERIFY2(text::isBlank(entries.first()), "text before the first 📖 is never shown");
                for (const QString& entry : entries.mid(1)) {
                    QStringList kept;
                    for (const QString& line : entry.split(u'\n')) {
                        const QString t = text::trimmed(line);
                        if (!t.isEmpty() && !sep.match(t).hasMatch())
                            kept << t;
                    }
                    // The entry must have some non-blank text to count, so an empty entry between
                    // two 📖 marks does not count as separator-only.
                    separatorOnly |= kept.isEmpty() && !text::isBlank(entry);
                    withoutQuotes |= !kept.isEmpty() && !entry.contains(QRegularExpression(u"[“”\"「『]"_s));
                }
            }
        }
        QVERIFY2(separatorOnly, "an entry of separator lines only");
        QVERIFY2(withoutQuotes, "an entry without quote marks");
    }

    // Every ordinary section through the real parser: blocks come out, all seven kinds occur, and the cases
    // and the preamble are read as written.
    void everySectionParses() {
        QSet<int> kinds;
        QSet<QString> caseForms;
        bool headerLines[3] = {false, false, false};
        for (const Section& s : ordinary_) {
            const SectionParseResult parsed = SectionMarkupParser::parseAll(s.content);
            const QString where = s.stageId + u" "_s + s.id;
            QVERIFY2(!parsed.sections.isEmpty(), qPrintable(where));
            // rank values may not repeat within one section. Across the course, seven distinct
            // rank values must appear.
            QSet<int> seen;
            for (const BlockRecord& b : parsed.sections) {
                QVERIFY2(!seen.contains(b.rank()), qPrintable(where));
                seen.insert(b.rank());
                kinds.insert(b.rank());
                QVERIFY(!b.content.isEmpty());
                // A lone emoji left from a split heading would show as the first line of a card.
                const QString firstLine = b.content.section(u'\n', 0, 0).trimmed();
                // Footprint blocks are exempt from this rule.
                QVERIFY2(firstLine != b.icon || b.kind == BlockKind::Footprint, qPrintable(where));
                for (const CaseRecord& c : b.cases) {
                    QVERIFY2(!c.text.isEmpty(), qPrintable(where));
                    // A case's text must not end on the rule line that follows it, so the
                    // separator does not show inside the case.
                    QVERIFY2(!c.text.endsWith(u"———"_s) && !c.text.endsWith(u"---"_s), qPrintable(where));
                    // The set must end up equal to exactly four forms: numbered and unnumbered,
                    // for both 👣 and 🚶.
                    caseForms.insert(b.icon + (c.num.isEmpty() ? u" unnumbered"_s : u" numbered"_s));
                }
            }
            // Across all preambles, some line must contain '里 ·', some line must start with a
            // full-width parenthesis, and some line must contain 📍.
            if (!parsed.body.isEmpty()) {
                for (const QString& line : parsed.body.split(u'\n')) {
                    headerLines[0] |= line.contains(u"里 ·"_s);
                    headerLines[1] |= line.startsWith(u"（"_s);
                    headerLines[2] |= line.contains(u"📍"_s);
                }
            }
        }
        QCOMPARE(kinds.size(), 7);
        QCOMPARE(caseForms,
                 (QSet<QString>{u"👣 numbered"_s, u"👣 unnumbered"_s, u"🚶 numbered"_s, u"🚶 unnumbered"_s}));
        QVERIFY2(headerLines[0] && headerLines[1] && headerLines[2], "header lines of all three forms");
        // Ordinary cards and footprint cards: a 👣 block and a 🚶 block without cases both occur.
        bool footprintWithoutCases = false, ambrelWithoutCases = false;
        // Parses each section again to find a 👣 block and a 🚶 block that have no cases.
        for (const Section& s : ordinary_)
            for (const BlockRecord& b : SectionMarkupParser::parseAll(s.content).sections) {
                footprintWithoutCases |= b.kind == BlockKind::Footprint && b.cases.isEmpty();
                ambrelWithoutCases |= b.kind == BlockKind::Ambrel && b.cases.isEmpty();
            }
        QVERIFY(footprintWithoutCases && ambrelWithoutCases);
    }

    // Reads each Well block with readWellBlock and each Path block with readPathBlock. Every
    // listed item form must appear somewhere: sub-headings, paragraphs, and questions with and
    // without a tag in Well blocks; challenges spanning lines, paragraphs, plan tables, and an
    // empty table followed by the next-numbered filled table in Path blocks.
    void wellAndPathLineForms() {
        bool subHeading = false, tagged = false, untagged = false, wellText = false;
        bool continued = false, planTable = false, blankTableThenNext = false, pending = false;
        for (const Section& s : ordinary_) {
            for (const BlockRecord& b : SectionMarkupParser::parseAll(s.content).sections) {
                if (b.kind == BlockKind::Well) {
                    for (const MarkupItem& i : MarkupLineReader::readWellBlock(b.content)) {
                        subHeading |= i.kind == MarkupItem::Kind::SubHeading;
                        wellText |= i.kind == MarkupItem::Kind::Paragraph;
                        tagged |= i.kind == MarkupItem::Kind::Question && !i.tag.isEmpty();
                        untagged |= i.kind == MarkupItem::Kind::Question && i.tag.isEmpty();
                    }
                } else if (b.kind == BlockKind::Path) {
                    const QList<MarkupItem> items = MarkupLineReader::readPathBlock(b.content);
                    for (qsizetype n = 0; n < items.size(); ++n) {
                        const MarkupItem& i = items[n];
                        continued |= i.kind == MarkupItem::Kind::Challenge && i.text.contains(u'\n');
                        pending |= i.kind == MarkupItem::Kind::Paragraph;
                        if (i.kind == MarkupItem::Kind::Table && !i.rows.isEmpty()) {
                            planTable = true;
                            // The rows a plan table offers: a header and items in the first column.
                            QVERIFY(i.rows.size() >= 2);
                            // Every row after the header must have a non-empty first cell;
                            // value(0) gives an empty string for a row with no cells.
                            for (const QStringList& row : i.rows.mid(1))
                                QVERIFY2(!row.value(0).isEmpty(), qPrintable(s.id));
                        }
                        // For a table with no rows, a later table in the same block that has rows
                        // and a number exactly one higher sets the flag. For example, an empty
                        // table numbered 2 and a filled table numbered 3.
                        if (i.kind == MarkupItem::Kind::Table && i.rows.isEmpty())
                            for (qsizetype m = n + 1; m < items.size(); ++m)
                                if (items[m].kind == MarkupItem::Kind::Table)
                                    blankTableThenNext |=
                                        items[m].number == i.number + 1 && !items[m].rows.isEmpty();
                    }
                }
            }
        }
        QVERIFY(subHeading && tagged && untagged && wellText);
        QVERIFY(continued && planTable && pending);
        QVERIFY2(blankTableThenNext, "a table of blank lines only, followed by a numbered plan table");
    }

    // Parses every stopover. For each one with a 💭 heading containing 问题, the parser must find a
    // question block with at least one question. The test also records which marker first follows
    // the heading: a run of four or more ─, or a line starting with 🙏, 📜 or 📣. Each of the four
    // must end some stopover's block.
    void stopoverForms() {
        const QRegularExpression heading = ecma::regex(u"💭[^\\n]*问题");
        const QList<QPair<QString, QRegularExpression>> ends = {
            {u"rule"_s, ecma::regex(u"─{4,}")},
            {u"🙏"_s, ecma::regex(u"\\n\\s*🙏")},
            {u"📜"_s, ecma::regex(u"\\n\\s*📜")},
            {u"📣"_s, ecma::regex(u"\\n\\s*📣")},
        };
        QSet<QString> endings;
        bool table = false;
        for (const Section& s : stopovers_) {
            const StopoverContent parsed = StopoverMarkupParser::parse(s.content);
            // Tables count on both sides of the question block.
            for (const auto* items : {&parsed.before, &parsed.after})
                for (const MarkupItem& i : *items)
                    table |= i.kind == MarkupItem::Kind::Table && !i.rows.isEmpty();
            const QRegularExpressionMatch h = heading.match(s.content);
            if (!h.hasMatch())
                continue;
            QVERIFY(parsed.hasQuestionBlock);
            QVERIFY(std::any_of(parsed.questions.begin(), parsed.questions.end(),
                                [](const MarkupItem& i) { return i.kind == MarkupItem::Kind::Question; }));
            qsizetype best = -1;
            QString which = u"end of text"_s;
            for (const auto& [name, re] : ends) {
                // Each ending is searched from the end of the heading match. The earliest one
                // wins, and 'end of text' stays when none matches.
                const QRegularExpressionMatch m = re.match(s.content, h.capturedEnd());
                if (m.hasMatch() && (best < 0 || m.capturedStart() < best)) {
                    best = m.capturedStart();
                    which = name;
                }
            }
            endings.insert(which);
        }
        for (const QString& e : {u"rule"_s, u"🙏"_s, u"📜"_s, u"📣"_s})
            QVERIFY2(endings.contains(e), qPrintable(u"a question block ended by "_s + e));
        QVERIFY2(table, "a stopover with a table");
    }

    // Each lamp must name a real stage/section pair. That section's content must contain the ref
    // as written, and the verse once all white space is removed from both. blockIndex must be an
    // integer of at least 1, and every other field a string. All 24 stages must have a lamp.
    void lampsIndexNamesRealSections() {
        const auto lamps = loadAsset(u"assets/data/lamps_index.json"_s);
        const auto stagesIndex = loadAsset(u"assets/data/stages_index.json"_s);
        QVERIFY(lamps && stagesIndex);
        const Json& list = (*lamps)["lamps"];
        QVERIFY(list.is_array() && list.size() >= 24);
        QHash<QString, QString> contentOf;
        for (const Section& s : ordinary_)
            contentOf.insert(s.stageId + u"/"_s + s.id, s.content);
        // Removing all white space lets a verse that the section breaks over lines match the
        // index's single text.
        auto squeeze = [](QString t) { return t.remove(QRegularExpression(u"\\s+"_s)); };
        QSet<QString> stagesWithLamps;
        for (const Json& lamp : list) {
            QVERIFY(lamp.is_object());
            for (auto it = lamp.begin(); it != lamp.end(); ++it) {
                if (it.key() == "blockIndex")
                    QVERIFY(it.value().is_number_integer() && it.value().get<int>() >= 1);
                else
                    QVERIFY2(it.value().is_string(), it.key().c_str());
            }
            const QString key = str(lamp, "stage") + u"/"_s + str(lamp, "section");
            QVERIFY2(contentOf.contains(key), qPrintable(key));
            const QString ref = str(lamp, "ref");
            const QString verse = str(lamp, "text");
            QVERIFY(!ref.isEmpty() && !verse.isEmpty());
            QVERIFY2(contentOf[key].contains(ref), qPrintable(key + u" "_s + ref));
            QVERIFY2(squeeze(contentOf[key]).contains(squeeze(verse)), qPrintable(key + u" "_s + ref));
            // The lamp's stage must also be a key of the stages object in stages_index.json.
            QVERIFY2((*stagesIndex)["stages"].contains(lamp["stage"].get<std::string>()), qPrintable(key));
            stagesWithLamps.insert(str(lamp, "stage"));
        }
        QCOMPARE(stagesWithLamps.size(), 24);
    }

    // The daily verse keys a lamp's notes by its "blockIndex": it must be the number the reader gives the
    // verse in its section's 💡 block (numbered on across the block's tables), or the two would write
    // different verses' notes under one key; and no two lamps of the index may share a key (a lamp that
    // stands outside a 💡 block has no reader tile, only its daily-verse one).
    void lampBlockIndexIsTheReadersNumber() {
        const auto lamps = loadAsset(u"assets/data/lamps_index.json"_s);
        QVERIFY(lamps);
        // Numbers the verses of each 💡 block as the reader does. Paragraphs are numbered in order
        // and next carries the count past tables. With two verses before a table and one after,
        // the third verse is numbered 3.
        QHash<QString, QHash<int, QString>> refsOf; // stage/section -> number -> reference
        for (const Section& s : ordinary_) {
            QHash<int, QString>& refs = refsOf[s.stageId + u"/"_s + s.id];
            for (const BlockRecord& b : SectionMarkupParser::parseAll(s.content).sections) {
                if (b.kind != BlockKind::Lamp)
                    continue;
                // Numbering restarts at 1 for each 💡 block.
                int next = 1;
                for (const MarkupItem& item : MarkupLineReader::readStretchesAndTables(b.content)) {
                    if (item.kind != MarkupItem::Kind::Paragraph)
                        continue;
                    const LampVerseNumbers numbers = numberLampVerses(item.text, next);
                    for (const NumberedLampVerse& v : numbers.verses)
                        refs.insert(v.index, v.verse.ref);
                    next = numbers.next;
                }
            }
        }
        QSet<QString> keys;
        int inReader = 0;
        for (const Json& lamp : (*lamps)["lamps"]) {
            const auto entry = LampEntry::fromJson(lamp);
            QVERIFY(entry);
            const QString where = entry->stage + u"/"_s + entry->section + u" "_s + entry->ref;
            QVERIFY2(lamp.contains("blockIndex"), qPrintable(where));
            const QString key =
                entry->stage + u"/"_s + entry->section + u"/"_s + QString::number(entry->blockIndex);
            // The stage/section/blockIndex key must be unique across the index.
            QVERIFY2(!keys.contains(key), qPrintable(where));
            keys.insert(key);
            const QHash<int, QString> refs = refsOf.value(entry->stage + u"/"_s + entry->section);
            // A lamp counts as shown in the reader when any numbered verse's reference contains
            // its ref. Lamps outside every 💡 block are skipped.
            const bool shown = std::any_of(refs.begin(), refs.end(),
                                           [&](const QString& ref) { return ref.contains(entry->ref); });
            if (!shown)
                continue;
            ++inReader;
            // For a lamp that is shown, the verse numbered with its blockIndex must carry its
            // reference.
            QVERIFY2(refs.value(entry->blockIndex).contains(entry->ref), qPrintable(where));
        }
        // At least 80 lamps must be found in the reader, so the check above is not passed with too
        // few cases to matter.
        QVERIFY(inReader >= 80);
    }

    // In stages_index.json, stages is an object with exactly 24 keys, one for each id in
    // index.json, and each title starts with its theme.
    void stagesIndexCoversEveryStage() {
        const auto stagesIndex = loadAsset(u"assets/data/stages_index.json"_s);
        QVERIFY(stagesIndex && (*stagesIndex)["stages"].is_object());
        const Json& stages = (*stagesIndex)["stages"];
        QCOMPARE(stages.size(), size_t(24));
        for (const Json& entry : index_["stages"]) {
            const std::string id = entry["id"].get<std::string>();
            QVERIFY2(stages.contains(id), id.c_str());
            const Json& s = stages[id];
            QVERIFY(s["theme"].is_string() && s["title"].is_string());
            QVERIFY(str(s, "title").startsWith(str(s, "theme")));
        }
    }

    // Each lesson key must name a page in the form id#name: one of the four guide pages, a stage
    // introduction, an ordinary section or a stopover. Keys are unique.
    void recordingsManifestNamesRealPages() {
        const auto manifest = loadAsset(u"assets/data/recordings_manifest.json"_s);
        QVERIFY(manifest);
        const Json& lessons = (*manifest)["lessons"];
        QVERIFY(lessons.is_array() && !lessons.empty());
        QSet<QString> pages = {u"toc#目录"_s, u"preface#前言"_s, u"conclusion#结语"_s, u"perspective#视角"_s};
        for (const Json& entry : index_["stages"])
            pages.insert(str(entry, "id") + u"#引言"_s);
        for (const Section& s : ordinary_)
            pages.insert(s.stageId + u"#"_s + s.id);
        for (const Section& s : stopovers_)
            pages.insert(s.stageId + u"#"_s + s.id);
        QSet<QString> keys;
        for (const Json& e : lessons) {
            QVERIFY(e.is_object());
            const QString key = str(e, "key");
            QVERIFY2(pages.contains(key), qPrintable(key));
            QVERIFY2(!keys.contains(key), qPrintable(key));
            keys.insert(key);
            for (const char* k : {"title", "stage", "section", "folder", "base"})
                QVERIFY2(!e.contains(k) || e[k].is_string(), k);
            QVERIFY(e["segments"].is_array() && !e["segments"].empty());
            qint64 total = 0, lampTotal = 0, lampCount = 0;
            for (const Json& seg : e["segments"]) {
                QVERIFY(seg.is_object() && seg["url"].is_string() && seg["bytes"].is_number_integer());
                QVERIFY(!seg.contains("lamp") || seg["lamp"].is_boolean());
                const QString url = str(seg, "url");
                // A segment url must be relative: not empty, with no leading slash and no scheme
                // separator.
                QVERIFY2(!url.isEmpty() && !url.startsWith(u'/') && !url.contains(u"://"_s), qPrintable(url));
                const qint64 bytes = seg["bytes"].get<qint64>();
                QVERIFY(bytes > 0);
                total += bytes;
                // value gives false when 'lamp' is absent.
                if (seg.value("lamp", false)) {
                    lampTotal += bytes;
                    ++lampCount;
                }
            }
            // The declared totals must equal the sums over the segments. Segments of 100 and 250
            // bytes, with only the second marked lamp, give bytes 350, lamp_bytes 250 and
            // lamp_segments 1.
            QCOMPARE(jsonInt(e, "bytes"), std::optional<qint64>(total));
            QCOMPARE(jsonInt(e, "lamp_bytes"), std::optional<qint64>(lampTotal));
            QCOMPARE(jsonInt(e, "lamp_segments"), std::optional<qint64>(lampCount));
            QVERIFY(e["has_original"].is_boolean() && e["original_kinds"].is_array());
            // has_original is true exactly when original_kinds is not empty.
            QCOMPARE(e["has_original"].get<bool>(), !e["original_kinds"].empty());
        }
    }

    // Each guide page lists ids that must appear among its section ids, and a minimum number of
    // cards.
    void guidePagesHaveTheirCards_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("ids"); // ids that must occur
        QTest::addColumn<int>("minimumCards");
        QTest::newRow("toc") << u"toc"_s << QStringList{} << 5;
        QTest::newRow("preface") << u"preface"_s
                                 << QStringList{u"核心视角概览"_s, u"手册结构"_s, u"沙龙流程"_s,
                                                u"特别安排"_s,     u"资源支持"_s, u"注意事项"_s,
                                                u"每里路标"_s}
                                 << 7;
        QTest::newRow("conclusion") << u"conclusion"_s << QStringList{u"final"_s, u"blessing"_s} << 3;
        QTest::newRow("perspective") << u"perspective"_s << QStringList{u"judge"_s} << 18;
    }
    void guidePagesHaveTheirCards() {
        QFETCH(QString, name);
        QFETCH(QStringList, ids);
        QFETCH(int, minimumCards);
        const auto page = loadAsset(u"assets/data/%1.json"_s.arg(name));
        QVERIFY(page);
        QVERIFY(!str(*page, "title").isEmpty());
        QVERIFY(!str(*page, "content").isEmpty());
        QVERIFY((*page)["sections"].is_array());
        QSet<QString> seen;
        int cards = 0;
        for (const Json& sec : (*page)["sections"]) {
            QVERIFY(sec.is_object());
            QVERIFY(!str(sec, "title").isEmpty());
            QVERIFY2(!str(sec, "content").isEmpty(), qPrintable(str(sec, "title")));
            seen.insert(str(sec, "id"));
            ++cards;
        }
        QVERIFY(cards >= minimumCards);
        for (const QString& id : ids)
            QVERIFY2(seen.contains(id), qPrintable(id));
        // The table of contents must name every stage as 第N程, a full-width space, then the stage
        // title. The search runs in the compact JSON dump of its sections.
        if (name == u"toc"_s) {
            const QString all = QString::fromUtf8(dumpCompact((*page)["sections"]));
            for (const Json& entry : index_["stages"])
                QVERIFY2(
                    all.contains(
                        u"第%1程　%2"_s.arg(jsonInt(entry, "number").value_or(0)).arg(str(entry, "title"))),
                    qPrintable(str(entry, "id")));
        }
    }

    // The JSON files are generated from assets/source; both must be committed together.
    void sourcesAreInSyncWithTheJson() {
        // Skips instead of failing when python3 cannot be found.
        const QString python = QStandardPaths::findExecutable(u"python3"_s);
        if (python.isEmpty())
            QSKIP("python3 is not installed");
        QProcess p;
        // Runs the course build script from the source tree in --check mode. A non-zero exit
        // fails, with the script's standard error as the message.
        p.start(python,
                {QStringLiteral(LUMAVO_SOURCE_DIR) + u"/assets/source/build_course.py"_s, u"--check"_s});
        // A run lasting longer than 60 seconds fails the test.
        QVERIFY(p.waitForFinished(60000));
        QVERIFY2(p.exitCode() == 0, p.readAllStandardError().constData());
    }
};

QTEST_GUILESS_MAIN(TestPackagedCourse)
#include "tst_packaged_course.moc"
