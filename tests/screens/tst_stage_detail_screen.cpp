/*
 * Checks how StageSections arranges a stage file and its entry into a section grid, a stopover, a
 * perspective and an introduction, and how StageDetailScreenNew shows the result. Early tests call
 * static helpers on hand-made JSON. Later ones create a TestPlatform, push the page through Shown,
 * and inspect named child widgets, section cards, readers pushed on tap, read marks and the
 * content cache. Stage files come from the packaged assets, from useStageFile's parsed JSON put in
 * the cache, or from PatchedAssets bytes. HeldPool holds the cache's decoding pool so a test can
 * act before a file is decoded.
 */
#include "core/json_util.h"
#include "core/stage_file_path.h"
#include "core/stage_sections.h"
#include "platform/assets.h"
#include "platform/platform.h"
#include "screens/reader/section_detail_screen.h"
#include "screens/stage_detail_screen.h"
#include "services/access_service.h"
#include "services/content_service.h"
#include "services/reader_settings.h"
#include "services/tts_service.h"
#include "support/flush_posted_events.h"
#include "support/held_pool.h"
#include "support/packaged_stage_entry.h"
#include "support/screenshots.h"
#include "support/store_read_marks.h"
#include "support/test_platform.h"
#include "ui/app_bar.h"
#include "ui/bottom_sheet.h"
#include "ui/fonts.h"
#include "ui/gradient_card.h"
#include "ui/navigation_stack.h"
#include "ui/ratio_grid_layout.h"
#include "ui/theme_controller.h"
#include "widgets/audio_mode_bar.h"
#include "widgets/reader_settings_sheet.h"
#include "widgets/stage_section_card.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// A null id leaves the "id" field out, while a blank id such as "  " is still written, so tests
// can build both cases. content defaults to an empty value.
Json sec(const QString& id, const QString& title, const QString& content = {}) {
    Json s = Json::object();
    if (!id.isNull())
        s["id"] = toStd(id);
    s["title"] = toStd(title);
    s["content"] = toStd(content);
    return s;
}

// Wraps the sections in {"sections": [...]} in the given order. Elements go in as they are, so
// non-objects such as Json(3) can be slipped in.
Json fileOf(const std::vector<Json>& sections) {
    Json f = Json::object();
    f["sections"] = Json::array();
    for (const auto& s : sections)
        f["sections"].push_back(s);
    return f;
}

// Serves a made-up stage file at its packaged path (the loader caches by path).
void useStageFile(const QString& stageId, const Json& file) {
    // The parsed file goes into the cache under StageFilePath::of(stageId). Unlike PatchedAssets
    // bytes, the loader then finds it already decoded.
    Platform::state<ContentService::Cache>()._jsonCache.insert(StageFilePath::of(stageId),
                                                               std::make_shared<const Json>(file));
}

// Serves its own bytes at some packaged paths (not cached yet, so they are decoded on a worker) and the
// packaged files everywhere else.
class PatchedAssets : public Assets {
public:
    // A path present in files returns those bytes, and every other path is read from the packaged
    // resources. This way one stage can be replaced while the rest stay as packaged.
    std::optional<QByteArray> read(const QString& path) const override {
        if (auto it = files.constFind(path); it != files.constEnd())
            return *it;
        return packaged.read(path);
    }
    // Maps each path to its bytes. Tests fill it before creating the TestPlatform that uses this
    // object.
    QHash<QString, QByteArray> files;
    ResourceAssets packaged;
};

// A stage of `n` sections "8.1".."8.n" and a stopover, with nothing above the grid but the read-aloud bar
// and the notice.
Json longStage(int n) {
    // For n = 40 this gives 41 sections: 40 grid sections with ids 8.1 to 8.40 and titles 第1里 to
    // 第40里, then the "zhu" stopover, which is kept out of the grid.
    std::vector<Json> sections;
    for (int i = 1; i <= n; ++i)
        sections.push_back(sec(QStringLiteral("8.%1").arg(i), QStringLiteral("第%1里").arg(i)));
    sections.push_back(sec("zhu", "驻足 · 回望"));
    return fileOf(sections);
}

// Returns the card ids in the page's card order, for comparison with gridIds.
QStringList cardIds(const QList<StageSectionCard*>& cards) {
    QStringList ids;
    for (const StageSectionCard* c : cards)
        ids << c->cardId();
    return ids;
}

// Returns the ids the cards should carry, using the position for sections without a usable id:
// index 2 gives "3".
QStringList gridIds(const StageSections& s) {
    QStringList ids;
    for (size_t k = 0; k < s.grid.size(); ++k)
        ids << StageSections::sectionCardId(s.grid[k], int(k));
    return ids;
}

// A stage page on a navigation stack in a shown window, once it is built (its file decodes on a worker).
struct Shown {
    NavigationStack stack;
    // The QPointer turns null when the page is deleted, which the leaving tests wait for.
    QPointer<StageDetailScreenNew> page;
    explicit Shown(const QString& stageId, Json entry, QSize size = {420, 900}, bool waitBuilt = true) {
        stack.resize(size);
        // A plain page lies under the stage page, so the stage page is not the root and pop or
        // popNow can take it off.
        stack.push(new Page(QStringLiteral("首页")));
        page = new StageDetailScreenNew(stageId, std::move(entry));
        stack.push(page);
        stack.show();
        // One pass of events follows the show. Unless waitBuilt is false, spinUntil then waits
        // until the page is built or deleted, so a page that goes away does not keep the wait
        // spinning.
        QCoreApplication::processEvents();
        if (waitBuilt)
            TestPlatform::spinUntil([this] { return !page || page->isBuilt(); });
    }
    // Returns null when no GradientCard has that object name, which tests use to assert that a
    // card is absent.
    GradientCard* card(const char* name) const { return page->findChild<GradientCard*>(QLatin1String(name)); }
    QString labelText(const char* name) const {
        auto* l = page->findChild<QLabel*>(QLatin1String(name));
        return l ? l->text() : QStringLiteral("<none>");
    }
};

} // namespace

class TestStageDetailScreen : public QObject {
    Q_OBJECT
private slots:
    // Fonts are installed once for the whole run, before any page is built.
    void initTestCase() { Fonts::install(); }
    void cleanup() { test::flushPostedEvents(); }

    void ordering_data();
    void ordering();
    void perspectiveAndIntroduction_data();
    void perspectiveAndIntroduction();
    void entryComesBeforeTheContent();
    void syntheticStopover_data();
    void syntheticStopover();
    void readerTitles_data();
    void readerTitles();
    void smallRules();

    void packagedStageShowsItsCards();
    void readMarksFromTheReadMap();
    void closingTheReaderReloadsReadMarks();
    void stageFiveGetsASyntheticStopover();
    void stageOpeningWithItsStopoverHasNoHeader();
    void perspectiveFromTheFirstSection();
    void missingStageFile();
    void sectionWithoutIdAndEmptyTheme();
    void darkThemeRestylesInPlace();
    void readHistoryIsPulledOnOpenAndAfterTheReader();
    void readerSettingsButtonOpensTheSheet();
    void darkSkinBeforeTheFirstShow();
    void everyTabStopShowsTheRing_data();
    void everyTabStopShowsTheRing();
    void arrowsScrollAndTabComesIntoView();

    void frameShowsWhileTheFileDecodes();
    void leavingWhileTheFileDecodes();
    void cardsBelowTheFirstScreenComeLater_data();
    void cardsBelowTheFirstScreenComeLater();
    void leavingBeforeTheCardsBelowAreMade();
    void malformedStageFileShowsTheEntryCards();
};

// Each row gives a file, the expected grid ids in order, the stopover's id and whether a
// perspective and an introduction come out. A title starting with 行者须知, or an id containing
// xingzhe in any case, moves the section to the end while keeping the moved sections' relative
// order. A title starting with 驻足, or an id containing 驻足, makes the stopover, and the later of
// two wins. An id merely ending in "_zhu" stays ordinary.
void TestStageDetailScreen::ordering_data() {
    QTest::addColumn<Json>("file");
    QTest::addColumn<QStringList>("grid");
    QTest::addColumn<QString>("stopover"); // id of the stopover, empty for none
    QTest::addColumn<bool>("hasPerspective");

    QTest::newRow("plain, stopover last")
        << fileOf({sec("1.1", "a", "核心视角：甲"), sec("1.2", "b"), sec("zhu", "驻足 · 回望")})
        << QStringList{"1.1", "1.2"} << "zhu" << true;
    QTest::newRow("行者须知 first goes last")
        << fileOf({sec("2.5", "行者须知 · 安全"), sec("2.1", "a"), sec("xingzhe", "注意"), sec("2.2", "b")})
        << QStringList{"2.1", "2.2", "2.5", "xingzhe"} << "" << true;
    QTest::newRow("XingZhe in any case") << fileOf({sec("1.1", "a"), sec("XingZhe_1", "b"), sec("1.2", "c")})
                                         << QStringList{"1.1", "1.2", "XingZhe_1"} << "" << true;
    QTest::newRow("two stopovers: the later wins, neither in the grid")
        << fileOf({sec("1.1", "a"), sec("s1", "驻足 · 一"), sec("1.2", "b"), sec("s2", "驻足 · 二")})
        << QStringList{"1.1", "1.2"} << "s2" << true;
    QTest::newRow("id with 驻足") << fileOf({sec("1.1", "a"), sec("驻足1", "回望")}) << QStringList{"1.1"}
                                  << "驻足1" << true;
    QTest::newRow("id ending _zhu is ordinary here")
        << fileOf({sec("1.1", "a"), sec("1_zhu", "回望")}) << QStringList{"1.1", "1_zhu"} << "" << true;
    // In this table hasPerspective is true only where the first element of sections is an ordinary
    // section object. A leading stopover or a leading non-object drops both texts even though the
    // entry offers them.
    QTest::newRow("stopover first") << fileOf({sec("zhu", "驻足 · 先停下"), sec("19.1", "a", "核心视角：甲")})
                                    << QStringList{"19.1"} << "zhu" << false;
    QTest::newRow("no sections") << fileOf({}) << QStringList{} << "" << false;
    QTest::newRow("sections missing") << Json::object() << QStringList{} << "" << false;
    QTest::newRow("sections not a list") << Json::object({{"sections", "x"}}) << QStringList{} << "" << false;
    QTest::newRow("junk elements skipped") << fileOf({Json(3), sec("1.1", "a"), Json("x"), sec("1.2", "b")})
                                           << QStringList{"1.1", "1.2"} << "" << false;
}

// Every row is arranged with an entry holding both texts. Where a perspective is expected it is
// the entry's, even over a 核心视角 line in the content, as in the first row.
void TestStageDetailScreen::ordering() {
    QFETCH(Json, file);
    QFETCH(QStringList, grid);
    QFETCH(QString, stopover);
    QFETCH(bool, hasPerspective);
    Json entry = Json::object({{"stage_persp", "入口的视角"}, {"intro", "入口的引言"}});
    const StageSections s = StageSections::arrange(file, entry);
    QCOMPARE(gridIds(s), grid);
    // A missing stopover compares as an empty id.
    QCOMPARE(s.stopover ? StageSections::text(*s.stopover, "id").value_or(QString()) : QString(), stopover);
    QCOMPARE(s.perspective.has_value(), hasPerspective);
    QCOMPARE(s.introduction.has_value(), hasPerspective);
    if (hasPerspective)
        QCOMPARE(*s.perspective, QStringLiteral("入口的视角"));
}

// A null expected string means the helper must return nothing. The perspective follows 核心视角 and a
// full-width or ASCII colon, trimmed of U+3000 as well. The introduction is the single line after
// it and a blank line, ending before 📍 even on the same line. The introduction is not taken when
// it spans two lines, and with CRLF line ends neither text is found.
void TestStageDetailScreen::perspectiveAndIntroduction_data() {
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("perspective"); // null: none
    QTest::addColumn<QString>("introduction");
    const QString none;
    QTest::newRow("LF")
        << "第6程 第1里 · 守望\n核心视角：守望的人，在夜里也醒着\n\n第二部分从这里开始。\n\n📍 地点：城墙"
        << "守望的人，在夜里也醒着"
        << "第二部分从这里开始。";
    QTest::newRow("ASCII colon, 📍路上的灯 right after") << "核心视角: 甲\n\n引言一句📍路上的灯"
                                                        << "甲"
                                                        << "引言一句";
    QTest::newRow("CRLF: a line break that . does not cross")
        << "核心视角：甲\r\n\r\n引言\r\n\r\n📍 地点" << none << none;
    QTest::newRow("U+3000 indents are trimmed")
        << "核心视角：\u3000\u3000甲乙\u3000\n\n\u3000\u3000引言的一段话。\n\n📍 地点"
        << "甲乙"
        << "引言的一段话。";
    QTest::newRow("perspective at the very end") << "前言\n核心视角：最后一行"
                                                 << "最后一行" << none;
    QTest::newRow("introduction of two lines is not taken") << "核心视角：甲\n\n第一行\n第二行\n\n📍 地点"
                                                            << "甲" << none;
    QTest::newRow("no marker") << "只是一段文字\n\n📍 地点" << none << none;
    QTest::newRow("empty") << "" << none << none;
}

// Both value and has_value are compared because value_or(QString()) alone cannot tell an absent
// result from a present empty one.
void TestStageDetailScreen::perspectiveAndIntroduction() {
    QFETCH(QString, content);
    QFETCH(QString, perspective);
    QFETCH(QString, introduction);
    QCOMPARE(StageSections::perspectiveFrom(content).value_or(QString()), perspective);
    QCOMPARE(StageSections::perspectiveFrom(content).has_value(), !perspective.isNull());
    QCOMPARE(StageSections::introductionFrom(content).value_or(QString()), introduction);
    QCOMPARE(StageSections::introductionFrom(content).has_value(), !introduction.isNull());
    // Through the whole arrangement, with an entry that has neither.
    const StageSections s = StageSections::arrange(fileOf({sec("1.1", "a", content)}), Json::object());
    QCOMPARE(s.perspective.value_or(QString()), perspective);
    QCOMPARE(s.introduction.value_or(QString()), introduction);
}

// The entry's values win over the content's. The content fills in only where the entry's value is
// empty or not a string.
void TestStageDetailScreen::entryComesBeforeTheContent() {
    const Json file = fileOf({sec("1.1", "a", "核心视角：内容里的\n\n内容里的引言\n\n📍 地点")});
    StageSections s = StageSections::arrange(file, Json::object({{"stage_persp", "入口的"}, {"intro", ""}}));
    QCOMPARE(*s.perspective, QStringLiteral("入口的"));
    QCOMPARE(*s.introduction, QStringLiteral("内容里的引言")); // an empty intro counts as none
    s = StageSections::arrange(file, Json::object({{"stage_persp", 7}, {"intro", nullptr}}));
    QCOMPARE(*s.perspective, QStringLiteral("内容里的")); // not text
}

// The last section's content holds 驻足 followed by a full-width or ASCII bar, optionally preceded
// by 第N程. The title is the text after the bar on that line, trimmed, or the next line when the
// marker ends its line. It is plain 驻足 when nothing follows at all. contentStart is how the
// stopover's content must begin: at the start of the marker's line. "驻足一下" has no bar, so it makes
// no stopover.
void TestStageDetailScreen::syntheticStopover_data() {
    QTest::addColumn<QString>("lastContent");
    QTest::addColumn<QString>("title"); // null: no stopover
    QTest::addColumn<QString>("contentStart");
    QTest::newRow("第5程驻足｜") << "正文\n\n第5程驻足｜把房子盖在磐石上\n走完第五程，停下来。\n\n🙏 阿们。"
                                 << "把房子盖在磐石上"
                                 << "第5程驻足｜把房子盖在磐石上\n走完第五程";
    QTest::newRow("ASCII bar, no stage") << "正文\n驻足| 回望 \n问题"
                                         << "回望"
                                         << "驻足| 回望";
    QTest::newRow("title on the next line") << "正文\n驻足｜\n回望\n"
                                            << "回望"
                                            << "驻足｜\n回望";
    QTest::newRow("nothing after the marker") << "正文\n第5程驻足｜"
                                              << "驻足"
                                              << "第5程驻足｜";
    QTest::newRow("no marker") << "正文\n驻足一下\n" << QString() << QString();
}

// The synthetic stopover is made beside the grid rather than cut out of it. Both sections remain
// in the grid, and the stopover gets id 驻足, the found title and an empty subtitle.
void TestStageDetailScreen::syntheticStopover() {
    QFETCH(QString, lastContent);
    QFETCH(QString, title);
    QFETCH(QString, contentStart);
    const Json file = fileOf({sec("5.1", "a", "x"), sec("5.2", "b", lastContent)});
    const StageSections s = StageSections::arrange(file, Json::object());
    QCOMPARE(gridIds(s), (QStringList{"5.1", "5.2"}));
    QCOMPARE(StageSections::text(s.grid.back(), "content").value_or(QString()), lastContent); // kept whole
    if (title.isNull()) {
        QVERIFY(!s.stopover);
        return;
    }
    QVERIFY(s.stopover);
    QVERIFY(s.stopoverIsSynthetic);
    QCOMPARE(StageSections::text(*s.stopover, "id").value_or(QString()), QStringLiteral("驻足"));
    QCOMPARE(StageSections::text(*s.stopover, "title").value_or(QString()), title);
    QCOMPARE(StageSections::text(*s.stopover, "subtitle").value_or(QStringLiteral("<none>")), QString());
    QVERIFY(StageSections::text(*s.stopover, "content")->startsWith(contentStart));
}

// strippedStopoverTitle removes a leading 驻足 together with surrounding blanks, U+3000 included,
// and separators such as ：、_-—・. stopoverReaderTitle joins 驻足· with the rest, or gives 驻足 alone
// when nothing is left. A title not starting with 驻足 is kept whole, so "回望 驻足" reads 驻足·回望 驻足.
void TestStageDetailScreen::readerTitles_data() {
    QTest::addColumn<QString>("stopoverTitle");
    QTest::addColumn<QString>("stripped");
    QTest::addColumn<QString>("readerTitle");
    QTest::newRow("驻足 · 回望") << "驻足 · 回望"
                                 << "回望"
                                 << "驻足·回望";
    QTest::newRow("驻足 alone") << "驻足"
                                << ""
                                << "驻足";
    QTest::newRow("separators") << "  驻足：、_-—・ 回望"
                                << "回望"
                                << "驻足·回望";
    QTest::newRow("no leading 驻足") << "回望 驻足"
                                     << "回望 驻足"
                                     << "驻足·回望 驻足";
    QTest::newRow("full-width blank") << "驻足\u3000回望"
                                      << "回望"
                                      << "驻足·回望";
}

void TestStageDetailScreen::readerTitles() {
    QFETCH(QString, stopoverTitle);
    QFETCH(QString, stripped);
    QFETCH(QString, readerTitle);
    QCOMPARE(StageSections::strippedStopoverTitle(stopoverTitle), stripped);
    QCOMPARE(StageSections::stopoverReaderTitle(stopoverTitle), readerTitle);
    // A section reader title is the id, then 里, a space and the title, whatever the row.
    QCOMPARE(StageSections::sectionReaderTitle("3.2", "在旷野中等候"), QStringLiteral("3.2里 在旷野中等候"));
}

// A blank introduction made of spaces, U+3000 and a newline leaves only the heading line to be
// spoken.
void TestStageDetailScreen::smallRules() {
    QCOMPARE(StageDetailScreenNew::introSpeechText("5", "一段引言"), QStringLiteral("第5程 引言\n一段引言"));
    QCOMPARE(StageDetailScreenNew::introSpeechText("5", " \u3000\n"), QStringLiteral("第5程 引言"));
    // sectionCardId falls back to position + 1 when the id is missing or blank: index 2 gives "3"
    // and index 0 gives "1". A numeric id 3.5 is written as "3.5".
    QCOMPARE(StageSections::sectionCardId(sec(QString(), "无编号"), 2), QStringLiteral("3"));
    QCOMPARE(StageSections::sectionCardId(sec("  ", "空白"), 0), QStringLiteral("1"));
    QCOMPARE(StageSections::sectionCardId(Json::object({{"id", 3.5}}), 0), QStringLiteral("3.5"));
    // Colour indexes wrap: 9 matches 1 and -1 matches 7, so negative indexes also land on a
    // palette entry.
    QCOMPARE(StageSectionCard::_getSectionColors(9), StageSectionCard::_getSectionColors(1));
    QCOMPARE(StageSectionCard::_getSectionColors(-1), StageSectionCard::_getSectionColors(7));
    QCOMPARE(StageSectionCard::_getSectionColors(0).first, QColor::fromRgba(0xFFF3E3CE));
    const QColor tint = QColor::fromRgba(0xFFE8F5E9);
    // On the paper skin the tint is used unchanged. On the night skin it is blended over the card
    // colour.
    QCOMPARE(StageDetailScreenNew::_cardBg(ReaderSkin::paper(), tint), tint);
    const QColor dark = StageDetailScreenNew::_cardBg(ReaderSkin::night(), tint);
    // 16 % of the tint over the night card (0x262626).
    QCOMPARE(dark.red(), qRound(0.16 * 0xE8 + 0.84 * 0x26));
    // The red check above works out to round(0.16 × 232 + 0.84 × 38) = round(37.12 + 31.92) =
    // round(69.04) = 69. The blended colour is fully opaque.
    QCOMPARE(dark.alpha(), 255);
    QCOMPARE(StageDetailScreenNew::appBarTitle(Json::object({{"number", 3}, {"title", "祷告"}})),
             QStringLiteral("第3程 祷告"));
    // With no number and no title both parts are empty, which leaves "第程 ".
    QCOMPARE(StageDetailScreenNew::appBarTitle(Json::object()), QStringLiteral("第程 "));
}

// Opens the packaged stage_02 and checks the app bar, header labels, entry cards, the read-aloud
// bar, the card order and the grid columns.
void TestStageDetailScreen::packagedStageShowsItsCards() {
    TestPlatform p;
    Shown s("stage_02", packagedStageEntry("stage_02"));
    QVERIFY(!s.page->isLoading());
    QCOMPARE(s.page->appBar()->title(), QStringLiteral("第2程 旷野"));
    QCOMPARE(s.page->appBar()->subtitle(), QStringLiteral("在荒凉处听见"));
    QVERIFY(s.page->findChild<QToolButton*>("appBarAction_format_size"));
    QCOMPARE(s.labelText("stagePerspective"), QStringLiteral("旷野不是被丢弃的地方，而是被安慰的地方"));
    QCOMPARE(s.labelText("stageTheme"), QStringLiteral("主题: 旷野与安慰"));
    QCOMPARE(s.labelText("stageSectionCount"), QStringLiteral("共5里"));
    for (const char* name : {"introCard", "guideCard", "privacyCard", "noticeCard", "stayCard"})
        QVERIFY2(s.card(name), name);
    QVERIFY(s.page->findChild<QWidget*>("introAudioSlot"));
    auto* bar = s.page->findChild<AudioModeBar*>();
    QVERIFY(bar && bar->isVisible());
    // The read-aloud bar's key is the stage id followed by "#引言", and speaking under that key
    // makes the bar the TTS owner.
    QCOMPARE(bar->key(), QStringLiteral("stage_02#引言"));
    // The introduction is read under the page's key, with its heading line first.
    auto* start = bar->findChild<QPushButton*>("autoStartButton");
    QCOMPARE(start->text(), QStringLiteral("朗读引言"));
    start->click();
    // spinUntil waits until the TTS service reports the bar's key as owner. The first spoken chunk
    // must then begin with the heading that introSpeechText produces.
    QVERIFY(
        TestPlatform::spinUntil([] { return TtsService::instance().status().owner == u"stage_02#引言"; }));
    QVERIFY(p.speech.current()->spoken.value(0).startsWith(QStringLiteral("第2程 引言")));
    // Speech is stopped and awaited before the layout checks go on.
    runTask(TtsService::instance().stop());
    const auto cards = s.page->sectionCards();
    QCOMPARE(cards.size(), 5);
    QCOMPARE(cards.last()->cardId(), QStringLiteral("2.5")); // the 行者须知 section stays last
    QCOMPARE(s.labelText("stayTitle"), QStringLiteral("旷野的回声"));
    QCOMPARE(s.page->stopoverReaderTitle(), QStringLiteral("驻足·旷野的回声"));
    // At a width of 420 px the grid has two columns.
    QCOMPARE(s.page->sectionGrid()->columns(), 2);
    // A wide page keeps its cards in a 760 px column: the grid has 760 px, three columns.
    s.stack.resize(1000, 900);
    QTRY_COMPARE(s.page->sectionGrid()->columns(), 3);
    // Every card lies inside the grid, none on top of another (only their shadows' room may overlap).
    QRect previous;
    for (StageSectionCard* c : cards) {
        QVERIFY(c->isVisible());
        const QRect box = c->geometry().marginsRemoved(c->contentsMargins());
        QVERIFY(!box.intersects(previous));
        previous = box;
    }
}

// Marks for another stage are ignored. Of the four stored marks, the three under stage_02 (2.1,
// 2.3 and the stopover) make up readIds, and cards 2.1 and 2.3, at indexes 0 and 2, show as read.
void TestStageDetailScreen::readMarksFromTheReadMap() {
    TestPlatform p;
    storeReadMarks({"stage_02.2.1", "stage_02.2.3", "stage_03.2.2", "stage_02.zhu"});
    Shown s("stage_02", packagedStageEntry("stage_02"));
    QTRY_COMPARE(s.page->readIds().size(), 3);
    QList<bool> read;
    for (StageSectionCard* c : s.page->sectionCards())
        read << c->isRead();
    QCOMPARE(read, (QList<bool>{true, false, true, false, false}));
    // Read cards take the first of readColors. Unread ones keep the palette of their own index.
    const auto [first, second] = StageSectionCard::readColors();
    QCOMPARE(s.page->sectionCards()[0]->fromColor(), first);
    QCOMPARE(s.page->sectionCards()[1]->fromColor(), StageSectionCard::_getSectionColors(1).first);
}

// Tapping a card opens the reader for that section. A mark stored while the reader is open shows
// only after it is popped, and it shows on the same card widget.
void TestStageDetailScreen::closingTheReaderReloadsReadMarks() {
    TestPlatform p;
    Shown s("stage_02", packagedStageEntry("stage_02"));
    StageSectionCard* card = s.page->sectionCards()[1];
    QVERIFY(!card->isRead());
    QTest::mouseClick(card, Qt::LeftButton);
    auto* reader = qobject_cast<SectionDetailScreen*>(s.stack.top());
    QVERIFY(reader);
    // The reader's title is the id, then 里, then the section's title.
    QCOMPARE(reader->title(), QStringLiteral("2.2里 旷野里的吗哪"));
    QCOMPARE(reader->sectionId(), QStringLiteral("2.2"));
    QCOMPARE(reader->stageId(), QStringLiteral("stage_02"));
    // Writes the read mark straight to the local store while the reader is on top.
    runTask(AccessService::_markReadLocal("stage_02", "2.2"));
    QCoreApplication::processEvents();
    QVERIFY(!card->isRead()); // nothing reloads while the reader is open
    s.stack.pop();
    QTRY_VERIFY(card->isRead());
    QCOMPARE(s.stack.top(), s.page.data());
    QCOMPARE(s.page->sectionCards()[1], card); // the same card, restyled in place
}

// Stage 5 has no stopover section. The 第5程驻足｜ marker in its last section yields a synthetic one
// with id 驻足, giving three grid cards plus a stay card titled from the marker.
void TestStageDetailScreen::stageFiveGetsASyntheticStopover() {
    TestPlatform p;
    Shown s("stage_05", packagedStageEntry("stage_05"));
    QVERIFY(s.page->sections().stopoverIsSynthetic);
    QCOMPARE(s.labelText("stayTitle"), QStringLiteral("把房子盖在磐石上"));
    QCOMPARE(s.page->stopoverSectionId(), QStringLiteral("驻足"));
    QCOMPARE(s.page->sectionCards().size(), 3);
    QVERIFY(StageSections::text(s.page->sections().grid.back(), "content")->contains("第5程驻足｜"));
    // The stay card opens the reader in its Stopover view, under the stopover reader title.
    QTest::mouseClick(s.card("stayCard"), Qt::LeftButton);
    auto* reader = qobject_cast<SectionDetailScreen*>(s.stack.top());
    QVERIFY(reader);
    QCOMPARE(reader->title(), QStringLiteral("驻足·把房子盖在磐石上"));
    QCOMPARE(reader->sectionId(), QStringLiteral("驻足"));
    QCOMPARE(reader->view(), SectionDetailScreen::View::Stopover);
    s.stack.pop();
    // The last card still opens its own section in the Section view.
    QTest::mouseClick(s.page->sectionCards().last(), Qt::LeftButton);
    auto* last = qobject_cast<SectionDetailScreen*>(s.stack.top());
    QVERIFY(last);
    QCOMPARE(last->title(), QStringLiteral("5.3里 栽在溪水旁"));
    QCOMPARE(last->view(), SectionDetailScreen::View::Section); // the whole section, not the stopover
}

// The first section of stage_19 is its stopover. Although the entry has stage_persp and intro,
// neither the header card nor the intro card is built, while the stay card is.
void TestStageDetailScreen::stageOpeningWithItsStopoverHasNoHeader() {
    TestPlatform p;
    const Json entry = packagedStageEntry("stage_19");
    QVERIFY(entry.contains("stage_persp") && entry.contains("intro"));
    Shown s("stage_19", entry);
    QVERIFY(!s.card("stageHeaderCard"));
    QVERIFY(!s.card("introCard"));
    QVERIFY(s.card("stayCard"));
    QCOMPARE(s.page->sectionCards().size(), 3);
}

// With no stage_persp in the entry, the perspective comes from the first section's 核心视角 line. With
// no theme key the theme label is not made at all, unlike an empty theme, which still shows its
// label.
void TestStageDetailScreen::perspectiveFromTheFirstSection() {
    TestPlatform p;
    const Json entry = packagedStageEntry("stage_06");
    QVERIFY(!entry.contains("stage_persp"));
    Shown s("stage_06", entry);
    QCOMPARE(s.labelText("stagePerspective"), QStringLiteral("守望的人，在夜里也醒着"));
    QVERIFY(s.card("introCard"));
    QVERIFY(!s.page->findChild<QLabel*>("stageTheme")); // theme is missing there
}

// stage_99 has no stage file. The page finishes loading without an error label and shows only the
// guide, privacy and notice cards. No header card is built even though the entry has stage_persp.
void TestStageDetailScreen::missingStageFile() {
    TestPlatform p;
    Json entry = Json::object({{"number", 99},
                               {"title", "没有的一程"},
                               {"stage_persp", "有视角也不显示"},
                               {"guide", "主题卡片"},
                               {"privacy_notes", "隐私"}});
    Shown s("stage_99", entry);
    QVERIFY(!s.page->isLoading());
    QVERIFY(!s.page->findChild<QLabel*>("stageLoadError"));
    QCOMPARE(s.page->appBar()->title(), QStringLiteral("第99程 没有的一程"));
    QVERIFY(!s.card("stageHeaderCard"));
    QVERIFY(!s.card("introCard"));
    QVERIFY(!s.card("stayCard"));
    QVERIFY(s.card("guideCard"));
    QVERIFY(s.card("privacyCard"));
    QVERIFY(s.card("noticeCard"));
    QVERIFY(s.page->sectionCards().isEmpty());
}

// Stage 7 comes from useStageFile. Its third section has no id, so the card chip, the read-mark
// lookup and the reader all know it by its position, "3".
void TestStageDetailScreen::sectionWithoutIdAndEmptyTheme() {
    TestPlatform p;
    useStageFile("stage_07", fileOf({sec("7.1", "一", "核心视角：同行\n\n引言\n\n📍 地点"), sec("7.2", "二"),
                                     sec(QString(), "无编号")}));
    storeReadMarks({"stage_07.3"});
    Shown s("stage_07", Json::object({{"number", 7}, {"title", "同行"}, {"theme", ""}}));
    // An empty theme still shows the label, with nothing after the prefix.
    QCOMPARE(s.labelText("stageTheme"), QStringLiteral("主题: "));
    StageSectionCard* third = s.page->sectionCards().value(2);
    QVERIFY(third);
    QCOMPARE(third->findChild<QLabel*>("sectionChip")->text(), QStringLiteral("3里"));
    // The mark "stage_07.3" matches the position id, and QTRY_VERIFY waits for the marks to
    // arrive.
    QTRY_VERIFY(third->isRead());
    QTest::mouseClick(third, Qt::LeftButton);
    auto* reader = qobject_cast<SectionDetailScreen*>(s.stack.top());
    QVERIFY(reader);
    QCOMPARE(reader->title(), QStringLiteral("3里 无编号"));
    QCOMPARE(reader->sectionId(), QStringLiteral("3"));
}

// Switching the theme restyles existing widgets: the QPointers stay set, so the card and the intro
// card are the same objects, now in night colours. The zero switch duration lets the checks follow
// setDark immediately.
void TestStageDetailScreen::darkThemeRestylesInPlace() {
    TestPlatform p;
    ThemeController themes(false);
    themes.setSwitchDuration(0);
    storeReadMarks({"stage_01.1.1"});
    Shown s("stage_01", packagedStageEntry("stage_01"));
    QTRY_VERIFY(s.page->sectionCards()[0]->isRead());
    QPointer<StageSectionCard> card = s.page->sectionCards()[1];
    QPointer<GradientCard> intro = s.card("introCard");
    QCOMPARE(card->fromColor(), StageSectionCard::_getSectionColors(1).first);
    themes.setDark(true);
    QVERIFY(card && intro);
    QCOMPARE(s.page->_skin(), ReaderSkin::night());
    QCOMPARE(card->fromColor(), ReaderSkin::night().card);
    QCOMPARE(card->borderColor(),
             ReaderSkin::night().onCardBorder(StageSectionCard::_getSectionColors(1).second));
    QCOMPARE(intro->fromColor(), ReaderSkin::night().card);
    for (const char* part : {"sectionChip", "sectionTitle"})
        QCOMPARE(card->findChild<QWidget*>(part)->palette().color(QPalette::WindowText),
                 ReaderSkin::night().text);
    QCOMPARE(s.page->palette().color(QPalette::Window), ReaderSkin::night().background);
    // The read state of the first card survives the switch.
    QVERIFY(s.page->sectionCards()[0]->isRead());
    // A bigger reader text size reaches the cards' type without rebuilding them.
    const int before = QFontInfo(card->findChild<QWidget*>("sectionTitle")->font()).pixelSize();
    // Raising the reader text scale to index 4 enlarges the title font on the same card, which the
    // QPointer shows was not rebuilt.
    runTask(ReaderSettings::instance().setScaleIndex(4));
    QVERIFY(card);
    QVERIFY(QFontInfo(card->findChild<QWidget*>("sectionTitle")->font()).pixelSize() > before);
}

// The theme is dark and reader settings are loaded for dark before the page is first shown. Cards
// made in that state must already carry night text colours. The page is pushed on its own stack
// here, without Shown, and QTRY waits for it to be built.
void TestStageDetailScreen::darkSkinBeforeTheFirstShow() {
    TestPlatform p;
    ThemeController themes(true);
    themes.setSwitchDuration(0);
    runTask(ReaderSettings::instance().load(true));
    NavigationStack stack;
    stack.resize(420, 900);
    stack.push(new Page(QStringLiteral("首页")));
    auto* page = new StageDetailScreenNew("stage_05", packagedStageEntry("stage_05"));
    stack.push(page);
    stack.show();
    QCoreApplication::processEvents();
    QTRY_VERIFY(page->isBuilt());
    StageSectionCard* card = page->sectionCards()[1];
    QCOMPARE(card->findChild<QWidget*>("sectionTitle")->palette().color(QPalette::WindowText),
             ReaderSkin::night().text);
    QCOMPARE(card->findChild<QWidget*>("sectionSubtitle")->palette().color(QPalette::WindowText),
             ReaderSkin::night().textSecondary);
}

// The fake service answers a device login and a read-history request. Opening the page pulls the
// history once, and the returned item for 2.4 is stored as read ever.
void TestStageDetailScreen::readHistoryIsPulledOnOpenAndAfterTheReader() {
    TestPlatform p;
    auto& svc = p.startService();
    svc.on("POST", "/api/v1/auth/device-login", FakeReply::json(200, R"({"token":"t.o.k"})"));
    svc.on("GET", "/api/v1/content/read-history",
           FakeReply::json(
               200, R"({"items":[{"stage":"stage_02","section":"2.4","read_at":"2026-03-01T08:00:00"}]})"));
    Shown s("stage_02", packagedStageEntry("stage_02"));
    QTRY_COMPARE(svc.count("/api/v1/content/read-history"), 1);
    QTRY_VERIFY(runTask(AccessService::_wasReadEver("stage_02", "2.4")));
    // Card index 3 is section 2.4. It is taken before the reader is opened and checked after the
    // reader is popped.
    StageSectionCard* card = s.page->sectionCards()[3];
    QTest::mouseClick(s.page->sectionCards()[0], Qt::LeftButton);
    QVERIFY(qobject_cast<SectionDetailScreen*>(s.stack.top()));
    // The fake clock moves 61000 ms, past one minute, so popping the reader pulls the history a
    // second time.
    p.clock.advance(61000);
    s.stack.pop();
    // The merged history shows once the read marks are loaded again; the minute is up, so it pulls again.
    QTRY_VERIFY(card->isRead());
    QTRY_COMPARE(svc.count("/api/v1/content/read-history"), 2);
}

// The format_size action carries the 阅读设置 tooltip. Clicking it puts a ReaderSettingsSheet
// somewhere in the window, and closing that sheet with -1 must succeed.
void TestStageDetailScreen::readerSettingsButtonOpensTheSheet() {
    TestPlatform p;
    Shown s("stage_01", packagedStageEntry("stage_01"));
    auto* button = s.page->findChild<QToolButton*>("appBarAction_format_size");
    QCOMPARE(button->toolTip(), QStringLiteral("阅读设置"));
    QTest::mouseClick(button, Qt::LeftButton);
    ReaderSettingsSheet* sheet = nullptr;
    QTRY_VERIFY((sheet = s.stack.window()->findChild<ReaderSettingsSheet*>()));
    QVERIFY(BottomSheet::close(sheet, -1));
}

void TestStageDetailScreen::everyTabStopShowsTheRing_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

// Tab after Tab round the whole page: each stop looks different while it has the focus, as on the home
// page, so the keyboard's place is never lost.
void TestStageDetailScreen::everyTabStopShowsTheRing() {
    QFETCH(bool, dark);
    TestPlatform p;
    // Each data row sets the app look and the reader settings for its skin before the page is
    // shown.
    auto look = useAppLook(dark);
    runTask(ReaderSettings::instance().load(dark));
    Shown s("stage_01", packagedStageEntry("stage_01"), {420, 900});
    // The window must be active so that keyboard focus and Tab move between widgets.
    QVERIFY(QTest::qWaitForWindowActive(&s.stack));
    QTRY_VERIFY(!s.page->isLoading());
    test::settleEvents(4);
    QList<QWidget*> stops;
    // At most 60 Tabs are sent. The loop ends when focus returns to a widget already seen, that
    // is, after one round.
    for (int i = 0; i < 60; ++i) {
        // Tab goes to the focused widget, or to the stack before anything has focus.
        QWidget* from = QApplication::focusWidget() ? QApplication::focusWidget() : &s.stack;
        QTest::keyClick(from, Qt::Key_Tab);
        test::settleEvents(2);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (stops.contains(focus))
            break; // round once
        stops << focus;
        const QString name =
            QString::fromLatin1(focus->metaObject()->className()) + u' ' + focus->objectName();
        // The grabbed area reaches 4 px beyond the widget, so a ring drawn just outside it is
        // caught.
        const QRect area = QRect(focus->mapTo(&s.stack, QPoint(0, 0)), focus->size()).adjusted(-4, -4, 4, 4);
        const QImage focused = s.stack.grab(area).toImage();
        // The same area is grabbed with the focus cleared, and the focus is then given back, so
        // the next Tab starts from the same place. The two images must differ.
        focus->clearFocus();
        test::settleEvents(2);
        const QImage unfocused = s.stack.grab(area).toImage();
        focus->setFocus(Qt::TabFocusReason);
        test::settleEvents(2);
        QVERIFY2(focused != unfocused, qPrintable(QStringLiteral("no ring on ") + name));
    }
    // The app bar's buttons, the read-aloud bar's and every card of the stage.
    QVERIFY(stops.size() > s.page->sectionCards().size() + 3);
}

// ↓ scrolls the page with the focus on the app bar; after a scroll to the end, Tab to the read-aloud bar's
// 完整录音 segment at the top brings it back into view.
void TestStageDetailScreen::arrowsScrollAndTabComesIntoView() {
    TestPlatform p;
    auto look = useAppLook(false);
    // In a window 700 px high the page content is taller than the view, so the scroll bar's
    // maximum is above zero.
    Shown s("stage_01", packagedStageEntry("stage_01"), {420, 700});
    QVERIFY(QTest::qWaitForWindowActive(&s.stack));
    QTRY_VERIFY(!s.page->isLoading());
    test::settleEvents(4);
    auto* scroll = s.page->findChild<QScrollArea*>("stageScroll");
    QVERIFY(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    QVERIFY(bar->maximum() > 0);
    QWidget* back = s.page->appBar()->backButton();
    back->setFocus(Qt::TabFocusReason);
    // With the back button focused, Down scrolls by one single step and End scrolls to the bottom.
    QTest::keyClick(back, Qt::Key_Down);
    QCOMPARE(bar->value(), bar->singleStep());
    QTest::keyClick(back, Qt::Key_End);
    QCOMPARE(bar->value(), bar->maximum());
    auto* segment = s.page->findChild<QWidget*>("recordingSegment");
    QVERIFY(segment);
    // From the back button, at most five Tabs reach the recording segment.
    for (int i = 0; i < 5 && QApplication::focusWidget() != segment; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), segment);
    // The segment's rectangle, mapped into viewport coordinates, must lie entirely inside the
    // viewport.
    const QRect at(segment->mapTo(scroll->viewport(), QPoint(0, 0)), segment->size());
    QVERIFY2(scroll->viewport()->rect().contains(at), "the segment Tab reached is out of sight");
}

// Until the stage file is decoded the page shows its app bar and a busy bar, and nothing of the file.
void TestStageDetailScreen::frameShowsWhileTheFileDecodes() {
    TestPlatform p;
    // HeldPool holds the cache's decoding pool, so the stage file stays undecoded until release.
    HeldPool pool(&Platform::state<ContentService::Cache>().decoding);
    const Json entry = packagedStageEntry("stage_03");
    // With waitBuilt false, Shown returns right after the first show.
    Shown s("stage_03", entry, {420, 900}, false);
    QVERIFY(s.page->isLoading());
    QVERIFY(!s.page->isBuilt());
    // While loading, the app bar already carries the title built from the entry.
    QCOMPARE(s.page->appBar()->title(), StageDetailScreenNew::appBarTitle(entry));
    QVERIFY(s.page->findChild<QProgressBar*>("stageLoading"));
    QVERIFY(!s.page->findChild<AudioModeBar*>());
    QVERIFY(s.page->sectionCards().isEmpty());
    // After release the page builds, the busy bar goes, and the cards match the arrangement's grid
    // ids in order.
    pool.release();
    QTRY_VERIFY(s.page->isBuilt());
    QVERIFY(!s.page->isLoading());
    QVERIFY(!s.page->findChild<QProgressBar*>("stageLoading"));
    QVERIFY(s.page->findChild<AudioModeBar*>());
    QCOMPARE(cardIds(s.page->sectionCards()), gridIds(s.page->sections()));
    QVERIFY(!s.page->sectionCards().isEmpty());
}

// Closed before its file is decoded: the decode's answer finds no page, and the file is kept for the
// next visit.
void TestStageDetailScreen::leavingWhileTheFileDecodes() {
    TestPlatform p;
    HeldPool pool(&Platform::state<ContentService::Cache>().decoding);
    Shown s("stage_04", packagedStageEntry("stage_04"), {420, 900}, false);
    QVERIFY(s.page->isLoading());
    // popNow takes the page off at once. Once posted events are flushed, the QPointer reads null.
    QVERIFY(s.stack.popNow());
    test::flushPostedEvents();
    QTRY_VERIFY(!s.page);
    pool.release();
    QVERIFY(pool.holdAgain()); // the decode has run
    // The decoded file still lands in the cache under the stage's path, although no page is left
    // to use it.
    QTRY_VERIFY(Platform::state<ContentService::Cache>()._jsonCache.contains(StageFilePath::of("stage_04")));
    pool.release();
}

void TestStageDetailScreen::cardsBelowTheFirstScreenComeLater_data() {
    QTest::addColumn<QSize>("size");
    QTest::newRow("narrow") << QSize(420, 640);
    QTest::newRow("wide") << QSize(1200, 700);
}

// A long stage in a low window: the first screen is full when it is first shown, the cards below come on
// later turns, and nothing that showed moves meanwhile.
void TestStageDetailScreen::cardsBelowTheFirstScreenComeLater() {
    QFETCH(QSize, size);
    // assets is declared before the TestPlatform that points at it, so it is destroyed after that
    // platform.
    PatchedAssets assets;
    // The 40-section stage is served as bytes, so it goes through the decoding pool, which is held
    // until the contentShown handler is connected.
    assets.files.insert(StageFilePath::of("stage_08"), dumpCompact(longStage(40)));
    TestPlatform p({.assets = &assets});
    // These marks belong to cards[1] and cards[38]: one among the early cards and one made later.
    storeReadMarks({"stage_08.8.2", "stage_08.8.39"});
    HeldPool pool(&Platform::state<ContentService::Cache>().decoding);
    Shown s("stage_08", Json::object({{"number", 8}, {"title", "长"}}), size, false);
    bool contentShown = false;
    bool builtAtOnce = true;
    QList<QRect> firstPlaces;
    QWidget* viewport = nullptr;
    // What the first paint shows, as it is when the first screenful is in place.
    connect(s.page, &StageDetailScreenNew::contentShown, this, [&] {
        contentShown = true;
        builtAtOnce = s.page->isBuilt();
        viewport = s.page->findChild<QScrollArea*>("stageScroll")->viewport();
        for (StageSectionCard* c : s.page->sectionCards())
            firstPlaces << QRect(c->mapTo(viewport, QPoint(0, 0)), c->size());
    });
    pool.release();
    QTRY_VERIFY(contentShown);
    // When contentShown fires the page is not yet built, because the cards below the first screen
    // are still to come.
    QVERIFY(!builtAtOnce);
    const int first = int(firstPlaces.size());
    // Between 1 and 39 cards show first, and the count is a multiple of the column count, so only
    // whole rows appear.
    QVERIFY2(first > 0 && first < 40, qPrintable(QString::number(first)));
    QCOMPARE(first % s.page->sectionGrid()->columns(), 0); // whole rows
    // Shown where they stay: the first screen holds them, the next row lies below it.
    QVERIFY(firstPlaces.last().top() < viewport->height());
    QTRY_VERIFY(s.page->isBuilt());
    const QList<StageSectionCard*> cards = s.page->sectionCards();
    QCOMPARE(cards.size(), 40);
    QCOMPARE(cards[39]->cardId(), QStringLiteral("8.40"));
    for (int k = 0; k < first; ++k)
        QCOMPARE(QRect(cards[k]->mapTo(viewport, QPoint(0, 0)), cards[k]->size()), firstPlaces[k]);
    QVERIFY(cards[first]->mapTo(viewport, QPoint(0, 0)).y() >= viewport->height());
    // Building the rest does not scroll the view.
    QCOMPARE(s.page->findChild<QScrollArea*>("stageScroll")->verticalScrollBar()->value(), 0);
    // Made later, they follow the read marks and the palette of their place as the first ones do.
    QVERIFY(cards[1]->isRead());
    // 8.39 is cards[38], and QTRY_VERIFY waits for its mark to be applied. cards[37] stays unread.
    QTRY_VERIFY(cards[38]->isRead());
    QVERIFY(!cards[37]->isRead());
    // An unread later card uses the palette for its own index, 37.
    QCOMPARE(cards[37]->fromColor(), StageSectionCard::_getSectionColors(37).first);
    QVERIFY(s.card("stayCard"));
    // The last card, made late, opens the reader for 8.40 with its own title.
    QTest::mouseClick(cards[39], Qt::LeftButton);
    auto* reader = qobject_cast<SectionDetailScreen*>(s.stack.top());
    QVERIFY(reader);
    QCOMPARE(reader->title(), QStringLiteral("8.40里 第40里"));
}

// Closed while the cards below the first screen are still being made.
void TestStageDetailScreen::leavingBeforeTheCardsBelowAreMade() {
    PatchedAssets assets;
    assets.files.insert(StageFilePath::of("stage_08"), dumpCompact(longStage(60)));
    TestPlatform p({.assets = &assets});
    HeldPool pool(&Platform::state<ContentService::Cache>().decoding);
    // A 60-section stage in a 640 px window leaves cards still to be made when contentShown fires.
    // The handler asserts that and pops the page right there.
    Shown s("stage_08", Json::object({{"number", 8}}), {420, 640}, false);
    bool left = false;
    connect(s.page, &StageDetailScreenNew::contentShown, this, [&] {
        QVERIFY(!s.page->isBuilt());
        left = s.stack.popNow();
    });
    pool.release();
    QTRY_VERIFY(left);
    test::flushPostedEvents();
    QTRY_VERIFY(!s.page);
    test::settleEvents(6); // the next turns find the page gone
}

// A stage file that is not JSON counts as an empty one: the entry's cards and the notice, nothing else,
// and it is read again on the next visit.
void TestStageDetailScreen::malformedStageFileShowsTheEntryCards() {
    PatchedAssets assets;
    // The bytes stop in the middle of an object, so they are not valid JSON.
    assets.files.insert(StageFilePath::of("stage_07"), QByteArray(R"({"sections": [{"id": "7.1",)"));
    TestPlatform p({.assets = &assets});
    const Json entry = Json::object({{"number", 7},
                                     {"title", "坏了的一程"},
                                     {"stage_persp", "有视角也不显示"},
                                     {"guide", "主题卡片"},
                                     {"privacy_notes", "隐私"}});
    // Two visits check that the failed decode is not cached: the second visit reads the bytes
    // again and ends in the same state.
    for (int visit = 0; visit < 2; ++visit) {
        Shown s("stage_07", entry);
        QVERIFY(s.page->isBuilt());
        QVERIFY(!s.page->findChild<QLabel*>("stageLoadError"));
        QVERIFY(!s.card("stageHeaderCard"));
        QVERIFY(!s.card("introCard"));
        QVERIFY(s.card("guideCard"));
        QVERIFY(s.card("privacyCard"));
        QVERIFY(s.card("noticeCard"));
        QVERIFY(s.page->sectionCards().isEmpty());
        QVERIFY(!s.card("stayCard"));
        QVERIFY(!Platform::state<ContentService::Cache>()._jsonCache.contains(StageFilePath::of("stage_07")));
    }
}

QTEST_MAIN(TestStageDetailScreen)
#include "tst_stage_detail_screen.moc"
