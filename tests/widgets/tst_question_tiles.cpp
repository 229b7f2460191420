/*
 * Tests the two AnswerTile kinds, WellQuestionTile and PathChallengeTile. In both, the reader
 * types an answer and saves it as a timestamped version. The versions are kept as a JSON array in
 * prefs under a per-item key, listed newest first, and can be deleted one at a time or erased
 * together after a confirming dialog. Fixture builds one tile in a VersionTileWindow. seed writes
 * records straight through ReflectionService or ActionPlanService, and remake builds a fresh tile
 * so the new records are read back. The memoryPrefs flags force write or read failures, and the
 * platform clock gives each version a fixed time.
 */
#include "core/json.h"
#include "services/action_plan_service.h"
#include "services/reader_settings.h"
#include "services/reflection_service.h"
#include "support/prepare_widget_tests.h"
#include "support/type_text.h"
#include "support/version_tile_window.h"
#include "ui/alert_dialog.h"
#include "ui/card.h"
#include "ui/elided_label.h"
#include "ui/growing_text_field.h"
#include "ui/line_height_label.h"
#include "ui/snack_bar.h"
#include "widgets/path_challenge_tile.h"
#include "widgets/well_question_tile.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// The stage and section are shared by make, key and seed, so the tile, the store and the
// assertions all refer to the same item.
const QString kStage = u"stage_03"_s;
const QString kSection = u"3.2"_s;

// One tile of either kind in a window, over a fresh platform.
class Fixture : public test::VersionTileWindow<AnswerTile> {
public:
    // The default index 2 is why the badges in showsItsItem end in 2.
    explicit Fixture(bool challenge, int index = 2, ReaderSkin skin = ReaderSkin::paper())
        : VersionTileWindow(u"answer"_s), challenge(challenge) {
        show(make(challenge, kStage, kSection, index, skin));
    }

    // A challenge gets a PathChallengeTile built with designated initializers, and anything else
    // gets a WellQuestionTile from the wellQuestion factory. The new tile is handed to show or
    // replace.
    static AnswerTile* make(bool challenge, const QString& stage, const QString& section, int index,
                            const ReaderSkin& skin) {
        if (challenge)
            return new PathChallengeTile({.stageId = stage,
                                          .sectionId = section,
                                          .index = index,
                                          .challenge = u"记下一件今天蒙供应的事"_s,
                                          .accent = QColor(0xFF5AADAD),
                                          .skin = skin});
        return new WellQuestionTile(WellQuestionTile::wellQuestion(stage, section, index, u"你在等候什么？"_s,
                                                                   u"等候"_s, QColor(0xFF9A7DC8), skin));
    }

    // Uses the key function of the service that matches the tile kind, so prefs checks look under
    // the same key the tile writes.
    QString key(int index = 2) const {
        return challenge ? ActionPlanService::key(kStage, kSection, index)
                         : ReflectionService::key(kStage, kSection, index);
    }
    // Saves a version straight through the store, as an earlier session would have.
    void seed(const QString& text, int index = 2) {
        if (challenge)
            test::runTask(ActionPlanService::addRecord(kStage, kSection, index, text));
        else
            test::runTask(ReflectionService::addRecord(kStage, kSection, index, text));
        // Moves the clock one minute per seed, so seeded versions get distinct createdAt values
        // and a fixed order.
        p.clock.advance(60'000);
    }
    // Returns an empty Json when nothing is stored under the item's key.
    Json stored() {
        const auto text = p.prefs().getString(key());
        return text ? Json::parse(text->toStdString()) : Json();
    }

    // Index 0 is the top card, which holds the newest version.
    QString cardText(int shown) const {
        return card(shown)->findChild<LineHeightLabel*>(u"answerVersionText"_s)->text();
    }
    // A new tile in place of the old one, reading what the store holds now.
    void remake(int index = 2) { replace(make(challenge, kStage, kSection, index, ReaderSkin::paper())); }
    // Types into the tile's field through the shared typing helper rather than setting the text
    // directly.
    void type(const QString& text) override { test::typeText(field(), text); }

    bool challenge;
};

} // namespace

class TestQuestionTiles : public QObject {
    Q_OBJECT
private slots:
    // Shared widget-test setup, run once before the first test.
    void initTestCase() { test::prepareWidgetTests(); }
    // Flushes deleteLater'd widgets, including replaced tiles, between tests.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Nothing under the buttons of a tile without versions but the tile's own padding; 10 px from the
    // buttons to the count of a tile with versions.
    void versionListGaps() {
        Fixture f(false);
        // Waits for the tile to finish loading before measuring.
        QTRY_VERIFY(!f.tile->isLoading());
        QCoreApplication::processEvents();
        QPushButton* save = f.button(u"answerSave"_s);
        // Maps a widget's bottom edge into tile coordinates so it can be compared with the tile's
        // own height.
        auto bottomOf = [&f](QWidget* w) { return w->mapTo(f.tile, QPoint(0, w->height())).y(); };
        // With no versions, the only space below the save button is the layout's bottom margin.
        QCOMPARE(f.tile->height() - bottomOf(save), f.tile->layout()->contentsMargins().bottom());
        f.saveVersion(u"等候一个清晨"_s);
        QTRY_VERIFY(f.listShown());
        QCoreApplication::processEvents();
        QLabel* count = f.label(u"answerSavedCount"_s);
        // With a version, the saved-count label starts exactly 10 px below the save button.
        QCOMPARE(count->mapTo(f.tile, QPoint()).y() - bottomOf(save), 10);
    }

    // The badge wording depends on the kind. Only question tiles have a tag, so the challenge row
    // expects an empty tag and no visible tag box.
    void showsItsItem_data() {
        QTest::addColumn<bool>("challenge");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("hint");
        QTest::newRow("question") << false << u"叩问 2"_s << u"等候"_s
                                  << u"写下你的回应…（可不填，随写随存）"_s;
        QTest::newRow("challenge") << true << u"路标 2"_s << QString()
                                   << u"写下你的行动计划…（可不填，随写随存）"_s;
    }
    void showsItsItem() {
        QFETCH(bool, challenge);
        QFETCH(QString, badge);
        QFETCH(QString, tag);
        QFETCH(QString, hint);
        Fixture f(challenge);
        QCOMPARE(f.label(u"answerBadge"_s)->text(), badge);
        // The badge must be plain text, so text from the item is never read as rich text.
        QCOMPARE(f.label(u"answerBadge"_s)->textFormat(), Qt::PlainText);
        QCOMPARE(f.tile->findChild<QWidget*>(u"answerTag"_s)->isVisibleTo(f.tile), !tag.isEmpty());
        if (!tag.isEmpty())
            QCOMPARE(f.tile->findChild<ElidedLabel*>(u"answerTagText"_s)->text(), tag);
        QCOMPARE(f.field()->hint(), hint);
        QCOMPARE(f.button(u"answerSave"_s)->text(), u"保存这一版"_s);
        // Loaded at once: nothing stored, so no list, no erase button, no ring.
        QVERIFY(!f.tile->isLoading());
        QVERIFY(!f.listShown());
        QVERIFY(!f.eraseShown());
        QVERIFY(f.tile->findChild<QWidget*>(u"answerLoading"_s)->isHidden());
    }

    // Each row is text that counts as blank: nothing at all, spaces, an ideographic space with a
    // tab, or bare line breaks.
    void blankSaveWritesNothing_data() {
        QTest::addColumn<bool>("challenge");
        QTest::addColumn<QString>("typed");
        QTest::newRow("question, nothing") << false << QString();
        QTest::newRow("question, blanks") << false << u"   "_s;
        QTest::newRow("challenge, ideographic space and tab") << true << u"\u3000\t \u3000"_s;
        QTest::newRow("challenge, line breaks") << true << u"\n\n"_s;
    }
    void blankSaveWritesNothing() {
        QFETCH(bool, challenge);
        QFETCH(QString, typed);
        Fixture f(challenge);
        f.field()->setText(typed);
        // Resets the write counter so that only writes caused by the save are counted.
        f.p.memoryPrefs()->writes = 0;
        f.save();
        f.settle();
        QCOMPARE(f.snack(), u"先写点什么，再保存这一版"_s);
        // The warning snack stays for 4000 ms.
        QCOMPARE(SnackBar::current(f.window.get())->duration(), 4000);
        QCOMPARE(f.p.memoryPrefs()->writes, 0);
        QVERIFY(!f.p.prefs().contains(f.key()));
        // The blank text is left in the field as typed, not cleared.
        QCOMPARE(f.field()->text(), typed);
    }

    void twoSavesGiveTwoVersionsNewestFirst_data() {
        QTest::addColumn<bool>("challenge");
        QTest::newRow("question") << false;
        QTest::newRow("challenge") << true;
    }
    // Saving the same text twice gives two versions; nothing is merged.
    void twoSavesGiveTwoVersionsNewestFirst() {
        QFETCH(bool, challenge);
        Fixture f(challenge);
        // The clock includes milliseconds so the stored createdAt can be checked at full
        // precision.
        f.p.clock.setNow(QDateTime(QDate(2026, 3, 1), QTime(8, 5, 9, 123)));
        f.saveVersion(u"  同一句话 "_s);
        QCOMPARE(f.snack(), u"已保存这一版（仅存本机）"_s);
        // A successful save empties the field.
        QCOMPARE(f.field()->text(), QString());
        f.p.clock.setNow(QDateTime(QDate(2026, 3, 2), QTime(21, 40, 0)));
        f.saveVersion(u"  同一句话 "_s);

        // Stored trimmed, oldest first, under the item's own key.
        const Json stored = f.stored();
        QVERIFY(stored.is_array());
        QCOMPARE(int(stored.size()), 2);
        // Stored text has surrounding spaces trimmed, and createdAt keeps milliseconds while the
        // cards show only minutes.
        QCOMPARE(QString::fromStdString(stored[0]["text"].get<std::string>()), u"同一句话"_s);
        QCOMPARE(QString::fromStdString(stored[0]["createdAt"].get<std::string>()),
                 u"2026-03-01T08:05:09.123"_s);

        QCOMPARE(f.tile->versions().size(), 2);
        QCOMPARE(f.label(u"answerSavedCount"_s)->text(), u"已保存 2 版"_s);
        QCOMPARE(f.cardCount(), 2);
        // Cards list the newer save first, the reverse of the stored array.
        QCOMPARE(f.cardTime(0), u"2026-03-02 21:40"_s);
        QCOMPARE(f.cardTime(1), u"2026-03-01 08:05"_s);
        QCOMPARE(f.cardText(0), u"同一句话"_s);
        QVERIFY(f.eraseShown());
    }

    // Deleting a single version happens without any dialog.
    void deletingOneVersionAsksNothing() {
        Fixture g(false);
        g.seed(u"第一版"_s);
        g.seed(u"第二版"_s);
        // Rebuilds the tile after seeding so it reads both stored versions.
        g.remake();
        QCOMPARE(g.cardCount(), 2);
        QCOMPARE(g.cardText(0), u"第二版"_s);

        QTest::mouseClick(g.card(0)->findChild<QToolButton*>(u"answerVersionDelete"_s), Qt::LeftButton);
        g.settle();
        QVERIFY(!g.window->findChild<AlertDialog*>());
        QCOMPARE(g.cardCount(), 1);
        QCOMPARE(g.cardText(0), u"第一版"_s);
        QCOMPARE(int(g.stored().size()), 1);

        // The last one takes the key, the list and the erase button with it.
        QTest::mouseClick(g.card(0)->findChild<QToolButton*>(u"answerVersionDelete"_s), Qt::LeftButton);
        g.settle();
        // Deleting the last version removes the key itself rather than leaving an empty array.
        QVERIFY(!g.p.prefs().contains(g.key()));
        QCOMPARE(g.cardCount(), 0);
        QVERIFY(!g.listShown());
        QVERIFY(!g.eraseShown());
    }

    // Covers every way out of the erase dialog; only pressing the erase button erases.
    void eraseAsksFirst_data() {
        QTest::addColumn<bool>("challenge");
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("erased");
        QTest::newRow("question, cancel") << false << u"cancel"_s << false;
        QTest::newRow("question, escape") << false << u"escape"_s << false;
        QTest::newRow("question, tap beside") << false << u"outside"_s << false;
        // The dialog opens on 取消, so Enter erases nothing.
        QTest::newRow("question, Enter") << false << u"enter"_s << false;
        QTest::newRow("question, erase") << false << u"erase"_s << true;
        QTest::newRow("challenge, cancel") << true << u"cancel"_s << false;
        QTest::newRow("challenge, erase") << true << u"erase"_s << true;
    }
    // Two seeded versions give the dialog something to erase and remake shows them.
    void eraseAsksFirst() {
        QFETCH(bool, challenge);
        QFETCH(QString, how);
        QFETCH(bool, erased);
        Fixture f(challenge);
        f.seed(u"一"_s);
        f.seed(u"二"_s);
        f.remake();
        QCOMPARE(f.cardCount(), 2);

        AlertDialog* dialog = f.openErase();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), challenge ? u"擦除这一问的全部行动计划？"_s : u"擦除这一问的全部反思？"_s);
        const QString text = dialog->findChild<QLabel*>(u"alertDialogText"_s)->text();
        QCOMPARE(text, challenge ? u"将删除该挑战下保存过的所有版本，且不可恢复。"_s
                                 : u"将删除该问题下保存过的所有版本，且不可恢复。"_s);
        // Both kinds' texts must end with the same closing clause.
        QVERIFY(text.endsWith(u"且不可恢复。"_s));
        QCOMPARE(dialog->actionCount(), 2);
        QCOMPARE(dialog->actionButton(0)->text(), u"取消"_s);
        QCOMPARE(dialog->actionButton(1)->text(), u"擦除"_s);

        // The "outside" row clicks near the dialog widget's top-left corner, which must dismiss it
        // like cancel.
        if (how == u"cancel")
            QTest::mouseClick(dialog->actionButton(0), Qt::LeftButton);
        else if (how == u"erase")
            QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        else if (how == u"escape")
            QTest::keyClick(dialog, Qt::Key_Escape);
        else if (how == u"enter")
            QTest::keyClick(dialog, Qt::Key_Return); // presses the default action: 取消
        else
            QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(3, 3));
        // Waits for the dialog to close, then lets the erase that follows finish before checking
        // the store.
        QTRY_VERIFY(!f.window->findChild<AlertDialog*>());
        QCoreApplication::processEvents();

        // An erase takes the key, the cards, the list and the erase button; any other answer
        // leaves all four as they were.
        QCOMPARE(f.p.prefs().contains(f.key()), !erased);
        QCOMPARE(f.cardCount(), erased ? 0 : 2);
        QCOMPARE(f.listShown(), !erased);
        QCOMPARE(f.eraseShown(), !erased);
    }

    // A stopover question uses the fixed section id "zhu" and a reflection badge with no tag.
    void stopoverQuestionsLiveUnderZhu() {
        test::TestPlatform p;
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* tile = new WellQuestionTile(WellQuestionTile::stopoverQuestion(
            u"stage_05"_s, 3, u"这一程你最想带走什么？"_s, ReaderSkin::paper()));
        layout->addWidget(tile);
        window.show();
        QCOMPARE(tile->sectionId(), u"zhu"_s);
        QCOMPARE(tile->findChild<QLabel*>(u"answerBadge"_s)->text(), u"反思 3"_s);
        QVERIFY(!tile->findChild<QWidget*>(u"answerTag"_s)->isVisibleTo(tile));
        QCOMPARE(tile->accent(), QColor(0xFF6B8E6B));
        test::typeText(tile->findChild<GrowingTextField*>(u"answerField"_s), u"安静"_s);
        QTest::mouseClick(tile->findChild<QPushButton*>(u"answerSave"_s), Qt::LeftButton);
        QCoreApplication::processEvents();
        // The key is built as reflection_<stage>_<section>_<index>, here stage_05, zhu and 3.
        QVERIFY(p.prefs().contains(u"reflection_stage_05_zhu_3"_s));
        // Only one reflection key may exist after the save, so no second key was written.
        QCOMPARE(p.prefs().keys().filter(u"reflection_"_s).size(), 1);
    }

    // Each row pairs a stored createdAt with how _fmt shows it.
    void versionTimes_data() {
        QTest::addColumn<QString>("createdAt");
        QTest::addColumn<QString>("shown");
        QTest::newRow("milliseconds") << u"2026-03-01T08:05:09.123"_s << u"2026-03-01 08:05"_s;
        QTest::newRow("microseconds") << u"2026-12-31T23:59:59.123456"_s << u"2026-12-31 23:59"_s;
        // ISO times with milliseconds, microseconds or no seconds are cut to minutes, and a UTC
        // "Z" time is converted to local time. The expected value in the utc row needs a local
        // zone eight hours ahead of UTC. Anything that does not parse is returned unchanged,
        // including an impossible day, a one-digit month or a leading blank.
        QTest::newRow("no seconds") << u"2026-03-01T08:05"_s << u"2026-03-01 08:05"_s;
        QTest::newRow("utc, shown local") << u"2026-03-01T00:05:00Z"_s << u"2026-03-01 08:05"_s;
        QTest::newRow("not a date") << u"昨天晚上"_s << u"昨天晚上"_s;
        QTest::newRow("empty") << QString() << QString();
        QTest::newRow("no such day") << u"2026-02-30T08:00:00.000"_s << u"2026-02-30T08:00:00.000"_s;
        QTest::newRow("one-digit month") << u"2026-3-1T08:05:00"_s << u"2026-3-1T08:05:00"_s;
        QTest::newRow("blank around") << u" 2026-03-01T08:05:00"_s << u" 2026-03-01T08:05:00"_s;
    }
    void versionTimes() {
        QFETCH(QString, createdAt);
        QFETCH(QString, shown);
        QCOMPARE(AnswerTile::_fmt(createdAt), shown);
    }

    // Sets the raw stored string directly, bypassing the services, to feed the tile malformed
    // entries.
    void storedOddValuesShowSafely() {
        Fixture f(false);
        // A version whose time is not a date, one without any fields, and a stray number.
        f.p.prefs().setString(f.key(), u"[{\"id\":\"a\",\"text\":\"旧的\",\"createdAt\":\"某天\"},{},7]"_s);
        f.remake();
        // The number is dropped. The empty object still gives a card, and the entry with a
        // non-date time shows that time as written.
        QCOMPARE(f.cardCount(), 2);
        QCOMPARE(f.cardTime(0), u"某天"_s);
        QCOMPARE(f.cardText(0), u"旧的"_s);

        // Not JSON at all: no versions; the next save replaces it with a one-version array.
        f.p.prefs().setString(f.key(), u"{broken"_s);
        // Unparsable JSON loads as no versions, and the next save writes a fresh one-version array
        // over it.
        f.remake();
        QCOMPARE(f.cardCount(), 0);
        f.saveVersion(u"新的"_s);
        QCOMPARE(int(f.stored().size()), 1);
        QCOMPARE(f.cardCount(), 1);
    }

    // The field starts in the paper skin's white fill and dark text.
    void skinRestylesInPlace() {
        Fixture f(false);
        GrowingTextField* field = f.field();
        QCOMPARE(field->fill(), QColor(Qt::white));
        QCOMPARE(field->textColor(), QColor(0xFF1F1A16));
        f.type(u"写了一半"_s);
        f.tile->setSkin(ReaderSkin::night());
        // setSkin keeps the same field object and its half-typed text while swapping the colours.
        QCOMPARE(f.field(), field);
        QCOMPARE(field->text(), u"写了一半"_s);
        QCOMPARE(field->fill(), QColor(0xFF3A3A3A));
        QCOMPARE(field->textColor(), QColor(0xFFE9E2D6));
        // The badge colour is the night skin's onCard of the question tile's accent colour.
        QCOMPARE(f.tile->badgeColor(), ReaderSkin::night().onCard(QColor(0xFF9A7DC8)));

        // A larger reader text size reaches the prompt and the field; the text stays.
        const qreal before =
            QFontInfo(f.tile->findChild<LineHeightLabel*>(u"answerPrompt"_s)->font()).pixelSize();
        test::runTask(ReaderSettings::instance().setScaleIndex(4));
        const qreal after =
            QFontInfo(f.tile->findChild<LineHeightLabel*>(u"answerPrompt"_s)->font()).pixelSize();
        // Scale index 4 must enlarge the prompt font by more than 30 %. On failure, the message
        // prints both sizes.
        QVERIFY2(after > before * 1.3, qPrintable(u"%1 -> %2"_s.arg(before).arg(after)));
        QCOMPARE(field->text(), u"写了一半"_s);
    }

    // Measures the field after one line, after two lines and after five lines.
    void fieldGrowsToThreeLines() {
        Fixture f(false);
        GrowingTextField* field = f.field();
        const int one = field->height();
        f.type(u"一\n二"_s);
        QVERIFY(field->height() > one);
        f.type(u"\n三\n四\n五"_s);
        const int three = field->height();
        f.type(u"\n六"_s);
        // A sixth line leaves the height unchanged, so the field has stopped growing by the fifth
        // line; the text itself keeps every line.
        QCOMPARE(field->height(), three);
        QCOMPARE(field->text(), u"一\n二\n三\n四\n五\n六"_s);
    }

    // Each action has its own failure message.
    void storeFailures_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("message");
        QTest::newRow("save") << u"save"_s << u"保存失败，文字仍留在输入框里"_s;
        QTest::newRow("delete") << u"delete"_s << u"删除失败，请再试一次"_s;
        QTest::newRow("erase") << u"erase"_s << u"擦除失败，请再试一次"_s;
    }
    void storeFailures() {
        QFETCH(QString, action);
        QFETCH(QString, message);
        Fixture f(false);
        // The first save succeeds, then unsaved text is typed, and then every prefs write is made
        // to fail.
        f.saveVersion(u"先存一版"_s);
        f.type(u"还没存的字"_s);
        f.p.memoryPrefs()->failWrites = true;
        if (action == u"save") {
            f.save();
        } else if (action == u"delete") {
            QTest::mouseClick(f.card(0)->findChild<QToolButton*>(u"answerVersionDelete"_s), Qt::LeftButton);
        } else {
            AlertDialog* dialog = f.openErase();
            QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
            QTRY_VERIFY(!f.window->findChild<AlertDialog*>());
        }
        // QTRY is needed because the snack appears only after the failed store call returns.
        QTRY_COMPARE(f.snack(), message);
        // Nothing lost: the stored version, the list and the typed text all stay.
        QCOMPARE(int(f.stored().size()), 1);
        QCOMPARE(f.cardCount(), 1);
        QCOMPARE(f.field()->text(), u"还没存的字"_s);
        // Once writes work again, the text kept in the field saves as the second version.
        f.p.memoryPrefs()->failWrites = false;
        f.save();
        f.settle();
        QCOMPARE(int(f.stored().size()), 2);
    }

    void unreadableStoreShowsNoVersions() {
        Fixture f(true);
        f.seed(u"存过"_s);
        // Failing reads make remake end its load with an empty list instead of staying in the
        // loading state.
        f.p.memoryPrefs()->failReads = true;
        f.remake();
        QVERIFY(!f.tile->isLoading());
        QVERIFY(f.tile->versions().isEmpty());
        QCOMPARE(f.cardCount(), 0);
        // Reset here, after the assertions, so the fixture teardown sees normal reads.
        f.p.memoryPrefs()->failReads = false;
    }

    void goneWhileTheEraseDialogIsOpen_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("erased");
        QTest::newRow("cancel") << 0 << false;
        QTest::newRow("erase") << 1 << true;
    }
    // The tile is deleted while its erase dialog is still open.
    void goneWhileTheEraseDialogIsOpen() {
        QFETCH(int, answer);
        QFETCH(bool, erased);
        Fixture f(false);
        f.saveVersion(u"一版"_s);
        AlertDialog* dialog = f.openErase();
        QVERIFY(dialog);
        delete f.tile.data();
        // The dialog's answer is applied to the store even though the tile is gone.
        QTest::mouseClick(dialog->actionButton(answer), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<AlertDialog*>());
        QCoreApplication::processEvents();
        // The user's answer still counts; nothing touches the gone tile.
        QCOMPARE(f.p.prefs().contains(f.key()), !erased);
    }

    // A very long tag in a 300 px wide window must be elided to one line and keep its box within
    // the tile.
    void longTagStaysOnOneLine() {
        Fixture f(false);
        auto* tile = static_cast<WellQuestionTile*>(f.tile.data());
        WellQuestionTile::Fields fields = tile->fields();
        fields.tag = u"一个很长很长很长很长很长很长很长很长很长很长很长很长的标签"_s;
        tile->setFields(fields);
        f.window->resize(300, 760);
        QCoreApplication::processEvents();
        auto* tag = f.tile->findChild<ElidedLabel*>(u"answerTagText"_s);
        QCOMPARE(tag->shownLines(tag->width()).size(), 1);
        QVERIFY(tag->isElided());
        QVERIFY(f.tile->findChild<QWidget*>(u"answerTag"_s)->geometry().right() <= f.tile->width());
    }

    void brokenPastedTextIsRepaired() {
        Fixture f(true);
        // A lone surrogate, as a bad paste can leave: saved with a replacement character, not lost.
        f.field()->setText(u"计划"_s + QChar(0xD800) + u"好"_s);
        f.save();
        f.settle();
        QCOMPARE(f.snack(), u"已保存这一版（仅存本机）"_s);
        QCOMPARE(QString::fromStdString(f.stored()[0]["text"].get<std::string>()), u"计划\uFFFD好"_s);
    }

    // setFields rebuilds the tile in place: typed text survives, the prompt changes, and an empty
    // tag hides the tag box.
    void makerRebuildKeepsState() {
        Fixture f(false);
        auto* tile = static_cast<WellQuestionTile*>(f.tile.data());
        f.type(u"没写完"_s);
        WellQuestionTile::Fields fields = tile->fields();
        fields.question = u"换了措辞的问题"_s;
        fields.tag = QString();
        tile->setFields(fields);
        QCOMPARE(f.field()->text(), u"没写完"_s);
        QCOMPARE(f.tile->findChild<LineHeightLabel*>(u"answerPrompt"_s)->text(), u"换了措辞的问题"_s);
        QVERIFY(!f.tile->findChild<QWidget*>(u"answerTag"_s)->isVisibleTo(f.tile));

        // Another item: its own versions are read, and the save goes under its key.
        f.seed(u"第三问的旧答"_s, 3);
        fields.index = 3;
        tile->setFields(fields);
        QCOMPARE(f.label(u"answerBadge"_s)->text(), u"叩问 3"_s);
        QCOMPARE(f.cardCount(), 1);
        QCOMPARE(f.cardText(0), u"第三问的旧答"_s);
    }
};

// Creates the application object and runs each private slot; the moc include covers the Q_OBJECT
// class in this .cpp file.
QTEST_MAIN(TestQuestionTiles)
#include "tst_question_tiles.moc"
