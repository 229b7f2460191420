/*
 * Drives SectionDetailScreen through its views and behaviours: a section from its record or the
 * packaged stage file, the messages in place of missing, empty or unparsable content, and the
 * stopover page. Card bodies are made on first opening and survive skin, font, scale and app-look
 * changes with their typed text. Scrolling drives progress, the header's height and the read mark;
 * a mark writes the local read map, posts to the service and shows a dialog; fast wheel scrolling
 * raises reminders. Reader wraps a shown NavigationStack with a plain first page and pushes each
 * screen; TestPlatform supplies the preferences store, a fake service and a clock the tests
 * advance.
 */
#include "screens/reader/section_detail_screen.h"

#include "screens/reader/block_slot.h"
#include "screens/reader/case_card_body.h"
#include "screens/reader/path_card_body.h"
#include "screens/reader/read_mark_button.h"
#include "screens/reader/section_block_card.h"
#include "screens/reader/section_body_card.h"
#include "screens/reader/section_header_bar.h"
#include "screens/reader/stopover_body.h"
#include "screens/reader/well_card_body.h"
#include "services/access_service.h"
#include "services/insight_service.h"
#include "services/reader_settings.h"
#include "services/reflection_service.h"
#include "support/commit_text.h"
#include "support/device_token.h"
#include "support/flush_posted_events.h"
#include "support/packaged_section.h"
#include "support/screenshots.h"
#include "support/squeezed_widgets.h"
#include "support/test_platform.h"
#include "ui/alert_dialog.h"
#include "ui/bottom_sheet.h"
#include "ui/elided_label.h"
#include "ui/fonts.h"
#include "ui/growing_text_field.h"
#include "ui/navigation_stack.h"
#include "ui/snack_bar.h"
#include "widgets/editable_plan_table.h"
#include "widgets/feedback_sheet.h"
#include "widgets/insight_note_tile.h"
#include "widgets/lamp_verse_block.h"
#include "widgets/lamp_verse_list.h"
#include "widgets/overflow_table_view.h"
#include "widgets/path_challenge_tile.h"
#include "widgets/reader_settings_sheet.h"
#include "widgets/styled_text.h"
#include "widgets/well_question_tile.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <optional>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// Endpoints the fake service answers: the POST of a finished section and the GET of the read
// history.
const QString kRead = u"/api/v1/content/read"_s;
const QString kHistory = u"/api/v1/content/read-history"_s;
// Device token handed to logIn, so requests carry an Authorization header.
const QString kDevice = u"device-under-test"_s;

// A section record of an id and a content (a raw string literal here would confuse moc).
Json sectionRecord(const char* id, const QString& content) {
    Json j = Json::object();
    j["id"] = id;
    // The content is stored as a std::string through toStd, as the packaged records hold it.
    j["content"] = toStd(content);
    return j;
}

Json object(const char* text) {
    // The optional is dereferenced unchecked, so callers pass only text that parses as a JSON
    // object.
    return *parseJsonObject(QByteArray(text));
}

// The window: a navigation stack with a first page, and the reader pushed on it.
class Reader {
public:
    // The look is held for the Reader's life; the stack gets a plain first page and is shown, so a
    // pushed screen sits at depth 2 and going back leaves depth 1.
    explicit Reader(bool dark = false) : look(useAppLook(dark)) {
        stack->resize(420, 760);
        stack->push(new QWidget);
        stack->show();
    }
    ~Reader() {
        // The stack is a QPointer, so this deletes nothing when the stack is already gone;
        // deleting a null pointer does nothing.
        delete stack.data();
        // The pushes complete from the event loop, then their pages go.
        flushPostedEvents();
    }

    SectionDetailScreen* open(const QString& stageId, const QString& sectionId, const QString& title,
                              std::optional<Json> section, SectionDetailScreen::Parser parse = {}) {
        // Screen keeps the last opened page; as a QPointer it reads null once that page is
        // deleted, which the leaving tests wait for.
        screen = new SectionDetailScreen(stageId, sectionId, title, std::move(section), std::move(parse));
        stack->push(screen);
        // One pass of the event loop lets the push take effect before the caller inspects the
        // screen.
        QCoreApplication::processEvents();
        return screen;
    }
    SectionDetailScreen* openPackaged(const QString& stageId, const QString& sectionId,
                                      SectionDetailScreen::Parser parse = {}) {
        // The opener's title is the section id plus "里 ", for 1.1 "1.1里 ", which opensARichSection
        // finds in the header's title label.
        return open(stageId, sectionId, sectionId + u"里 "_s, packagedSection(stageId, sectionId),
                    std::move(parse));
    }

    SectionBlockCard* card(const QString& title) const {
        // The first card whose face title matches, or nullptr; titles are compared exactly.
        for (SectionBlockCard* c : screen->blockCards())
            if (c->face().title == title)
                return c;
        return nullptr;
    }
    // Opens a card as the user does: a click on its header.
    SectionCardBody* openCard(const QString& title) {
        SectionBlockCard* c = card(title);
        if (!c)
            return nullptr;
        // Only a closed card is clicked, because a click on an open card's header closes it again.
        if (!c->isExpanded())
            QTest::mouseClick(c->header(), Qt::LeftButton, {}, c->header()->rect().center());
        // The body exists only once the card has been opened, so on a missing or closed card this
        // would be null.
        return c->body();
    }
    void openAllCards() {
        for (SectionBlockCard* c : screen->blockCards())
            if (!c->isExpanded())
                QTest::mouseClick(c->header(), Qt::LeftButton, {}, c->header()->rect().center());
        // Lets the opened bodies lay out so the scroll range reflects their height.
        settleEvents();
    }
    QScrollBar* bar() const { return screen->scrollArea()->verticalScrollBar(); }
    // Turns the mouse wheel over the page, `notches` towards the end.
    void wheel(int notches) {
        QWidget* viewport = screen->scrollArea()->viewport();
        const QPointF at = viewport->rect().center();
        // Each notch is −120 in the y angle delta, the usual step for one notch towards the end of
        // the page; wheel(5) sends −600 in a single event.
        QWheelEvent e(at, viewport->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
        // Sent synchronously to the viewport, so the scroll and any reminder have happened when
        // wheel returns.
        QCoreApplication::sendEvent(viewport, &e);
    }
    void clickMark() {
        ReadMarkButton* mark = screen->readMark();
        QTest::mouseClick(mark, Qt::LeftButton, {}, mark->rect().center());
    }
    AlertDialog* dialog() const {
        // Closed dialogs can still be children of the stack, so only one that is not closed
        // counts.
        for (AlertDialog* d : stack->findChildren<AlertDialog*>())
            if (!d->isClosed())
                return d;
        return nullptr;
    }
    QString snack() const {
        SnackBar* s = SnackBar::current(stack);
        // An empty string when no snack bar is showing.
        return s ? s->text() : QString();
    }

    std::unique_ptr<ThemeController> look;
    // Created with the Reader; held by QPointer so the destructor can tell whether it still
    // exists.
    QPointer<NavigationStack> stack = new NavigationStack;
    QPointer<SectionDetailScreen> screen;
};

QString storedMap(TestPlatform& p) {
    // The read map as stored under "read_map", or an empty string when nothing was stored.
    return p.prefs().getString(u"read_map"_s).value_or(QString());
}

// A read map in which every section the next-section look-up would offer is read.
QString everythingRead() {
    ReadMap map;
    for (int stage = 1; stage <= 24; ++stage) {
        // Stage numbers are padded to two digits: stage 3 gives "stage_03".
        const QString id = u"stage_%1"_s.arg(stage, 2, 10, QChar(u'0'));
        // Section n.1 is never offered, so 1.1 stays free to be marked.
        for (qint64 j = 2; j <= AccessService::_sectionCount(id); ++j)
            map.keepEarliest(id + u'.' + QString::number(stage) + u'.' + QString::number(j), 1000);
    }
    return map.encode();
}

} // namespace

class TestSectionDetailScreen : public QObject {
    Q_OBJECT
private slots:
    // Fonts are installed once for every test, so text metrics do not depend on the system's
    // fonts.
    void initTestCase() { Fonts::install(); }
    // Widgets deleted later by one test are gone before the next begins.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void stopoverIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<bool>("stopover");
        // The rows show the rule: "zhu" alone, an id ending "_zhu" or one holding 驻足 is a
        // stopover; "zhu" at the start of a longer id or in capitals is not.
        QTest::newRow("zhu") << u"zhu"_s << true;
        QTest::newRow("ending _zhu") << u"stage_03_zhu"_s << true;
        QTest::newRow("holding 驻足") << u"第5程驻足"_s << true;
        QTest::newRow("驻足 alone") << u"驻足"_s << true;
        QTest::newRow("ordinary") << u"3.2"_s << false;
        QTest::newRow("zhu inside") << u"zhuxyz"_s << false;
        QTest::newRow("Zhu in capitals") << u"ZHU"_s << false;
    }
    void stopoverIds() {
        QFETCH(QString, id);
        QFETCH(bool, stopover);
        QCOMPARE(SectionDetailScreen::isStopoverId(id), stopover);
    }

    void headerText_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("subtitle");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("text");
        // Present parts go on their own lines, the subtitle in full-width parentheses; missing
        // parts are dropped, and nothing at all gives an empty string.
        QTest::newRow("all three") << u"离开本地"_s << u"呼召"_s << u"吾珥"_s
                                   << u"离开本地\n（呼召）\n吾珥"_s;
        QTest::newRow("title alone") << u"离开本地"_s << QString() << QString() << u"离开本地"_s;
        QTest::newRow("no title") << QString() << u"呼召"_s << u"吾珥"_s << u"（呼召）\n吾珥"_s;
        QTest::newRow("nothing") << QString() << QString() << QString() << QString();
    }
    void headerText() {
        QFETCH(QString, title);
        QFETCH(QString, subtitle);
        QFETCH(QString, location);
        QFETCH(QString, text);
        QCOMPARE(SectionDetailScreen::headerText(title, subtitle, location), text);
    }

    // Section 1.1 holds all seven kinds; it shows at once, from its own record.
    void opensARichSection() {
        TestPlatform p;
        Reader r;
        // The packaged record of 1.1 carries its content, so the section shows at once without a
        // look-up.
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        QCOMPARE(s->view(), SectionDetailScreen::View::Section);
        // The title label shows the opener's title, while the subtitle comes from the section
        // itself.
        QCOMPARE(s->headerBar()->titleLabel()->text(), u"1.1里 "_s);
        QCOMPARE(s->headerBar()->subtitleLabel()->text(), u"呼召常常从一次离开开始"_s);
        // The read-aloud key is the stage id and the section id joined by '#'.
        QCOMPARE(s->readAloudKey(), u"stage_01#1.1"_s);

        auto* header = s->findChild<SectionBodyCard*>(u"headerCard"_s);
        QVERIFY(header);
        QCOMPARE(header->textView()->plainText(),
                 u"离开本地\n（呼召常常从一次离开开始）\n吾珥城外的岔路口"_s);
        // A raw card appears only when the content yields no blocks; here every block parses.
        QVERIFY(!s->findChild<SectionBodyCard*>(u"rawCard"_s));

        QStringList titles;
        for (SectionBlockCard* c : s->blockCards()) {
            titles << c->face().title;
            QVERIFY(!c->isExpanded());
            QVERIFY2(!c->body(), "bodies are made on first opening");
        }
        QCOMPARE(titles, (QStringList{u"核心视角"_s, u"路上的灯"_s, u"同是路人"_s, u"过来人的脚印"_s,
                                      u"井边叩问"_s, u"今日当行的路"_s, u"行者须知"_s}));
        // Slot 0 is the header card, one slot per block after it.
        QCOMPARE(s->blockSlots().size(), 8);
        QCOMPARE(s->blockSlots()[3]->objectName(), u"blk3"_s);
        // One text per slot: the header card's first, then each block's title line and its body.
        QCOMPARE(s->blockTexts().size(), 8);
        QVERIFY(s->blockTexts()[1].startsWith(u"核心视角，创造主。\n有人说，信仰的路不是从到达开始"_s));
        QVERIFY(s->blockTexts()[3].startsWith(u"同是路人。\n🚶🚶 同是路人：一对老夫妇"_s));
        QVERIFY(s->blockTexts()[7].startsWith(u"行者须知。\n离开不等于逃避。"_s));
        // The subtitle counts the block's cases, three here.
        QCOMPARE(r.card(u"同是路人"_s)->face().subtitle, u"3 则 · 每则下方可写自己的批注"_s);

        // Buttons are found by object name, so renaming one breaks these look-ups.
        QCOMPARE(s->findChild<QToolButton*>(u"ttsActionButton"_s)->toolTip(), u"朗读这一里"_s);
        QCOMPARE(s->findChild<QToolButton*>(u"ttsSettingsButton"_s)->toolTip(), u"朗读设置"_s);
        QVERIFY(s->findChild<QWidget*>(u"audioModeBarSlot"_s));
        QVERIFY(s->findChild<QWidget*>(u"ttsBarSlot"_s));
        QCOMPARE(s->findChild<QToolButton*>(u"feedbackButton"_s)->toolTip(), u"反馈错误"_s);
        QCOMPARE(s->findChild<QToolButton*>(u"readerSettingsButton"_s)->toolTip(), u"阅读设置"_s);
    }

    // Nothing is squeezed below the height its contents need, at any text size, in a narrow window too.
    void everyPartIsAsTallAsItsContents_data() {
        QTest::addColumn<QString>("sectionId");
        QTest::addColumn<int>("scaleIndex");
        QTest::addColumn<int>("width");
        // Two sections, three scale indexes and two widths make twelve rows, named like "1.1 scale
        // 2 width 352".
        for (const QString& id : {u"1.1"_s, u"1.3"_s})
            for (int scale : {0, 2, 4})
                for (int width : {352, 420})
                    QTest::newRow(qPrintable(u"%1 scale %2 width %3"_s.arg(id).arg(scale).arg(width)))
                        << id << scale << width;
    }
    void everyPartIsAsTallAsItsContents() {
        QFETCH(QString, sectionId);
        QFETCH(int, scaleIndex);
        QFETCH(int, width);
        TestPlatform p;
        // The scale is set before the screen is made, so the screen opens at it.
        test::runTask(ReaderSettings::instance().setScaleIndex(scaleIndex));
        Reader r;
        // Resized before opening, so the page is first laid out at the narrow width.
        r.stack->resize(width, 760);
        r.openPackaged(u"stage_01"_s, sectionId);
        r.openAllCards();
        const QStringList squeezed = squeezedWidgets(r.screen);
        // The names of any squeezed widgets go into the failure message.
        QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(u"; "_s)));
    }

    void everyBlockKindOpens() {
        TestPlatform p;
        Reader r;
        r.openPackaged(u"stage_01"_s, u"1.1"_s);

        SectionCardBody* core = r.openCard(u"核心视角"_s);
        QVERIFY(core);
        // The core card's text starts with its bracketed keyword and a blank line.
        QVERIFY(core->findChild<StyledText*>()->plainText().startsWith(
            u"【创造主】\n\n有人说，信仰的路不是从到达开始"_s));

        SectionCardBody* lamp = r.openCard(u"路上的灯"_s);
        QVERIFY(lamp);
        auto* verses = lamp->findChild<LampVerseList*>();
        QVERIFY(verses);
        // Section 1.1 quotes two verses under its lamp block.
        QCOMPARE(verses->blocks().size(), 2);

        auto* ambrel = qobject_cast<CaseCardBody*>(r.openCard(u"同是路人"_s));
        QVERIFY(ambrel);
        QStringList labels;
        for (QLabel* l : ambrel->findChildren<QLabel*>(u"caseLabel"_s))
            labels << l->text();
        // The unnumbered case comes first.
        QCOMPARE(labels, (QStringList{u"同是路人"_s, u"同是路人①"_s, u"同是路人②"_s}));
        QCOMPARE(ambrel->tiles().size(), 3);
        // Tile keys join "insightw", the stage, the section and the case number: the third tile
        // ends in 3.
        QCOMPARE(ambrel->tiles()[2]->key(), u"insightw_stage_01_1.1_3"_s);

        auto* footprint = qobject_cast<CaseCardBody*>(r.openCard(u"过来人的脚印"_s));
        QVERIFY(footprint);
        QCOMPARE(footprint->tiles().size(), 2);
        QCOMPARE(footprint->tiles()[0]->badge(), u"脚印 1"_s);

        auto* well = qobject_cast<WellCardBody*>(r.openCard(u"井边叩问"_s));
        QVERIFY(well);
        QCOMPARE(well->tiles().size(), 4);
        QCOMPARE(well->tiles()[0]->fields().tag, u"回望"_s);
        // Only some questions carry a tag; the second tile's is empty.
        QCOMPARE(well->tiles()[1]->fields().tag, QString());
        QCOMPARE(well->tiles()[2]->fields().tag, u"向前一步"_s);
        QStringList headings;
        for (QLabel* l : well->findChildren<QLabel*>(u"wellSubHeading"_s))
            headings << l->text();
        QCOMPARE(headings, (QStringList{u"回望"_s, u"向前"_s}));

        auto* path = qobject_cast<PathCardBody*>(r.openCard(u"今日当行的路"_s));
        QVERIFY(path);
        QCOMPARE(path->challenges().size(), 2);
        QCOMPARE(path->challenges()[0]->fields().challenge,
                 u"列出三样让你觉得“离不开”的东西。\n写完后，在每一样旁边写下它给你的安全感是什么。"_s);
        QCOMPARE(path->tables().size(), 1);
        // The path card's one table keeps index 0 within the section.
        QCOMPARE(path->tables()[0]->fields().tableIndex, 0);

        SectionCardBody* notice = r.openCard(u"行者须知"_s);
        QVERIFY(notice);
        QVERIFY(notice->findChild<StyledText*>()->plainText().startsWith(u"离开不等于逃避。"_s));

        // Closing keeps the body; opening again shows the same one.
        SectionBlockCard* card = r.card(u"井边叩问"_s);
        // A click on an open card's header closes it.
        QTest::mouseClick(card->header(), Qt::LeftButton, {}, card->header()->rect().center());
        QVERIFY(!card->isExpanded());
        // The same body pointer: closing and opening again make no new body.
        QCOMPARE(r.openCard(u"井边叩问"_s), well);
    }

    void aRecordWithoutContentIsLookedUpInTheStageFile_data() {
        QTest::addColumn<QString>("stageId");
        QTest::addColumn<bool>("withRecord");
        // Two ways to reach the stage file: a padded stage id with a record lacking content, and
        // an unpadded id with no record.
        QTest::newRow("stage_03, id-only record") << u"stage_03"_s << true;
        QTest::newRow("stage_3, no record") << u"stage_3"_s << false;
    }
    void aRecordWithoutContentIsLookedUpInTheStageFile() {
        QFETCH(QString, stageId);
        QFETCH(bool, withRecord);
        TestPlatform p;
        Reader r;
        std::optional<Json> record;
        // The record has an id and a title but no content key, so the content must come from the
        // stage file.
        if (withRecord)
            record = object(R"({"id":"3.2","title":"天未亮的时候"})");
        SectionDetailScreen* s = r.open(stageId, u"3.2"_s, u"3.2里 天未亮的时候"_s, record);
        QCOMPARE(s->view(), SectionDetailScreen::View::Section);
        QVERIFY(r.card(u"井边叩问"_s));
        // The header card starts with the record's title, not the opener's title.
        QVERIFY(s->findChild<SectionBodyCard*>(u"headerCard"_s)
                    ->textView()
                    ->plainText()
                    .startsWith(u"天未亮的时候"_s));
    }

    void messagesInPlaceOfContent_data() {
        QTest::addColumn<QString>("sectionId");
        QTest::addColumn<QByteArray>("record"); // empty: none
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("text");
        using V = SectionDetailScreen::View;
        // No record and no entry in the file give the Missing view; a record without content and
        // without a file entry, or an empty content string, give Empty; a null content is looked
        // up in the file as if absent.
        QTest::newRow("no record, not in the file")
            << u"9.9"_s << QByteArray() << int(V::Missing) << u"内容加载失败"_s;
        QTest::newRow("a record, not in the file")
            << u"9.9"_s << QByteArray(R"({"id":"9.9","title":"T"})") << int(V::Empty) << u"暂无内容"_s;
        QTest::newRow("empty content")
            << u"1.1"_s << QByteArray(R"({"id":"1.1","content":""})") << int(V::Empty) << u"暂无内容"_s;
        QTest::newRow("null content is looked up")
            << u"1.2"_s << QByteArray(R"({"id":"1.2","content":null})") << int(V::Section) << QString();
    }
    void messagesInPlaceOfContent() {
        QFETCH(QString, sectionId);
        QFETCH(QByteArray, record);
        QFETCH(int, view);
        QFETCH(QString, text);
        TestPlatform p;
        Reader r;
        std::optional<Json> section;
        if (!record.isEmpty())
            section = *parseJsonObject(record);
        SectionDetailScreen* s = r.open(u"stage_01"_s, sectionId, u"T"_s, section);
        QCOMPARE(int(s->view()), view);
        // Only the rows with a message check it; the null-content row shows a section.
        if (!text.isEmpty()) {
            QCOMPARE(s->findChild<QLabel*>(u"readerMessage"_s)->text(), text);
            // These fill the page alone: no header, no read mark.
            QVERIFY(!s->headerBar());
            QVERIFY(!s->readMark());
        }
    }

    // A content with no block heading still shows the header card and the read mark, but no cards.
    void noHeadingShowsTheHeaderAndTheMarkOnly() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s =
            r.open(u"stage_01"_s, u"1.9"_s, u"1.9里 X"_s,
                   object(R"({"id":"1.9","title":"无题","content":"只是一段话。\n没有标题。"})"));
        QCOMPARE(s->view(), SectionDetailScreen::View::Section);
        QVERIFY(s->findChild<SectionBodyCard*>(u"headerCard"_s));
        QVERIFY(!s->findChild<SectionBodyCard*>(u"rawCard"_s));
        QVERIFY(s->blockCards().isEmpty());
        QVERIFY(s->readMark());
        // Only the header's text remains, taken from the record's title.
        QCOMPARE(s->blockTexts(), QStringList{u"无题"_s});
    }

    void preambleWithoutBlocksShowsTheRawCard() {
        TestPlatform p;
        Reader r;
        // A preamble line and a heading with nothing under it yield no blocks, so the whole
        // content shows in the raw card.
        const char* record = R"({"id":"1.9","content":"第1程 第9里 · 空\n🔦【核心视角】\n"})";
        SectionDetailScreen* s = r.open(u"stage_01"_s, u"1.9"_s, u"1.9里 空"_s, object(record));
        auto* raw = s->findChild<SectionBodyCard*>(u"rawCard"_s);
        QVERIFY(raw);
        QCOMPARE(raw->textView()->plainText(), u"第1程 第9里 · 空\n🔦【核心视角】\n"_s);
        // No title in the record: the opener's title heads the header card.
        QCOMPARE(s->blockTexts(), (QStringList{u"1.9里 空"_s, u"第1程 第9里 · 空\n🔦【核心视角】\n"_s}));
    }

    void theParseErrorPage() {
        TestPlatform p;
        const SectionDetailScreen::Parser failing = [](const QString&) -> SectionParseResult {
            throw std::runtime_error("unexpected heading");
        };
        Reader r;
        // Expected before opening, because the messages are logged while the screen parses; QTest
        // fails the test if one of them never arrives.
        QTest::ignoreMessage(QtDebugMsg, "=== PARSE ERROR ===");
        QTest::ignoreMessage(QtDebugMsg, "Error: unexpected heading");
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Stack: "_s));
        const QString content = QString::fromStdString(packagedSection(u"stage_01"_s, u"1.1"_s)["content"]);
        // The length is the content's QString size.
        QTest::ignoreMessage(QtDebugMsg, qPrintable(u"Content length: "_s + QString::number(content.size())));
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^Content preview: 第1程 第1里"_s));
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s, failing);
        QCOMPARE(s->view(), SectionDetailScreen::View::ParseError);
        // The label puts "解析错误: " before the exception's text.
        QCOMPARE(s->findChild<QLabel*>(u"parseErrorText"_s)->text(), u"解析错误: unexpected heading"_s);
        QVERIFY(!s->readMark());
        QVERIFY(!s->headerBar());
    }

    void theStopoverPage_data() {
        QTest::addColumn<QString>("sectionId");
        // Three id forms that all count as stopovers.
        QTest::newRow("zhu") << u"zhu"_s;
        QTest::newRow("驻足") << u"驻足"_s;
        QTest::newRow("_zhu") << u"stage_01_zhu"_s;
    }
    void theStopoverPage() {
        QFETCH(QString, sectionId);
        TestPlatform p;
        Reader r;
        Json record = packagedSection(u"stage_01"_s, u"zhu"_s);
        // The packaged stopover record with its id replaced, so each id form is tried on the same
        // content.
        record["id"] = toStd(sectionId);
        SectionDetailScreen* s = r.open(u"stage_01"_s, sectionId, u"驻足·回望启程"_s, record);
        QCOMPARE(s->view(), SectionDetailScreen::View::Stopover);
        QCOMPARE(s->headerBar()->style(), SectionHeaderBar::Style::Stopover);
        // The stopover header has a fixed expanded height of 120 and hides its subtitle.
        QCOMPARE(s->headerBar()->expandedHeight(), 120);
        QVERIFY(!s->headerBar()->subtitleLabel()->isVisibleTo(s->headerBar()));
        QVERIFY(!s->readMark());
        QVERIFY(!s->findChild<QToolButton*>(u"ttsSettingsButton"_s));
        // The whole content is a single read-aloud text.
        QCOMPARE(s->blockTexts(), QStringList{QString::fromStdString(record["content"].get<std::string>())});

        auto* body = s->findChild<StopoverBody*>();
        QVERIFY(body);
        QCOMPARE(body->tiles().size(), 3);
        for (WellQuestionTile* tile : body->tiles()) {
            // Every tile files its answer under section "zhu", whichever id opened the page.
            QCOMPARE(tile->fields().sectionId, u"zhu"_s);
            QCOMPARE(tile->fields().label, u"反思"_s);
        }
        QCOMPARE(body->findChildren<OverflowTableView*>().size(), 1);

        // An answer goes under "zhu", whatever the stopover's own id.
        WellQuestionTile* first = body->tiles()[0];
        // Typing starts only once the tile has finished loading.
        QTRY_VERIFY(!first->isLoading());
        commitText(first->field(), u"记得那一节"_s);
        auto* save = first->findChild<QPushButton*>(u"answerSave"_s);
        QVERIFY(save);
        QTest::mouseClick(save, Qt::LeftButton);
        // The answer's key joins "reflection", the stage, "zhu" and the question number 1.
        QTRY_VERIFY(p.prefs().contains(u"reflection_stage_01_zhu_1"_s));

        // Scrolling the stopover moves no progress and shows no reminder.
        r.bar()->triggerAction(QAbstractSlider::SliderToMaximum);
        // A stopover has no progress to move, even at the very end of the page.
        QCOMPARE(s->readProgress(), 0.0);
    }

    // Typed text lives in the tiles, which a skin, font or scale change restyles in place.
    void skinFontAndScaleChangesKeepTypedText() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        auto* well = qobject_cast<WellCardBody*>(r.openCard(u"井边叩问"_s));
        auto* path = qobject_cast<PathCardBody*>(r.openCard(u"今日当行的路"_s));
        auto* ambrel = qobject_cast<CaseCardBody*>(r.openCard(u"同是路人"_s));
        QVERIFY(well && path && ambrel);
        GrowingTextField* answer = well->tiles()[1]->field();
        commitText(answer, u"还没写完的回应"_s);
        GrowingTextField* note = ambrel->tiles()[0]->field();
        commitText(note, u"半句心得"_s);
        auto* headerText = s->findChild<SectionBodyCard*>(u"headerCard"_s)->textView();
        // The header's pixel size before the changes, for comparing after the scale change.
        const qreal sizeBefore = QFontInfo(headerText->font()).pixelSize();

        runTask(ReaderSettings::instance().setSkin(ReaderSkin::green()));
        QCOMPARE(s->skin().id, u"green"_s);
        QCOMPARE(well->tiles()[1]->skin().id, u"green"_s);
        // An open card takes the new skin's card colour.
        QCOMPARE(r.card(u"井边叩问"_s)->color(), ReaderSkin::green().card);

        runTask(ReaderSettings::instance().setFont(u"kai"_s));
        runTask(ReaderSettings::instance().setScaleIndex(4));
        settleEvents();
        // Scale index 4 and the new font grow the header's text by more than 30 %.
        QVERIFY(QFontInfo(headerText->font()).pixelSize() > sizeBefore * 1.3);

        // The app going dark paints the page in night.
        r.look->setDark(true);
        QCOMPARE(s->skin().id, u"night"_s);
        // The table tile's own skin follows the page into night.
        QCOMPARE(path->tables()[0]->fields().skin.id, u"night"_s);

        // The very same fields, still holding what was typed.
        QCOMPARE(well->tiles()[1]->field(), answer);
        QCOMPARE(answer->text(), u"还没写完的回应"_s);
        QCOMPARE(note->text(), u"半句心得"_s);
        // The same body object, not a rebuilt one.
        QCOMPARE(qobject_cast<WellCardBody*>(r.card(u"井边叩问"_s)->body()), well);
    }

    // A card opened for the first time after a skin change is made in that skin.
    void aCardOpenedLaterTakesTheCurrentSkin() {
        TestPlatform p;
        Reader r;
        r.openPackaged(u"stage_01"_s, u"1.1"_s);
        runTask(ReaderSettings::instance().setSkin(ReaderSkin::white()));
        auto* well = qobject_cast<WellCardBody*>(r.openCard(u"井边叩问"_s));
        // The skin changed before the card was first opened, so its body and tiles start in it.
        QCOMPARE(well->skin().id, u"white"_s);
        QCOMPARE(well->tiles()[0]->skin().id, u"white"_s);
    }

    void progressAndTheMarkFollowTheScroll() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        // The mark is waited for, since it need not exist as soon as the screen opens.
        QTRY_VERIFY(s->readMark());
        // Before any scroll update the mark is offered.
        QCOMPARE(s->readMark()->face(), ReadMarkRules::Face::Ready);
        QCOMPARE(s->readMark()->words(), u"这一里路，我走完了"_s);
        r.openAllCards();
        // With every card open the page scrolls more than 2000, room enough for a step that is not
        // the end.
        QVERIFY(r.bar()->maximum() > 2000);

        r.bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        QVERIFY(!s->reachedEnd());
        QCOMPARE(s->readMark()->face(), ReadMarkRules::Face::NotAtEnd);
        QCOMPARE(s->readMark()->words(), u"请先把这一里路读到底"_s);
        // One single step already gives progress above 0, shown likewise by the header's progress
        // line.
        QVERIFY(s->readProgress() > 0);
        QCOMPARE(s->headerBar()->progress(), s->readProgress());
        // The header shrinks by one pixel for each pixel scrolled: at value 20 it is its expanded
        // height minus 20.
        QCOMPARE(s->headerBar()->height(), s->headerBar()->expandedHeight() - r.bar()->value());

        // A tap on the hint only says to read on.
        r.clickMark();
        QCOMPARE(r.snack(), u"请先把这一里路读到底，再标记走完 ✝"_s);
        // The hint's snack stays for 2000 ms.
        QCOMPARE(SnackBar::current(r.stack)->duration(), 2000);
        QVERIFY(!s->readEver());

        // The end is reached within 32 of the maximum: maximum − 33 is not the end, maximum − 32
        // is.
        r.bar()->setValue(r.bar()->maximum() - 33);
        QVERIFY(!s->reachedEnd());
        r.bar()->setValue(r.bar()->maximum() - 32);
        QVERIFY(s->reachedEnd());
        QCOMPARE(s->readMark()->face(), ReadMarkRules::Face::Ready);
        // By then the header has shrunk to its collapsed height.
        QCOMPARE(s->headerBar()->height(), s->headerBar()->collapsedHeight());
    }

    void markingRecordsTheReadAndTellsTheService() {
        TestPlatform p;
        auto& svc = p.startService();
        logIn(p, kDevice);
        // An empty history and an accepted POST, so the mark completes without errors.
        svc.on("GET", kHistory, FakeReply::json(200, R"({"items":[]})"));
        svc.on("POST", kRead, FakeReply::json(200, "{}"));
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        QSignalSpy finished(s, &SectionDetailScreen::markFinished);
        r.openAllCards();
        r.bar()->triggerAction(QAbstractSlider::SliderToMaximum);
        QVERIFY(s->reachedEnd());

        r.clickMark();
        // The pill replaces the button at once.
        QCOMPARE(s->readMark()->face(), ReadMarkRules::Face::Read);
        QCOMPARE(s->readMark()->words(), u"这一里路，已经走完"_s);
        QVERIFY(!s->readMark()->isEnabled());
        QTRY_COMPARE(finished.count(), 1);
        // markFinished carries true when the read was recorded.
        QCOMPARE(finished[0][0].toBool(), true);
        QVERIFY(!s->isMarking());

        // The read map stores the section under "stage_01.1.1" with a time.
        QVERIFY(storedMap(p).contains(u"\"stage_01.1.1\":"_s));
        QTRY_COMPARE(svc.count(kRead), 1);
        const RecordedRequest post = svc.requestsTo(kRead)[0];
        // The POST body names the stage and the section exactly, and the request carries a bearer
        // token from logIn.
        QCOMPARE(post.body, QByteArray(R"({"stage":"stage_01","section":"1.1"})"));
        QVERIFY(post.header("Authorization").startsWith("Bearer "));

        AlertDialog* d = r.dialog();
        QVERIFY(d);
        QCOMPARE(d->title(), u"这一里，你走完了"_s);
        QVERIFY2(!d->content(), "unread sections remain: no body");
        QCOMPARE(d->actionCount(), 1);
        // One action only, "好的", and clicking it closes the dialog.
        QCOMPARE(d->actionButton(0)->text(), u"好的"_s);
        QTest::mouseClick(d->actionButton(0), Qt::LeftButton);
        QTRY_VERIFY(!r.dialog());

        // A second tap on the pill does nothing.
        r.clickMark();
        settleEvents();
        // Still one signal and one POST after the second tap.
        QCOMPARE(finished.count(), 1);
        QCOMPARE(svc.count(kRead), 1);
    }

    void theDialogBody_data() {
        QTest::addColumn<bool>("allRead");
        QTest::addColumn<bool>("hasBody");
        // Whether the dialog has a body depends only on whether any section is still unread.
        QTest::newRow("unread sections remain") << false << false;
        QTest::newRow("nothing left to read") << true << true;
    }
    void theDialogBody() {
        QFETCH(bool, allRead);
        QFETCH(bool, hasBody);
        TestPlatform p;
        if (allRead)
            p.prefs().setString(u"read_map"_s, everythingRead());
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        QSignalSpy finished(s, &SectionDetailScreen::markFinished);
        // No scroll has happened, so the mark is still offered and the click records the read.
        QVERIFY(!s->readEver());
        r.clickMark();
        QTRY_COMPARE(finished.count(), 1);
        AlertDialog* d = r.dialog();
        QVERIFY(d);
        QCOMPARE(bool(d->content()), hasBody);
        if (hasBody)
            QCOMPARE(qobject_cast<QLabel*>(d->content())->text(), u"这一程的路你已经走完了。"_s);
    }

    void theLastSectionOfAStage() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.5"_s);
        // Whether 1.5 is the stage's last section is known only after the screen has loaded, hence
        // the wait.
        QTRY_VERIFY(s->isLastSection());
        QCOMPARE(s->readMark()->words(), u"标记这一程已经读完"_s);
        QSignalSpy finished(s, &SectionDetailScreen::markFinished);
        r.clickMark();
        // The words turn to the stage's done form at the click.
        QCOMPARE(s->readMark()->words(), u"这一程已经读完"_s);
        QTRY_COMPARE(finished.count(), 1);
    }

    void aSectionReadBeforeShowsThePill() {
        TestPlatform p;
        // A read map in which 1.2 was read earlier; the value is a time in milliseconds.
        p.prefs().setString(u"read_map"_s, uR"({"stage_01.1.2":1772326800000})"_s);
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.2"_s);
        QTRY_VERIFY(s->readEver());
        QCOMPARE(s->readMark()->face(), ReadMarkRules::Face::Read);
        QCOMPARE(s->readMark()->words(), u"这一里路，已经走完"_s);
        r.clickMark();
        settleEvents();
        // A tap on the pill of an earlier read opens no dialog.
        QVERIFY(!r.dialog());
    }

    // The read is the user's: closing the page while it is being recorded must not lose it.
    void closingWhileMarkingStillRecordsTheRead() {
        TestPlatform p;
        auto& svc = p.startService();
        logIn(p, kDevice);
        // The history GET never answers, so the mark stays in progress while the page is closed.
        svc.on("GET", kHistory, FakeReply::stall());
        svc.on("POST", kRead, FakeReply::json(200, "{}"));
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.3"_s);
        r.clickMark();
        QVERIFY(s->isMarking());
        // One stalled request shows the GET has been made.
        QTRY_COMPARE(svc.stalledCount(), 1);
        // A second tap while marking does nothing.
        r.clickMark();

        // Popping deletes the screen while the mark is still in progress.
        r.stack->pop();
        QTRY_VERIFY(!r.screen);

        // The history pull gives up after its 6 s; the mark goes on without the page.
        p.clock.advance(6000);
        QTRY_VERIFY(storedMap(p).contains(u"\"stage_01.1.3\":"_s));
        QTRY_COMPARE(svc.count(kRead), 1);
        settleEvents();
        QVERIFY2(!r.dialog(), "no dialog without the page");
    }

    void aFailedLocalWriteGivesTheMarkBack() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.2"_s);
        QSignalSpy finished(s, &SectionDetailScreen::markFinished);
        QTRY_VERIFY(s->readMark());
        // The memory store refuses every write from here on.
        p.memoryPrefs()->failWrites = true;
        r.clickMark();
        QTRY_COMPARE(finished.count(), 1);
        // markFinished carries false when the local write failed.
        QCOMPARE(finished[0][0].toBool(), false);
        QVERIFY(!s->readEver());
        QVERIFY(!s->isMarking());
        // The button is offered again, with a snack asking to try later.
        QCOMPARE(s->readMark()->face(), ReadMarkRules::Face::Ready);
        QCOMPARE(r.snack(), u"没能记下这一里，请稍后再试"_s);
        QTRY_VERIFY(!r.dialog());

        // Once the store works again the same button records it.
        p.memoryPrefs()->failWrites = false;
        r.clickMark();
        QTRY_COMPARE(finished.count(), 2);
        // The second try succeeds, and the read map now holds 1.2.
        QCOMPARE(finished[1][0].toBool(), true);
        QVERIFY(storedMap(p).contains(u"\"stage_01.1.2\":"_s));
    }

    void fastWheelScrollingShowsReminders() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        r.openAllCards();
        // A first notch sets the starting point; five notches 100 ms later are fast enough for a
        // reminder.
        r.wheel(1);
        p.clock.advance(100);
        r.wheel(5); // several hundred pixels in 100 ms
        QCOMPARE(s->remindersShown(), 1);
        // The snack shows one of the first level's texts and stays 3000 ms.
        QVERIFY(ReadingProgress::reminderTexts(1).contains(r.snack()));
        QCOMPARE(SnackBar::current(r.stack)->duration(), 3000);

        // Within four seconds nothing more; after them the second level.
        p.clock.advance(100);
        // A second fast burst 100 ms later raises no reminder, as four seconds have not passed.
        r.wheel(5);
        QCOMPARE(s->remindersShown(), 1);
        // 4100 ms after the first reminder, the next fast burst raises the second level.
        p.clock.advance(4000);
        r.wheel(1);
        p.clock.advance(100);
        r.wheel(5);
        QCOMPARE(s->remindersShown(), 2);
        QVERIFY(ReadingProgress::reminderTexts(2).contains(r.snack()));

        // Slow scrolling never reminds.
        p.clock.advance(5000);
        // One notch every 500 ms is slow enough never to remind.
        for (int i = 0; i < 5; ++i) {
            p.clock.advance(500);
            r.wheel(1);
        }
        QCOMPARE(s->remindersShown(), 2);
    }

    void theAppsOwnScrollingIsNotSkimming() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        r.openAllCards();
        r.wheel(1);
        p.clock.advance(50);
        // The last slot, so the jump covers most of the page.
        const int last = int(s->blockSlots().size()) - 1;
        s->_scrollToBlock(last);
        // The scroll is animated: it is waited for to start and then to end.
        QTRY_VERIFY(s->isAutoScrolling());
        QTRY_VERIFY(!s->isAutoScrolling());
        // The jump went beyond 1000 and raised no reminder, though a wheel turn had just set a
        // starting point.
        QVERIFY(r.bar()->value() > 1000);
        QCOMPARE(s->remindersShown(), 0);
        QVERIFY(r.snack().isEmpty());
        // The jump moved the progress all the same.
        QVERIFY(s->readProgress() > 0.3);
        // The slot is in view below the header.
        const int top = s->blockSlots()[last]->mapTo(s->scrollArea()->viewport(), QPoint()).y();
        // The slot's top lies below the collapsed header, within one pixel, and inside the
        // viewport.
        QVERIFY(top >= s->headerBar()->collapsedHeight() - 1);
        QVERIFY(top < s->scrollArea()->viewport()->height());
    }

    void readingAloudOpensAndClosesEveryCard() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.4"_s);
        // One card is opened beforehand to show that reading aloud remembers it.
        r.openCard(u"井边叩问"_s);
        s->setReadingAloud(true);
        // Reading aloud opens every card.
        for (SectionBlockCard* c : s->blockCards())
            QVERIFY(c->isExpanded());
        s->setReadingAloud(false); // each card as it was before
        for (SectionBlockCard* c : s->blockCards())
            QCOMPARE(c->isExpanded(), c->face().title == u"井边叩问"_s);
    }

    void theHeaderButtonsOpenTheirSheets() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_03"_s, u"3.2"_s);
        QTest::mouseClick(s->findChild<QToolButton*>(u"feedbackButton"_s), Qt::LeftButton);
        QTRY_VERIFY(r.stack->findChild<FeedbackSheet*>());
        auto* feedback = r.stack->findChild<FeedbackSheet*>();
        // The feedback sheet gets the screen's section and stage, with typo as its kind.
        QCOMPARE(feedback->sectionId(), u"3.2"_s);
        QCOMPARE(feedback->stageId(), u"stage_03"_s);
        QCOMPARE(feedback->kind(), FeedbackKind(FeedbackKind::typo));
        // Closed with −1, as a dismissal.
        BottomSheet::close(feedback, -1);
        QTRY_VERIFY(!r.stack->findChild<FeedbackSheet*>());

        QTest::mouseClick(s->findChild<QToolButton*>(u"readerSettingsButton"_s), Qt::LeftButton);
        QTRY_VERIFY(r.stack->findChild<ReaderSettingsSheet*>());
        BottomSheet::close(r.stack->findChild<ReaderSettingsSheet*>(), -1);
        QTRY_VERIFY(!r.stack->findChild<ReaderSettingsSheet*>());
    }

    // Line forms read by the cards, on small sections of their own.
    void pathCardNumbersChallengesAndTables() {
        TestPlatform p;
        Reader r;
        const QString content =
            u"🗺 今日当行的路\n📊TBLSTART\n \n\n📊TBLEND\n1. 甲\n2. 乙\n📊TBLSTART\n项目 | 周一\n读经 | \n📊TBLEND\n3. 丙"_s;
        r.open(u"stage_09"_s, u"9.1"_s, u"9.1里 路"_s, sectionRecord("9.1", content));
        auto* path = qobject_cast<PathCardBody*>(r.openCard(u"今日当行的路"_s));
        QVERIFY(path);
        QCOMPARE(path->challenges().size(), 3);
        for (int i = 0; i < 3; ++i)
            QCOMPARE(path->challenges()[i]->fields().index, i + 1);
        QCOMPARE(path->challenges()[2]->fields().challenge, u"丙"_s);
        // The table of blank lines is not shown but keeps number 0.
        QCOMPARE(path->tables().size(), 1);
        // The blank table is not shown but still counts, so the table shown is number 1.
        QCOMPARE(path->tables()[0]->fields().tableIndex, 1);
        QCOMPARE(path->tables()[0]->fields().sectionId, u"9.1"_s);
    }

    // Each verse number keys its notes: the stretches of one 💡 block number on across its tables.
    void lampVersesNumberOnAcrossTheBlocksTables() {
        TestPlatform p;
        Reader r;
        // Section 12.3's lamp block is split by a review table.
        r.openPackaged(u"stage_12"_s, u"12.3"_s);
        SectionCardBody* lamp = r.openCard(u"路上的灯"_s);
        QVERIFY(lamp);
        const QList<LampVerseList*> lists = lamp->findChildren<LampVerseList*>();
        QCOMPARE(lists.size(), 2); // the stretches before and after the review table
        QStringList keys;
        for (LampVerseList* list : lists)
            for (LampVerseBlock* block : list->blocks())
                keys << block->noteTile()->key();
        // The first stretch keeps its number, so notes stored there stay where they are.
        QCOMPARE(keys, (QStringList{u"insight_stage_12_12.3_1"_s, u"insight_stage_12_12.3_2"_s}));

        // A note saved under the second verse shows there only; erasing it leaves the first one's.
        InsightNoteTile* first = lists[0]->blocks()[0]->noteTile();
        InsightNoteTile* second = lists[1]->blocks()[0]->noteTile();
        QTRY_VERIFY(!first->isLoading() && !second->isLoading());
        // A note for verse 1 stored directly through the service, beside the one typed into the
        // second verse's tile.
        runTask(InsightService::addRecord(u"stage_12"_s, u"12.3"_s, 1, u"第一处"_s, InsightKind::lamp));
        commitText(second->field(), u"第二处"_s);
        QVERIFY(runTask(second->saveUnsavedText()));
        QCOMPARE(second->versions().size(), 1);
        QCOMPARE(second->versions()[0].text, u"第二处"_s);
        // Clearing verse 2 leaves verse 1's single record.
        runTask(InsightService::clearOne(u"stage_12"_s, u"12.3"_s, 2, InsightKind::lamp));
        QCOMPARE(runTask(InsightService::getRecords(u"stage_12"_s, u"12.3"_s, 1, InsightKind::lamp)).size(),
                 1);
    }

    // Read into a long 💡 card: the verses below are made while the reader stays, and neither the scroll
    // position nor what shows moves for them.
    void versesMadeAheadMoveNothingOnScreen() {
        TestPlatform p;
        Reader r;
        QString content = u"💡 路上的灯\n"_s;
        // Thirty verses, each with its context line, make a card far taller than the window.
        for (int k = 1; k <= 30; ++k)
            content += u"📖 诗篇 119:"_s + QString::number(k) +
                       u" “你的话是我脚前的灯，是我路上的光。”\n【处境】诗人正处在被人轻视的日子。\n"_s;
        content += u"⚠️ 行者须知\n慢慢走。"_s;
        r.open(u"stage_09"_s, u"9.1"_s, u"9.1里 灯"_s, sectionRecord("9.1", content));
        r.openAllCards();
        auto* list = r.card(u"路上的灯"_s)->body()->findChild<LampVerseList*>();
        QVERIFY(list);
        QWidget* viewport = r.screen->scrollArea()->viewport();
        // The wheel down to the middle of the verses, a notch a turn as a reader turns it.
        LampVerseBlock* shown = nullptr;
        // At most 200 notches, stopping once verse 8's top is in the upper half of the viewport.
        for (int i = 0; i < 200 && !shown; ++i) {
            r.wheel(1);
            settleEvents(1);
            for (LampVerseBlock* block : list->blocks())
                if (block->index() == 8 && block->mapTo(viewport, QPoint()).y() < viewport->height() / 2)
                    shown = block;
        }
        QVERIFY(shown);
        QVERIFY(shown->isReady());
        // The note tiles of the verses made so far have read their notes.
        for (LampVerseBlock* block : list->blocks())
            if (block->isReady() && block->index() <= 8)
                QTRY_VERIFY(!block->noteTile()->isLoading());
        const int value = r.bar()->value();
        const int top = shown->mapTo(viewport, QPoint()).y();
        // Thirty rounds of events during which the blocks below are made; each round checks that
        // the scroll value and verse 8's place on screen stay put.
        for (int i = 0; i < 30; ++i) {
            settleEvents(1);
            QCOMPARE(r.bar()->value(), value);
            QCOMPARE(shown->mapTo(viewport, QPoint()).y(), top);
        }
        // The next ones below are made, the last ones wait until the reader comes near.
        QVERIFY(list->blocks()[9]->isReady());
        QVERIFY(list->blocks()[11]->isReady());
        QVERIFY(!list->blocks().last()->isReady());
        // Reading on to the end makes the rest, and every part keeps the height it needs.
        r.bar()->triggerAction(QAbstractSlider::SliderToMaximum);
        settleEvents(4);
        // Steps back up from the end by half a viewport at a time, so every stretch of the list
        // passes through view.
        for (int v = r.bar()->maximum(); v >= value; v -= viewport->height() / 2) {
            r.bar()->setValue(v);
            settleEvents(2);
        }
        for (LampVerseBlock* block : list->blocks())
            QVERIFY2(block->isReady(), qPrintable(QString::number(block->index())));
        const QStringList squeezed = squeezedWidgets(r.screen);
        QVERIFY2(squeezed.isEmpty(), qPrintable(squeezed.join(u"; "_s)));
    }

    void lampStretchesAroundATable() {
        TestPlatform p;
        Reader r;
        const QString content =
            u"💡 路上的灯\n📖 诗篇 1:1 “经文一”\n📊TBLSTART\nA | B\n1 | 2\n📊TBLEND\n📖 诗篇 2:1 “经文二”\n📖 诗篇 3:1 “经文三”"_s;
        r.open(u"stage_09"_s, u"9.1"_s, u"9.1里 灯"_s, sectionRecord("9.1", content));
        SectionCardBody* lamp = r.openCard(u"路上的灯"_s);
        QVERIFY(lamp);
        const QList<LampVerseList*> lists = lamp->findChildren<LampVerseList*>();
        QCOMPARE(lists.size(), 2);
        QCOMPARE(lists[0]->blocks().size(), 1);
        QCOMPARE(lists[1]->blocks().size(), 2);
        // Verse numbers run on across the two lists: 1, then 2 and 3.
        QCOMPARE(lists[0]->blocks()[0]->index(), 1);
        QCOMPARE(lists[1]->blocks()[0]->index(), 2);
        QCOMPARE(lists[1]->blocks()[1]->index(), 3);
        QCOMPARE(lamp->findChildren<OverflowTableView*>().size(), 1);
        // In page order: verses, the table, verses.
        auto* table = lamp->findChild<OverflowTableView*>();
        // The first list ends above the table and the second begins below it.
        QVERIFY(lists[0]->geometry().bottom() <= table->geometry().top());
        QVERIFY(table->geometry().bottom() <= lists[1]->geometry().top());
    }

    void casesAndTheFootprintCard() {
        TestPlatform p;
        Reader r;
        // Case ① holds only a rule line: its label and note tile show, no text.
        const QString content =
            u"🚶 同是路人\n🚶同是路人②：后来的故事\n🚶同是路人①：———\n👣 过来人的脚印\n我家书架上有一个小玻璃瓶。"_s;
        SectionDetailScreen* s =
            r.open(u"stage_09"_s, u"9.1"_s, u"9.1里 路人"_s, sectionRecord("9.1", content));
        auto* cases = qobject_cast<CaseCardBody*>(r.openCard(u"同是路人"_s));
        QVERIFY(cases);
        QStringList labels;
        for (QLabel* l : cases->findChildren<QLabel*>(u"caseLabel"_s))
            labels << l->text();
        // The labels are in number order, ① before ②.
        QCOMPARE(labels, (QStringList{u"同是路人①"_s, u"同是路人②"_s}));
        // Only case ② has text; case ① shows its label and tile alone.
        QCOMPARE(cases->findChildren<StyledText*>(u"caseText"_s).size(), 1);
        QCOMPARE(cases->tiles().size(), 2);
        // The second tile's key ends in its case number 2.
        QCOMPARE(cases->tiles()[1]->key(), u"insightw_stage_09_9.1_2"_s);

        // A 👣 block without cases is an ordinary card.
        SectionBlockCard* footprint = r.card(u"过来人的脚印"_s);
        QVERIFY(footprint);
        QCOMPARE(footprint->face().icon, u"👣"_s);
        QVERIFY(footprint->face().subtitle.isEmpty());
        SectionCardBody* body = r.openCard(u"过来人的脚印"_s);
        QCOMPARE(body->findChild<StyledText*>()->plainText(), u"我家书架上有一个小玻璃瓶。"_s);
        // The read-aloud text joins the title and "。" with the body on the next line.
        QCOMPARE(s->blockTexts().last(), u"过来人的脚印。\n我家书架上有一个小玻璃瓶。"_s);
    }

    void aFootprintBlockOfItsHeadingOnlyLeavesAnEmptyPlace() {
        TestPlatform p;
        Reader r;
        // Two 👣 heading lines and nothing else after the core block.
        const QString content = u"🔦 核心视角\n正文\n👣 【过来人的脚印】\n👣 【过来人的脚印】"_s;
        SectionDetailScreen* s =
            r.open(u"stage_09"_s, u"9.1"_s, u"9.1里 空"_s, sectionRecord("9.1", content));
        // Only the core block becomes a card.
        QCOMPARE(s->blockCards().size(), 1);
        // The block keeps its place (and its read-aloud text) as an empty box.
        QCOMPARE(s->blockSlots().size(), 3);
        QCOMPARE(s->blockSlots()[2]->card()->objectName(), u"emptyBlock"_s);
        // The core block's read-aloud text gives its title, a keyword after a comma, and its body.
        QCOMPARE(s->blockTexts()[1], u"核心视角，管家。\n正文"_s);
        QCOMPARE(s->blockTexts()[2], u"过来人的脚印。\n👣 【过来人的脚印】"_s);
    }

    // Typed and not saved: leaving asks, and nothing is dropped without the user's word.
    void leavingWithUnsavedTextAsks_data() {
        QTest::addColumn<int>("choice"); // the dialog's action, -1 to dismiss it
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<int>("stored"); // versions stored afterwards, across both tiles
        // Action 0 keeps editing, dismissing stays too, 1 discards and leaves, 2 saves both texts
        // and leaves.
        QTest::newRow("继续编辑") << 0 << false << 0;
        QTest::newRow("dismissed") << -1 << false << 0;
        QTest::newRow("放弃") << 1 << true << 0;
        QTest::newRow("保存并离开") << 2 << true << 2;
    }
    void leavingWithUnsavedTextAsks() {
        QFETCH(int, choice);
        QFETCH(bool, leaves);
        QFETCH(int, stored);
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        auto* well = qobject_cast<WellCardBody*>(r.openCard(u"井边叩问"_s));
        auto* ambrel = qobject_cast<CaseCardBody*>(r.openCard(u"同是路人"_s));
        QVERIFY(well && ambrel);
        // Typing waits until both tiles have loaded.
        QTRY_VERIFY(!well->tiles()[1]->isLoading() && !ambrel->tiles()[0]->isLoading());
        commitText(well->tiles()[1]->field(), u"还没写完的回应"_s);
        commitText(ambrel->tiles()[0]->field(), u"半句心得"_s);
        commitText(well->tiles()[2]->field(), u"   "_s); // blanks are nothing to lose
        // Two tiles count as unsaved; the blank one does not.
        QCOMPARE(s->tilesWithUnsavedText().size(), 2);

        QTest::mouseClick(s->headerBar()->backButton(), Qt::LeftButton);
        QTRY_VERIFY(r.dialog());
        AlertDialog* d = r.dialog();
        QCOMPARE(d->title(), u"还有未保存的文字"_s);
        QCOMPARE(d->actionCount(), 3);
        QCOMPARE(d->actionButton(1)->text(), u"放弃"_s);
        QCOMPARE(d->actionButton(2)->text(), u"保存并离开"_s);
        // A second back press while it asks opens no second dialog.
        QTest::mouseClick(s->headerBar()->backButton(), Qt::LeftButton);
        if (choice < 0)
            AlertDialog::close(d->content(), -1);
        else
            QTest::mouseClick(d->actionButton(choice), Qt::LeftButton);
        if (leaves) {
            QTRY_VERIFY(!r.screen);
        } else {
            settleEvents();
            QVERIFY(r.screen);
            QCOMPARE(r.stack->top(), s);
            QCOMPARE(well->tiles()[1]->field()->text(), u"还没写完的回应"_s);
        }
        // Leaving pops back to the first page, depth 1; staying keeps depth 2.
        QCOMPARE(r.stack->depth(), leaves ? 1 : 2);
        const qsizetype versions =
            runTask(ReflectionService::getRecords(u"stage_01"_s, u"1.1"_s, 2)).size() +
            runTask(InsightService::getRecords(u"stage_01"_s, u"1.1"_s, 1, InsightKind::ambrel)).size();
        QCOMPARE(versions, stored);
        settleEvents();
        QVERIFY(!r.dialog());
    }

    void aFailedSaveKeepsThePage() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        auto* well = qobject_cast<WellCardBody*>(r.openCard(u"井边叩问"_s));
        QVERIFY(well);
        QTRY_VERIFY(!well->tiles()[0]->isLoading());
        commitText(well->tiles()[0]->field(), u"要留下的话"_s);
        // Writes fail from here, so "保存并离开" cannot save.
        p.memoryPrefs()->failWrites = true;
        s->setFocus();
        // Esc needs the screen to have the focus.
        QTest::keyClick(s, Qt::Key_Escape); // Esc goes back as the arrow does
        QTRY_VERIFY(r.dialog());
        QTest::mouseClick(r.dialog()->actionButton(2), Qt::LeftButton);
        // The snack says the text is still in the field, and the page stays on top.
        QTRY_COMPARE(r.snack(), u"保存失败，文字仍留在输入框里"_s);
        settleEvents();
        QCOMPARE(r.stack->top(), s);
        QCOMPARE(well->tiles()[0]->field()->text(), u"要留下的话"_s);

        // Once the store works again, the next try saves and leaves.
        p.memoryPrefs()->failWrites = false;
        QTest::mouseClick(s->headerBar()->backButton(), Qt::LeftButton);
        QTRY_VERIFY(r.dialog());
        QTest::mouseClick(r.dialog()->actionButton(2), Qt::LeftButton);
        QTRY_VERIFY(!r.screen);
        // The answer in well tile 0 is saved as question 1.
        QCOMPARE(runTask(ReflectionService::getRecords(u"stage_01"_s, u"1.1"_s, 1)).size(), 1);
    }

    void nothingTypedLeavesAtOnce() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        r.openCard(u"井边叩问"_s);
        // An open card with nothing typed leaves no unsaved text.
        QVERIFY(s->tilesWithUnsavedText().isEmpty());
        s->setFocus();
        QTest::keyClick(s, Qt::Key_Escape);
        QTRY_VERIFY(!r.screen);
        // Leaving asks nothing, so no dialog appears.
        QVERIFY(!r.dialog());
    }

    void theBackArrowClosesThePage() {
        TestPlatform p;
        Reader r;
        SectionDetailScreen* s = r.openPackaged(u"stage_01"_s, u"1.1"_s);
        QToolButton* back = s->headerBar()->backButton();
        QTest::mouseClick(back, Qt::LeftButton);
        QTRY_VERIFY(!r.screen);
        // Back pops the reader, leaving the first page.
        QCOMPARE(r.stack->depth(), 1);
    }
};

// QTEST_MAIN with widgets in use runs the tests under a QApplication.
QTEST_MAIN(TestSectionDetailScreen)
#include "tst_section_detail_screen.moc"
