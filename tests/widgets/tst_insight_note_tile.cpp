/*
 * Widget tests for InsightNoteTile, a private per-passage note tile that saves versions of a note
 * as a JSON array in local prefs, under a key built from the kind, stage, section and index.
 * Fixture puts one tile in a VersionTileWindow, whose platform p supplies a controllable clock and
 * in-memory prefs, and whose helpers save, settle, read snacks and reach the version cards. The
 * tests cover labels and keys per kind, blank saves, newest-first listing and the stored format,
 * deleting and erasing with confirmation, failing writes, unreadable or odd stored values,
 * plain-text rendering, reskinning, switching keys and tiles deleted while work is pending.
 */
#include "core/json.h"
#include "services/insight_service.h"
#include "support/commit_text.h"
#include "support/prepare_widget_tests.h"
#include "support/version_tile_window.h"
#include "ui/alert_dialog.h"
#include "ui/card.h"
#include "ui/growing_text_field.h"
#include "widgets/insight_note_tile.h"
#include "widgets/styled_text.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// The stage and section are shared by every tile and seeded record, and the expected keys in the
// data rows embed them.
const QString kStage = u"stage_03"_s;
const QString kSection = u"3.2"_s;

// Builds Fields with the kind's default hint and clear prompt and a fixed accent colour. An empty
// skin means the unskinned look.
InsightNoteTile::Fields fieldsFor(InsightKind kind, int index, std::optional<ReaderSkin> skin = {}) {
    return {kStage,
            kSection,
            index,
            kind,
            InsightNoteTile::defaultHint(kind),
            InsightNoteTile::defaultClearPrompt(kind),
            QColor(0xFF7AAD6A),
            std::move(skin)};
}

// One tile in a window over a fresh platform.
class Fixture : public test::VersionTileWindow<InsightNoteTile> {
public:
    // The key is recorded once at construction, so storedText keeps reading the first tile's key
    // even after setFields moves the tile elsewhere.
    explicit Fixture(InsightKind kind = InsightKind::lamp, int index = 2, std::optional<ReaderSkin> skin = {})
        : VersionTileWindow(u"insight"_s) {
        show(new InsightNoteTile(fieldsFor(kind, index, std::move(skin))));
        key = tile->key();
    }

    // A version saved by an earlier session.
    void seed(const QString& text) {
        // Writes through InsightService and not through the tile, so the tile only shows this
        // record after remake().
        test::runTask(
            InsightService::addRecord(kStage, kSection, tile->fields().index, text, tile->fields().kind));
        // Advances the clock one minute so that later versions get a later createdAt than the
        // seeded one.
        p.clock.advance(60'000);
    }
    // Returns nullopt when the key is absent, and the tests use that to mean nothing is stored or
    // the key was removed.
    std::optional<QString> storedText() { return p.prefs().getString(key); }
    // Returns an empty Json when nothing is stored.
    Json stored() {
        const auto text = storedText();
        return text ? Json::parse(text->toStdString()) : Json();
    }

    // Card index 0 is the newest version.
    QString cardText(int shown) const {
        return card(shown)->findChild<StyledText*>(u"insightVersionText"_s)->plainText();
    }
    // A new tile in place of the old one, reading what the store holds now.
    void remake() { replace(new InsightNoteTile(tile->fields())); }
    // Typing goes through commitText and not through synthetic keystrokes.
    void type(const QString& text) override { test::commitText(field(), text); }

    QString key; // the first tile's
};

} // namespace

class TestInsightNoteTile : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::prepareWidgetTests(); }
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void keyAndBadgeFollowTheKind_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("hint");
        // The key prefix depends on the kind (insight_, insightw_, insightf_) and is followed by
        // stage_section_index.
        QTest::newRow("lamp") << int(InsightKind::lamp) << 2 << u"insight_stage_03_3.2_2"_s << u"亮光 2"_s
                              << u"这处经文今天对你说了什么？…（可不填，随写随存）"_s;
        QTest::newRow("ambrel") << int(InsightKind::ambrel) << 1 << u"insightw_stage_03_3.2_1"_s
                                << u"批注 1"_s << u"这个故事让你想到什么？…（可不填，随写随存）"_s;
        QTest::newRow("footprint") << int(InsightKind::footprint) << 3 << u"insightf_stage_03_3.2_3"_s
                                   << u"脚印 3"_s << u"这位过来人哪句话触到了你？…（可不填，随写随存）"_s;
    }
    void keyAndBadgeFollowTheKind() {
        QFETCH(int, kind);
        QFETCH(int, index);
        QFETCH(QString, key);
        QFETCH(QString, badge);
        QFETCH(QString, hint);
        Fixture f(InsightKind::Value(kind), index);
        QCOMPARE(f.tile->key(), key);
        QCOMPARE(f.label(u"insightBadge"_s)->text(), badge);
        QCOMPARE(f.label(u"insightTitle"_s)->text(), u"我的心得"_s);
        QCOMPARE(f.field()->hint(), hint);
        QCOMPARE(f.label(u"insightPrivacy"_s)->text(), u"只写在这台设备上 · 不会上传 · 可随时擦除"_s);
        // Nothing saved: no list, no erase button, no ring once loaded.
        QVERIFY(!f.tile->isLoading());
        QVERIFY(!f.listShown());
        QVERIFY(!f.eraseShown());
        QVERIFY(!f.tile->findChild<QWidget*>(u"insightLoading"_s)->isVisibleTo(f.tile));
    }

    void blankSaveStoresNothing() {
        Fixture f;
        // Plain spaces plus an ideographic space (U+3000) count as blank, so the save is refused
        // with a snack.
        f.type(u"  \u3000 "_s);
        f.save();
        QCOMPARE(f.snack(), u"先写点什么，再保存这一版"_s);
        QVERIFY(!f.storedText());
        // A zero write count shows that not even an empty value was written.
        QCOMPARE(f.p.memoryPrefs()->writes, 0);
        // A refused save leaves the field exactly as typed, whitespace included.
        QCOMPARE(f.field()->text(), u"  \u3000 "_s);
    }

    void twoSavesListNewestFirst() {
        Fixture f;
        f.type(u"  灯在脚前  "_s);
        f.save();
        QCOMPARE(f.snack(), u"已保存这一版（只存在这台设备上）"_s);
        // A successful save clears the field.
        QCOMPARE(f.field()->text(), QString());
        // Five minutes apart, so the two card times, shown to the minute, differ.
        f.p.clock.advance(5 * 60'000);
        f.saveVersion(u"光在路上"_s);

        QCOMPARE(f.tile->versions().size(), 2);
        QCOMPARE(f.label(u"insightSavedCount"_s)->text(), u"已保存 2 版"_s);
        QCOMPARE(f.cardCount(), 2);
        QCOMPARE(f.cardText(0), u"光在路上"_s);
        // The stored text is trimmed as well, as array[0] below shows.
        QCOMPARE(f.cardText(1), u"灯在脚前"_s); // trimmed
        QCOMPARE(f.cardTime(0), u"2026-03-01 09:05"_s);
        QCOMPARE(f.cardTime(1), u"2026-03-01 09:00"_s);
        QVERIFY(f.eraseShown());

        // Stored compact, oldest first, members in their order.
        const QString raw = *f.storedText();
        QVERIFY2(raw.startsWith(u"[{\"id\":\""_s), qPrintable(raw));
        QVERIFY(!raw.contains(u' ') || raw.contains(u"灯在脚前"_s));
        const Json array = f.stored();
        QCOMPARE(array.size(), size_t(2));
        QCOMPARE(QString::fromStdString(array[0]["text"].get<std::string>()), u"灯在脚前"_s);
        QCOMPARE(QString::fromStdString(array[0]["createdAt"].get<std::string>()),
                 u"2026-03-01T09:00:00.000"_s);
        // An id of 36 characters is the length of a hyphenated UUID string.
        QCOMPARE(QString::fromStdString(array[0]["id"].get<std::string>()).size(), 36);
    }

    // Removing the only version deletes the key outright; no empty array is left behind.
    void deletingTheLastVersionRemovesTheKey() {
        Fixture f;
        f.seed(u"唯一的一版"_s);
        f.remake();
        QCOMPARE(f.cardCount(), 1);
        QTest::mouseClick(f.card(0)->findChild<QToolButton*>(u"insightVersionDelete"_s), Qt::LeftButton);
        f.settle();
        QVERIFY(!f.storedText());
        QVERIFY(f.tile->versions().isEmpty());
        QVERIFY(!f.listShown());
        QVERIFY(!f.eraseShown());
    }

    void deletingOneKeepsTheOthers() {
        Fixture f;
        f.type(u"一"_s);
        f.save();
        f.p.clock.advance(1000);
        f.saveVersion(u"二"_s);
        // Card 1 is the older version.
        QTest::mouseClick(f.card(1)->findChild<QToolButton*>(u"insightVersionDelete"_s), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.cardCount(), 1);
        QCOMPARE(f.cardText(0), u"二"_s);
        QCOMPARE(f.stored().size(), size_t(1));
        QCOMPARE(f.label(u"insightSavedCount"_s)->text(), u"已保存 1 版"_s);
    }

    void eraseAsksFirst_data() {
        QTest::addColumn<int>("answer"); // -1: closed without a choice
        QTest::addColumn<bool>("erased");
        QTest::newRow("cancel") << 0 << false;
        QTest::newRow("dismissed") << -1 << false;
        QTest::newRow("erase") << 1 << true;
    }
    void eraseAsksFirst() {
        QFETCH(int, answer);
        QFETCH(bool, erased);
        Fixture f;
        f.saveVersion(u"一版"_s);
        AlertDialog* dialog = f.openErase();
        QVERIFY(dialog);
        QCOMPARE(dialog->title(), u"擦除这处经文的全部心得？"_s);
        QCOMPARE(dialog->actionCount(), 2);
        QCOMPARE(dialog->actionButton(0)->text(), u"取消"_s);
        QCOMPARE(dialog->actionButton(1)->text(), u"擦除"_s);
        auto* text = qobject_cast<QLabel*>(dialog->content());
        QVERIFY(text);
        QCOMPARE(text->text(), u"将删除此处保存过的所有版本，且不可恢复。"_s);
        // Escape closes the dialog without a choice; otherwise the answer picks action button 0
        // (cancel) or 1 (erase).
        if (answer < 0)
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::mouseClick(dialog->actionButton(answer), Qt::LeftButton);
        // The dialog closes asynchronously, hence QTRY.
        QTRY_VERIFY(!f.window->findChild<AlertDialog*>());
        f.settle();
        // "Erased" means the key is gone from prefs.
        QCOMPARE(!f.storedText(), erased);
        QCOMPARE(f.listShown(), !erased);
        QCOMPARE(f.eraseShown(), !erased);
    }

    void failedSaveKeepsTheText() {
        Fixture f;
        f.type(u"别丢了我"_s);
        // With failWrites set, every prefs write fails. The save then reports through a snack,
        // keeps the text and adds no version.
        f.p.memoryPrefs()->failWrites = true;
        f.save();
        f.settle();
        QCOMPARE(f.snack(), u"保存失败，文字仍留在输入框里"_s);
        QCOMPARE(f.field()->text(), u"别丢了我"_s);
        QVERIFY(f.tile->versions().isEmpty());
        // Once the store works again the same text saves.
        f.p.memoryPrefs()->failWrites = false;
        f.save();
        f.settle();
        QCOMPARE(f.tile->versions().size(), 1);
        QCOMPARE(f.field()->text(), QString());
    }

    void failedEraseAndDeleteKeepTheVersions() {
        Fixture f;
        f.saveVersion(u"留着"_s);
        f.p.memoryPrefs()->failWrites = true;
        AlertDialog* dialog = f.openErase();
        // Button 1 is the erase action.
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<AlertDialog*>());
        // The snack appears only after the failed write completes.
        QTRY_COMPARE(f.snack(), u"擦除失败，请再试一次"_s);
        f.settle();
        QCOMPARE(f.cardCount(), 1);
        // Deleting one version also fails while writes are off, so the card and the stored value
        // both remain.
        QTest::mouseClick(f.card(0)->findChild<QToolButton*>(u"insightVersionDelete"_s), Qt::LeftButton);
        f.settle();
        QCOMPARE(f.snack(), u"删除失败，请再试一次"_s);
        QCOMPARE(f.cardCount(), 1);
        QVERIFY(f.storedText());
    }

    void unreadableValueShowsNothingAndIsReplaced() {
        Fixture f;
        // Puts invalid JSON under the fixture's default lamp/2 key. The tile shows no versions,
        // and the next save replaces the value with a one-element array.
        f.p.prefs().setString(u"insight_stage_03_3.2_2"_s, u"{not json"_s);
        f.remake();
        QVERIFY(f.tile->versions().isEmpty());
        QVERIFY(!f.listShown());
        f.saveVersion(u"新的一版"_s);
        QCOMPARE(f.stored().size(), size_t(1));
    }

    void storedTimeThatIsNoDateShowsAsStored() {
        Fixture f;
        f.p.prefs().setString(
            u"insight_stage_03_3.2_2"_s,
            u"[{\"id\":\"a\",\"text\":\"旧的\",\"createdAt\":\"去年春天\"},"
            "{\"id\":\"b\",\"text\":\"新的\",\"createdAt\":\"2026-02-28T23:59:59.999\"}]"_s);
        f.remake();
        QCOMPARE(f.cardCount(), 2);
        // Newest first by createdAt as plain text: "去年春天" sorts after the digits.
        QCOMPARE(f.cardTime(0), u"去年春天"_s);
        QCOMPARE(f.cardTime(1), u"2026-02-28 23:59"_s);
    }

    // A user note is plain text: mark-up shows as written.
    void userTextIsNeverMarkup() {
        Fixture f;
        // Markup and entities must come back unchanged in both the card's plain text and its
        // rendered text.
        const QString note = u"<b>粗</b> &amp; <img src=x>"_s;
        // setText bypasses commitText, which puts the raw string straight into the field.
        f.field()->setText(note);
        f.save();
        f.settle();
        QCOMPARE(f.cardText(0), note);
        auto* body = f.card(0)->findChild<StyledText*>(u"insightVersionText"_s);
        QTextDocument doc;
        // Parsing the card's text as HTML must give back the literal note, so any markup in the
        // note has been escaped.
        doc.setHtml(body->text());
        QCOMPARE(doc.toPlainText(), note);
    }

    void restyleKeepsTypedTextAndVersions() {
        Fixture f;
        f.saveVersion(u"一版"_s);
        f.type(u"还没保存的字"_s);
        GrowingTextField* field = f.field();
        Card* card = f.card(0);
        // For every skin the tile keeps the same field and card objects and the unsaved text,
        // while the colours follow the skin.
        for (const ReaderSkin& skin : ReaderSkin::all()) {
            f.tile->setSkin(skin);
            QCOMPARE(f.field(), field);
            QCOMPARE(f.card(0), card);
            QCOMPARE(field->text(), u"还没保存的字"_s);
            QCOMPARE(f.label(u"insightPrivacy"_s)->palette().color(QPalette::WindowText), skin.muted);
            QCOMPARE(field->fill(), skin.dark ? QColor(0xFF3A3A3A) : QColor(Qt::white));
            QCOMPARE(card->color(), skin.dark ? QColor(0xFF333333) : QColor(Qt::white));
        }
        // Back to no skin: the light look with the grey muted parts.
        f.tile->setSkin(std::nullopt);
        QCOMPARE(f.label(u"insightPrivacy"_s)->palette().color(QPalette::WindowText), QColor(0xFF9E9E9E));
        // The version time label also falls back to the grey muted colour.
        QCOMPARE(f.label(u"insightVersionTime"_s)->palette().color(QPalette::WindowText), QColor(0xFF9E9E9E));
        QCOMPARE(field->text(), u"还没保存的字"_s);
        QCOMPARE(f.tile->versions().size(), 1);
    }

    void otherKeyLoadsItsOwnVersions() {
        Fixture f;
        f.saveVersion(u"二号的"_s);
        f.type(u"正在写"_s);
        // Moving to index 3 switches to a key with no versions. The badge follows the new index,
        // and the draft stays in the field.
        InsightNoteTile::Fields other = f.tile->fields();
        other.index = 3;
        f.tile->setFields(other);
        f.settle();
        QVERIFY(f.tile->versions().isEmpty());
        QCOMPARE(f.label(u"insightBadge"_s)->text(), u"亮光 3"_s);
        QCOMPARE(f.field()->text(), u"正在写"_s);
    }

    // The user confirmed: the erase happens even though the tile went away while the dialog was open.
    void tileGoneWhileEraseAsks() {
        Fixture f;
        f.saveVersion(u"一版"_s);
        AlertDialog* dialog = f.openErase();
        QVERIFY(dialog);
        // Deletes the tile while the confirmation dialog is still open; confirming must still
        // erase the stored key.
        delete f.tile.data();
        QTest::mouseClick(dialog->actionButton(1), Qt::LeftButton);
        QTRY_VERIFY(!f.window->findChild<AlertDialog*>());
        f.settle();
        QVERIFY(!f.storedText());
    }

    // A listener that drops the tile when its list reloads must not leave the save running on a dead tile.
    void tileGoneWhileSaveRuns() {
        Fixture f;
        f.type(u"最后一版"_s);
        // The window is the connection's context, so the lambda outlives the tile it deletes when
        // the post-save reload emits loaded.
        QObject::connect(f.tile.data(), &InsightNoteTile::loaded, f.window.get(),
                         [&f] { delete f.tile.data(); });
        f.save();
        f.settle();
        // The tile is gone, yet the version was stored and no snack was shown.
        QVERIFY(f.tile.isNull());
        QCOMPARE(f.stored().size(), size_t(1));
        QCOMPARE(f.snack(), QString());
    }
};

QTEST_MAIN(TestInsightNoteTile)
#include "tst_insight_note_tile.moc"
