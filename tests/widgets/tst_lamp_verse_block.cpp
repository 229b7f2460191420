/*
 * Checks how buildLampVerseList turns a 💡 text into numbered LampVerseBlocks: each verse's parts,
 * its note tile and key, the stored notes, restyling on a skin change, and the label-to-colour
 * table. Shown builds the list for stage "stage_03", section "3.2" in a tall shown window over a
 * fresh TestPlatform. Parts are found by object name ("lampVerseText", "lampParagraphPanel",
 * "lampVerseBox" and so on), so renaming one breaks these tests.
 */
#include "core/lamp_verse_parser.h"
#include "services/insight_service.h"
#include "support/test_platform.h"
#include "ui/card.h"
#include "ui/fonts.h"
#include "ui/growing_text_field.h"
#include "ui/snack_bar.h"
#include "widgets/insight_note_tile.h"
#include "widgets/lamp_verse_block.h"
#include "widgets/lamp_verse_list.h"
#include "widgets/styled_text.h"

#include <QInputMethodEvent>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// Holds one heading and four 📖 pieces, one of which is only a rule; the pieces after it are an
// unclosed quoted verse and a title without quote marks.
const QString kText = u"💡【路上的灯】\n"
                      "📖 诗篇 119:105 “你的话是我脚前的灯，是我路上的光。”\n"
                      "【字源】“灯”在希伯来文是 נֵר（ner）。\n"
                      "【落地】今天只求找到一句话。\n"
                      "1. 先读，\n再抄下来。\n"
                      "\n📖 ────────\n\n"
                      "📖 约翰福音 8:12\n“我是世界的光。\n【原文解读】“光”在希腊文是 φῶς。\n"
                      "📖 默想的小方法\n把经文抄在卡片上。\n【落地】一天读三次。\n"_s;

// Returns each panel's "label" property in findChildren order, which the tests compare against the
// order of the text.
QStringList panelLabels(const LampVerseBlock* block) {
    QStringList out;
    for (QWidget* w : block->findChildren<QWidget*>(u"lampParagraphPanel"_s))
        out.append(w->property("label").toString());
    return out;
}

// Returns null when no child has that name; callers dereference the result directly.
StyledText* styled(const QWidget* in, const QString& name) {
    return in->findChild<StyledText*>(name);
}

// A list in a window over a fresh platform.
struct Shown {
    Shown(const QString& text, std::optional<ReaderSkin> skin) {
        window.resize(420, 1400);
        auto* layout = new QVBoxLayout(&window);
        list = buildLampVerseList(text, u"3.2"_s, u"stage_03"_s, std::move(skin));
        layout->addWidget(list);
        window.show();
        QCoreApplication::processEvents();
    }
    // The destructor body runs before the members are destroyed, so the deferred deletes are
    // flushed while the window and platform still exist.
    ~Shown() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // Declared first, so it is built before the window and destroyed after it.
    test::TestPlatform p;
    QWidget window;
    LampVerseList* list;
};

} // namespace

class TestLampVerseBlock : public QObject {
    Q_OBJECT
private slots:
    // The fonts are installed once, before any block sets text in them.
    void initTestCase() { Fonts::install(); }
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void numberedWithinOneCall() {
        Shown s(kText, ReaderSkin::paper());
        const auto& blocks = s.list->blocks();
        QCOMPARE(blocks.size(), 3);
        // The separator piece keeps number 2 used; the section id comes before the stage id.
        QCOMPARE(blocks[0]->index(), 1);
        QCOMPARE(blocks[1]->index(), 3);
        QCOMPARE(blocks[2]->index(), 4);
        // The key joins stage, section and block index: stage_03, 3.2 and 3 give
        // insight_stage_03_3.2_3.
        QCOMPARE(blocks[1]->noteTile()->key(), u"insight_stage_03_3.2_3"_s);
        QCOMPARE(blocks[1]->noteTile()->fields().kind, InsightKind(InsightKind::lamp));
        QCOMPARE(blocks[1]->sectionId(), u"3.2"_s);
        QCOMPARE(blocks[1]->stageId(), u"stage_03"_s);
        QCOMPARE(s.list->findChild<QLabel*>(u"insightBadge"_s)->text(), u"亮光 1"_s);
    }

    void noMarkerGivesAnEmptyColumn() {
        // The text has a heading but no 📖 marker, so no block and no note tile are made.
        Shown s(u"💡 路上的灯\n“没有书卷的经文”"_s, std::nullopt);
        QVERIFY(s.list->blocks().isEmpty());
        QVERIFY(!s.list->findChild<InsightNoteTile*>());
    }

    void showsEveryPartOfAVerse() {
        Shown s(kText, ReaderSkin::paper());
        LampVerseBlock* first = s.list->blocks()[0];
        QCOMPARE(first->findChild<QWidget*>(u"lampRefChip"_s)->accessibleName(), u"📖 诗篇 119:105"_s);
        QCOMPARE(styled(first, u"lampVerseText"_s)->plainText(), u"“你的话是我脚前的灯，是我路上的光。”"_s);
        // Labelled lines become panels, while the numbered item stays one plain paragraph with its
        // line break turned into a space.
        QCOMPARE(panelLabels(first), (QStringList{u"字源"_s, u"落地"_s}));
        const QList<StyledText*> plain = first->findChildren<StyledText*>(u"lampParagraph"_s);
        QCOMPARE(plain.size(), 1);
        QCOMPARE(plain[0]->plainText(), u"1. 先读， 再抄下来。"_s);
        // The Hebrew word is set in its own font.
        const QList<QWidget*> panels = first->findChildren<QWidget*>(u"lampParagraphPanel"_s);
        const StyledText* origin = styled(panels[0], u"lampParagraphText"_s);
        QCOMPARE(origin->plainText(), u"“灯”在希伯来文是 נֵר（ner）。"_s);
        // The Hebrew word sits in a span whose font family is named in its markup.
        QVERIFY(origin->text().contains(u"'Times New Roman'\">נֵר</span>"_s));
        QVERIFY(first->noteTile());

        // An unclosed verse ended by a label is wrapped again in quote marks.
        LampVerseBlock* second = s.list->blocks()[1];
        // The verse opens with “ but never closes, so the shown text gains one more opening mark
        // and a closing ”.
        QCOMPARE(styled(second, u"lampVerseText"_s)->plainText(), u"““我是世界的光。”"_s);
        QCOMPARE(panelLabels(second), QStringList{u"原文解读"_s});

        // No quote marks: one raw text with its label inline, and still a note tile.
        LampVerseBlock* raw = s.list->blocks()[2];
        // Lines are joined with spaces and 【落地】 stays inline instead of becoming a panel.
        QCOMPARE(styled(raw, u"lampRawText"_s)->plainText(),
                 u"默想的小方法 把经文抄在卡片上。 【落地】一天读三次。"_s);
        QVERIFY(!raw->findChild<QWidget*>(u"lampRefChip"_s));
        QVERIFY(!raw->findChild<QWidget*>(u"lampVerseBox"_s));
        QVERIFY(raw->noteTile());
    }

    void aVerseWrittenWithCornerQuotesShowsAsWritten() {
        // 「」 quotes are kept as written; only the line breaks become spaces.
        Shown s(
            u"📖 希伯来书 11:8\n「亚伯拉罕因着信，\n往将来要得为业的地方去；\n出去的时候，还不知往哪里去。」"_s,
            std::nullopt);
        QCOMPARE(styled(s.list, u"lampVerseText"_s)->plainText(),
                 u"「亚伯拉罕因着信， 往将来要得为业的地方去； 出去的时候，还不知往哪里去。」"_s);
    }

    void noteSavedUnderItsVerse() {
        Shown s(kText, std::nullopt);
        // blocks[2] has index 4, so the note is read back with index 4.
        InsightNoteTile* tile = s.list->blocks()[2]->noteTile();
        GrowingTextField* field = tile->field();
        field->setFocus();
        // The commit string enters the text as an input method would, without key events.
        QInputMethodEvent commit;
        commit.setCommitString(u"抄了一张卡片"_s);
        QCoreApplication::sendEvent(field, &commit);
        QTest::mouseClick(tile->findChild<QPushButton*>(u"insightSave"_s), Qt::LeftButton);
        // Lets the save triggered by the click finish before the store is queried.
        QCoreApplication::processEvents();
        const auto stored =
            test::runTask(InsightService::getRecords(u"stage_03"_s, u"3.2"_s, 4, InsightKind::lamp));
        QCOMPARE(stored.size(), 1);
        QCOMPARE(stored[0].text, u"抄了一张卡片"_s);
    }

    // A skin change must keep the same tile, field and verse widgets, so text typed but not yet
    // saved survives.
    void skinChangeRestylesInPlace() {
        Shown s(kText, ReaderSkin::paper());
        LampVerseBlock* first = s.list->blocks()[0];
        InsightNoteTile* tile = first->noteTile();
        GrowingTextField* field = tile->field();
        field->setFocus();
        QInputMethodEvent commit;
        commit.setCommitString(u"还在写"_s);
        QCoreApplication::sendEvent(field, &commit);
        StyledText* verse = styled(first, u"lampVerseText"_s);
        auto* box = first->findChild<Card*>(u"lampVerseBox"_s);
        // These are the paper skin's verse box and verse text colours, checked before the switch.
        QCOMPARE(box->color(), QColor(0xFFFFFDF6));
        QCOMPARE(verse->textStyle().color, std::optional<QColor>(QColor(0xFF1A1A1A)));

        s.list->setSkin(ReaderSkin::night());
        QCOMPARE(first->noteTile(), tile);
        QCOMPARE(tile->field(), field);
        QCOMPARE(field->text(), u"还在写"_s);
        QCOMPARE(tile->fields().skin, std::optional<ReaderSkin>(ReaderSkin::night()));
        QCOMPARE(styled(first, u"lampVerseText"_s), verse);
        QCOMPARE(verse->textStyle().color, std::optional<QColor>(ReaderSkin::night().text));
        QCOMPARE(box->color(), QColor(0xFF2E2818));
        const QList<StyledText*> plain = first->findChildren<StyledText*>(u"lampParagraph"_s);
        QCOMPARE(plain[0]->textStyle().color, std::optional<QColor>(ReaderSkin::night().text));

        // A light skin other than paper keeps the fixed light text colours.
        s.list->setSkin(ReaderSkin::green());
        QCOMPARE(verse->textStyle().color, std::optional<QColor>(QColor(0xFF1A1A1A)));
        // On green, the paragraph text gets its own fixed colour, which differs from the verse
        // text colour.
        QCOMPARE(plain[0]->textStyle().color, std::optional<QColor>(QColor(0xFF1F1A16)));
    }

    // Without a skin, the block reports none and uses the same box and paragraph colours as the
    // light skins.
    void withoutSkinTheLightLook() {
        Shown s(kText, std::nullopt);
        LampVerseBlock* first = s.list->blocks()[0];
        QVERIFY(!first->skin());
        QVERIFY(!first->noteTile()->fields().skin);
        QCOMPARE(first->findChild<Card*>(u"lampVerseBox"_s)->color(), QColor(0xFFFFFDF6));
        QCOMPARE(first->findChildren<StyledText*>(u"lampParagraph"_s)[0]->textStyle().color,
                 std::optional<QColor>(QColor(0xFF1F1A16)));
    }

    // 解读, 原文解读 and 创业语境 share one pair, and a label not in the table, such as 默想, gets the default
    // pair.
    void paragraphColors_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<quint32>("color");
        QTest::addColumn<quint32>("background");
        QTest::newRow("字源") << u"字源"_s << 0xFFB8860Bu << 0xFFFFF8E6u;
        QTest::newRow("处境") << u"处境"_s << 0xFF1F5C99u << 0xFFEEF5FCu;
        QTest::newRow("落地") << u"落地"_s << 0xFFC0392Bu << 0xFFFDF0EEu;
        QTest::newRow("解读") << u"解读"_s << 0xFF5B8C5Au << 0xFFF1F8F0u;
        QTest::newRow("原文解读") << u"原文解读"_s << 0xFF5B8C5Au << 0xFFF1F8F0u;
        QTest::newRow("创业语境") << u"创业语境"_s << 0xFF5B8C5Au << 0xFFF1F8F0u;
        QTest::newRow("other") << u"默想"_s << 0xFF5D4037u << 0xFFF7F1EAu;
    }
    void paragraphColors() {
        QFETCH(QString, label);
        QFETCH(quint32, color);
        QFETCH(quint32, background);
        // paragraphColor is called directly, with no widget built.
        const ParaColor c = paragraphColor(label);
        QCOMPARE(c.color, QColor::fromRgba(color));
        QCOMPARE(c.background, QColor::fromRgba(background));
    }
};

QTEST_MAIN(TestLampVerseBlock)
#include "tst_lamp_verse_block.moc"
