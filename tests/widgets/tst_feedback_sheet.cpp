/*
 * Tests FeedbackSheet, a bottom sheet for reporting a problem in one section. A Fixture opens it
 * with FeedbackSheet::show() over a window and keeps the returned task, which becomes ready when
 * the sheet closes. Tests pick a kind with chips, type into the detail field and submit by tap or
 * Ctrl+Enter. A fake service answers the POST with JSON, plain text, a dropped connection or a
 * stall, or is not started at all. Each case then checks the snack-bar message, whether the sheet
 * closes, the request body and header, and the report queue kept in prefs under
 * FeedbackService::queueKey().
 */
#include "widgets/feedback_sheet.h"

#include "core/json.h"
#include "services/feedback_service.h"
#include "support/device_token.h"
#include "support/prepare_widget_tests.h"
#include "support/test_platform.h"
#include "support/type_text.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/progress_ring.h"
#include "ui/snack_bar.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <optional>

using namespace lumavo;
using lumavo::test::FakeReply;
using lumavo::test::TestPlatform;

// Lets QTest data columns and QFETCH carry an optional kind, where an empty value means no kind
// was preset.
Q_DECLARE_METATYPE(std::optional<FeedbackKind>)

namespace {

const QString kPath = QStringLiteral("/api/v1/feedback");
const QString kOffline = QStringLiteral("网络不通，反馈已暂存本地，联网后自动提交");
const QString kTooShort = QStringLiteral("请写得再具体一点（至少 4 个字）");
constexpr qint64 kYear2100 = 4102444800; // the stored login's expiry, past any fake clock

// Builds a report shaped by FeedbackService::body() for another stage and section, adds a fixed
// "at" field and serialises it compactly, so a test can seed the queue with an older entry.
QString queuedEntry(const QString& detail) {
    Json e = FeedbackService::body("content", detail, "stage_02", "2.4");
    e["at"] = "2026-02-01T08:00:00.000";
    return QString::fromUtf8(dumpCompact(e));
}

// One sheet for section 3.2 of stage_03 over a window; the fake service runs unless `withServer` is false.
class Fixture {
public:
    // With withServer the fake service starts and a login that expires at kYear2100 is stored
    // before the sheet opens, so requests carry a bearer token.
    explicit Fixture(bool withServer = true, std::optional<FeedbackKind> kind = {}) {
        if (withServer) {
            p.startService();
            test::logIn(p, "dev-1", kYear2100);
        }
        window->resize(480, 760);
        window->show();
        // The task sits in an optional so show()'s result can be emplaced here; the sheet is then
        // found as the window's FeedbackSheet child.
        task.emplace(FeedbackSheet::show(window, "3.2", "stage_03", kind));
        sheet = window->findChild<FeedbackSheet*>();
    }
    ~Fixture() {
        // The window takes the sheet down first; the show() task then completes from the event loop.
        delete window.data();
        TestPlatform::spinUntil([this] { return task->isReady(); });
    }

    template <typename T = QWidget> T* child(const QString& name) {
        // Returns null once the sheet is gone, so lookups after closing never reach a deleted
        // widget.
        return sheet ? sheet->findChild<T*>(name) : nullptr;
    }
    QPlainTextEdit* field() { return child<QPlainTextEdit>("feedbackDetail"); }
    QPushButton* send() { return child<QPushButton>("feedbackSubmit"); }
    // Chip object names end in the kind's wire string.
    Chip* chip(FeedbackKind kind) { return child<Chip>("feedbackKind_" + kind.wire()); }
    void tap(QWidget* w) {
        QVERIFY(w);
        // QVERIFY returns only from tap(), not from the calling test, but it still records the
        // failure.
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    QStringList queue() {
        // An absent queue reads as an empty list, so a size of 0 covers both cases.
        return p.prefs().getStringList(FeedbackService::queueKey()).value_or(QStringList());
    }
    bool closed() { return task->isReady(); }
    QString snack() {
        // With no bar over the window the result is an empty string, which the tests read as no
        // message.
        SnackBar* bar = SnackBar::current(window);
        return bar ? bar->text() : QString();
    }

    TestPlatform p;
    // A QPointer, so tests that delete the window leave it null and the destructor's delete does
    // nothing.
    QPointer<QWidget> window = new QWidget;
    std::optional<QCoro::Task<void>> task;
    QPointer<FeedbackSheet> sheet;
};

} // namespace

class TestFeedbackSheet : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::prepareWidgetTests(); }
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void opensReadyToType() {
        Fixture f;
        QVERIFY(f.sheet);
        QVERIFY(f.sheet->isVisible());
        QCOMPARE(f.sheet->sectionId(), QStringLiteral("3.2"));
        QCOMPARE(f.sheet->stageId(), QStringLiteral("stage_03"));
        QCOMPARE(f.child<QLabel>("feedbackTitle")->text(), QStringLiteral("告诉我们哪里不对"));

        // The four kinds, in their order, left to right.
        const QStringList labels{"错别字", "读音读错", "内容有误", "其他建议"};
        int lastX = -1;
        // Each kind's numeric value indexes the labels list, and strictly rising x positions prove
        // the left-to-right order.
        for (FeedbackKind kind : FeedbackKind::values()) {
            Chip* chip = f.chip(kind);
            QVERIFY(chip);
            QCOMPARE(chip->text(), labels[int(kind.value())]);
            QVERIFY(chip->x() > lastX);
            lastX = chip->x();
        }

        // The button works with an empty field too; the length check answers then.
        QCOMPARE(f.send()->text(), QStringLiteral("提交反馈"));
        QVERIFY(f.send()->isEnabled());
        QVERIFY(!f.child<ProgressRing>("feedbackSubmitSpinner")->isVisible());
        QCOMPARE(f.child<QLabel>("feedbackCounter")->text(), QStringLiteral("0/500"));
        // The field has the focus as soon as the sheet opens, with nothing clicked.
        QCOMPARE(f.window->focusWidget(), f.field());
        // Four lines high.
        const int line = QFontMetrics(f.field()->font()).lineSpacing();
        QVERIFY(f.field()->viewport()->height() >= 4 * line);
        QVERIFY(f.field()->viewport()->height() < 5 * line);

        // At the window's bottom edge, as tall as its content.
        const BottomSheet* bottom = BottomSheet::of(f.sheet);
        // The panel's bottom edge matches the window's, it stays under half the window's height,
        // and the submit button lies fully inside the sheet.
        QCOMPARE(bottom->panel()->geometry().bottom(), f.window->rect().bottom());
        QVERIFY(bottom->panel()->height() < f.window->height() / 2);
        QVERIFY(f.send()->geometry().bottom() < f.sheet->height());
    }

    void preselectsTheKind_data() {
        QTest::addColumn<std::optional<FeedbackKind>>("initial");
        QTest::addColumn<int>("selected");
        QTest::addColumn<QString>("hint");
        // With no kind given the sheet selects typo; each kind brings its own placeholder hint.
        QTest::newRow("none names typo") << std::optional<FeedbackKind>() << int(FeedbackKind::typo)
                                         << "比如：第3里「妥帖」写成了「妥贴」";
        QTest::newRow("pronunciation")
            << std::optional<FeedbackKind>(FeedbackKind::pronunciation) << int(FeedbackKind::pronunciation)
            << "比如：录音把「桔梗」读成了「结梗」";
        QTest::newRow("other") << std::optional<FeedbackKind>(FeedbackKind::other) << int(FeedbackKind::other)
                               << "写下你的建议…";
    }
    void preselectsTheKind() {
        QFETCH(std::optional<FeedbackKind>, initial);
        QFETCH(int, selected);
        QFETCH(QString, hint);
        Fixture f(true, initial);
        QCOMPARE(int(f.sheet->kind().value()), selected);
        for (FeedbackKind kind : FeedbackKind::values())
            QCOMPARE(f.chip(kind)->isChecked(), int(kind.value()) == selected);
        QCOMPARE(f.field()->placeholderText(), hint);
    }

    void chipTapsChooseTheKind() {
        Fixture f;
        f.tap(f.chip(FeedbackKind::content));
        QCOMPARE(f.sheet->kind().value(), FeedbackKind::content);
        QCOMPARE(f.field()->placeholderText(), QStringLiteral("比如：这节的经文引用章节号不对"));
        QVERIFY(f.chip(FeedbackKind::content)->isChecked());
        QVERIFY(!f.chip(FeedbackKind::typo)->isChecked());

        // The selected chip stays selected when tapped again.
        f.tap(f.chip(FeedbackKind::content));
        QVERIFY(f.chip(FeedbackKind::content)->isChecked());
        QCOMPARE(f.sheet->kind().value(), FeedbackKind::content);

        // A typed text survives a change of kind.
        test::typeText(f.field(), "abcd");
        f.tap(f.chip(FeedbackKind::other));
        QCOMPARE(f.field()->placeholderText(), QStringLiteral("写下你的建议…"));
        QCOMPARE(f.sheet->detail(), QStringLiteral("abcd"));
    }

    // A tap on a chip leaves the focus in the field, and the field shows the new hint at once: it repaints
    // (the text box alone repaints only when a hint comes or goes).
    void chipTapKeepsTheFocusAndRepaintsTheHint() {
        Fixture f;
        QVERIFY(QTest::qWaitForWindowActive(f.window));
        f.field()->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(f.field()->hasFocus());
        // Counts paint events on the viewport so that a repaint caused by the chip tap can be
        // seen.
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject*, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    ++paints;
                return false;
            }
        } counter;
        f.field()->viewport()->installEventFilter(&counter);
        f.tap(f.chip(FeedbackKind::pronunciation));
        QCoreApplication::processEvents();
        QVERIFY(f.field()->hasFocus());
        QCOMPARE(f.field()->placeholderText(), QStringLiteral("比如：录音把「桔梗」读成了「结梗」"));
        QVERIFY(counter.paints > 0);
        // Tab still reaches the chips, which show where the focus is.
        f.chip(FeedbackKind::other)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(f.chip(FeedbackKind::other), Qt::Key_Space);
        QCOMPARE(f.sheet->kind().value(), FeedbackKind::other);
    }

    void outcomes_data() {
        QTest::addColumn<bool>("server");
        QTest::addColumn<QString>("mode"); // json, text, close, stall (ends by the 20 s limit)
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("closes");
        // sent counts the POSTs the fake service saw; queued counts entries left in the prefs
        // queue.
        QTest::addColumn<int>("sent");
        QTest::addColumn<int>("queued");

        // The surrounding blanks are kept in the field, while the request must carry the text
        // trimmed.
        const QString typed = QStringLiteral("  第二段「妥帖」写成了「妥贴」  ");
        QTest::newRow("accepted 200")
            << true << "json" << 200 << QByteArray("{}") << int(FeedbackKind::pronunciation) << typed
            << "已收到！" << true << 1 << 0;
        QTest::newRow("accepted 201") << true << "json" << 201 << QByteArray("{}") << int(FeedbackKind::other)
                                      << typed << "已收到！" << true << 1 << 0;
        QTest::newRow("rejected with error")
            << true << "json" << 400 << QByteArray(R"({"error":"这一节已有人报告过"})")
            << int(FeedbackKind::content) << typed << "这一节已有人报告过" << false << 1 << 0;
        // Without an error field in the JSON, the message names the HTTP status, here 422.
        QTest::newRow("rejected without error")
            << true << "json" << 422 << QByteArray("{}") << int(FeedbackKind::typo) << typed
            << "提交失败（422），请稍后再试" << false << 1 << 0;
        // A 500 answer that is not JSON gets the same offline message as a lost connection, and
        // the report is queued.
        QTest::newRow("500 plain text is queued")
            << true << "text" << 500 << QByteArray("Internal Server Error") << int(FeedbackKind::typo)
            << typed << kOffline << false << 1 << 1;
        // A 401 queues the report with its own message about the login state.
        QTest::newRow("401 is queued")
            << true << "json" << 401 << QByteArray("{}") << int(FeedbackKind::typo) << typed
            << "登录状态失效，反馈已暂存，下次打开会自动提交" << false << 1 << 1;
        // Qt sends a request once more when the connection drops before any answer.
        QTest::newRow("connection dropped") << true << "close" << 0 << QByteArray() << int(FeedbackKind::typo)
                                            << typed << kOffline << false << 2 << 1;
        QTest::newRow("20 s without answer")
            << true << "stall" << 0 << QByteArray() << int(FeedbackKind::typo) << typed << kOffline << false
            << 1 << 1;
        // Without the service nothing is sent and the report goes straight into the queue with its
        // own message.
        QTest::newRow("no server") << false << "json" << 200 << QByteArray("{}") << int(FeedbackKind::typo)
                                   << typed << "当前未连接服务器，已存到本地，联网后会自动提交" << false << 0
                                   << 1;
        // After trimming, whitespace alone leaves zero characters and " 错别字 " leaves three, both
        // under the four-character minimum, so nothing is sent or queued.
        QTest::newRow("blank") << true << "json" << 200 << QByteArray("{}") << int(FeedbackKind::typo)
                               << "      " << kTooShort << false << 0 << 0;
        QTest::newRow("three characters")
            << true << "json" << 200 << QByteArray("{}") << int(FeedbackKind::typo) << " 错别字 " << kTooShort
            << false << 0 << 0;
    }
    void outcomes() {
        QFETCH(bool, server);
        QFETCH(QString, mode);
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, kind);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(bool, closes);
        QFETCH(int, sent);
        QFETCH(int, queued);

        Fixture f(server);
        if (server) {
            auto& svc = f.p.service();
            if (mode == "text")
                svc.on("POST", kPath, FakeReply::text(status, reply));
            else if (mode == "close")
                svc.on("POST", kPath, FakeReply::close());
            else if (mode == "stall")
                svc.on("POST", kPath, FakeReply::stall());
            else
                svc.on("POST", kPath, FakeReply::json(status, reply));
        }
        // The data carries the kind as an int and casts it back to a Value. Typo is preselected,
        // so only the other kinds need a tap.
        const FeedbackKind chosen{FeedbackKind::Value(kind)};
        if (chosen != FeedbackKind::typo)
            f.tap(f.chip(chosen));
        test::typeText(f.field(), typed);
        QCOMPARE(f.sheet->detail(), typed);

        f.tap(f.send());
        // Once the request stalls, advancing the fake clock by 19999 ms leaves the sheet still
        // submitting; one more millisecond reaches the 20000 ms limit and ends it.
        if (mode == "stall") {
            QVERIFY(TestPlatform::spinUntil([&] { return f.p.service().stalledCount() == 1; }));
            f.p.clock.advance(19999);
            QCoreApplication::processEvents();
            QVERIFY(f.sheet->isSubmitting());
            f.p.clock.advance(1);
        }
        QVERIFY(TestPlatform::spinUntil([&] { return !f.snack().isEmpty(); }));

        QCOMPARE(f.snack(), message);
        // Every outcome's message is shown for 4000 ms.
        QCOMPARE(SnackBar::current(f.window)->duration(), 4000);
        QCOMPARE(f.queue().size(), queued);
        if (server) {
            const auto requests = f.p.service().requestsTo(kPath);
            QCOMPARE(requests.size(), sent);
            // The first request's JSON body carries the wire name of the kind, the trimmed detail,
            // the stage and section ids and an empty quote. Its Authorization header uses the
            // token the login put in secure storage.
            if (sent) {
                const auto body = parseJsonObject(requests[0].body);
                QVERIFY(body);
                QCOMPARE(jsonString(*body, "kind"), std::optional<QString>(chosen.wire()));
                QCOMPARE(jsonString(*body, "detail"), std::optional<QString>(typed.trimmed()));
                QCOMPARE(jsonString(*body, "stageId"), std::optional<QString>("stage_03"));
                QCOMPARE(jsonString(*body, "sectionId"), std::optional<QString>("3.2"));
                QCOMPARE(jsonString(*body, "quote"), std::optional<QString>(""));
                QCOMPARE(QString::fromLatin1(requests[0].header("Authorization")),
                         "Bearer " + f.p.secure.values.value("auth_token"));
            }
        }

        if (closes) {
            // Waiting for the task, then flushing deferred deletes, shows that the sheet was
            // destroyed and not just hidden.
            QVERIFY(TestPlatform::spinUntil([&] { return f.closed(); }));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!f.sheet);
            // The message outlives the sheet.
            QCOMPARE(f.snack(), message);
        } else {
            // The sheet stays with the text kept, ready for another try.
            QVERIFY(!f.closed());
            QVERIFY(f.sheet->isVisible());
            QCOMPARE(f.sheet->detail(), typed);
            QCOMPARE(f.sheet->kind().value(), chosen.value());
            QVERIFY(!f.sheet->isSubmitting());
            QCOMPARE(f.send()->text(), QStringLiteral("提交反馈"));
            QVERIFY(f.send()->isEnabled());
            // The message over the button does not stand in the way of a second try.
            const QPoint centre = f.send()->mapTo(f.window, f.send()->rect().center());
            QVERIFY(SnackBar::current(f.window)->geometry().contains(centre));
            QCOMPARE(f.window->childAt(centre), f.send());
        }
    }

    void busyWhileSubmitting() {
        Fixture f;
        auto& svc = f.p.service();
        svc.on("POST", kPath, FakeReply::stall());
        test::typeText(f.field(), "第一行有错字");
        // Ctrl+Enter sends as the button does; Enter alone starts a new line.
        QTest::keyClick(f.field(), Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));

        QVERIFY(f.sheet->isSubmitting());
        QCOMPARE(f.send()->text(), QStringLiteral("提交中…"));
        QVERIFY(!f.send()->isEnabled());
        auto* spinner = f.child<ProgressRing>("feedbackSubmitSpinner");
        QVERIFY(spinner->isVisible());
        // A 16 by 16 spinner drawn within the button's own rect.
        QCOMPARE(spinner->size(), QSize(16, 16));
        QVERIFY(f.send()->rect().contains(spinner->geometry()));

        // Neither the button nor the shortcut sends a second time meanwhile.
        f.tap(f.send());
        QTest::keyClick(f.field(), Qt::Key_Return, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(svc.count(kPath), 1);

        // Releasing the stall with a 400 and an error text ends the submission; that text becomes
        // the message, and the field keeps what was typed.
        svc.releaseStalled(FakeReply::json(400, R"({"error":"稍后再试"})"));
        QVERIFY(TestPlatform::spinUntil([&] { return !f.sheet->isSubmitting(); }));
        QCOMPARE(f.snack(), QStringLiteral("稍后再试"));
        QCOMPARE(f.send()->text(), QStringLiteral("提交反馈"));
        QVERIFY(f.send()->isEnabled());
        QVERIFY(!spinner->isVisible());
        QCOMPARE(f.sheet->detail(), QStringLiteral("第一行有错字"));
    }

    void closingWhileSubmitting_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Esc, then accepted") << "escape" << true;
        QTest::newRow("tap outside, then failed") << "outside" << false;
        QTest::newRow("window closed, then failed") << "window" << false;
    }
    void closingWhileSubmitting() {
        QFETCH(QString, how);
        QFETCH(bool, accepted);
        Fixture f;
        auto& svc = f.p.service();
        // An older report waits in the queue: an accepted report sends it afterwards.
        f.p.prefs().setStringList(FeedbackService::queueKey(), {queuedEntry("旧的一条反馈")});
        // once() answers only the first POST with a stall; later POSTs, such as the resent older
        // report, get the 200 from on().
        svc.once("POST", kPath, FakeReply::stall());
        svc.on("POST", kPath, FakeReply::json(200, "{}"));
        test::typeText(f.field(), "这一节的标题有错字");
        f.tap(f.send());
        QVERIFY(TestPlatform::spinUntil([&] { return svc.stalledCount() == 1; }));

        if (how == "escape") {
            QTest::keyClick(f.field(), Qt::Key_Escape);
        } else if (how == "outside") {
            auto* bottom = BottomSheet::of(f.sheet);
            QTest::mouseClick(bottom, Qt::LeftButton, {}, QPoint(20, 20));
        } else {
            // Deleting the window takes the sheet down mid-request; the fixture's QPointer then
            // reads null and its destructor deletes nothing.
            delete f.window.data();
        }
        QVERIFY(TestPlatform::spinUntil([&] { return f.closed(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!f.sheet);

        svc.releaseStalled(accepted ? FakeReply::json(200, "{}") : FakeReply::text(500, "busy"));
        if (accepted) {
            // The queue pass that follows an accepted report runs to its end without the sheet.
            QVERIFY(TestPlatform::spinUntil([&] { return f.queue().isEmpty(); }));
            // Two POSTs: the stalled report, then the older queued one, after which the queue is
            // empty.
            QCOMPARE(svc.count(kPath), 2);
        } else {
            // On failure the new report is appended after the older entry, so the queue holds two.
            QVERIFY(TestPlatform::spinUntil([&] { return f.queue().size() == 2; }));
            QVERIFY(f.queue().last().contains("这一节的标题有错字"));
        }
        // Nobody is told: the sheet is gone.
        if (f.window)
            QCOMPARE(f.snack(), QString());
    }

    void fieldKeepsWhatWasTyped() {
        Fixture f;
        f.p.service().on("POST", kPath, FakeReply::json(200, "{}"));
        test::typeText(f.field(), "一二");
        QTest::keyClick(f.field(), Qt::Key_Return);
        test::typeText(f.field(), QStringLiteral("三\u00A0四"));
        // Return inserts a line break, and the no-break space stays as typed rather than becoming
        // a plain space.
        QCOMPARE(f.sheet->detail(), QStringLiteral("一二\n三\u00A0四"));
        // The counter counts characters: 一, 二, the line break, 三, the no-break space and 四 make 6.
        QCOMPARE(f.child<QLabel>("feedbackCounter")->text(), QStringLiteral("6/500"));
        f.tap(f.send());
        QVERIFY(TestPlatform::spinUntil([&] { return f.closed(); }));
        const auto body = parseJsonObject(f.p.service().requestsTo(kPath).value(0).body);
        QVERIFY(body);
        QCOMPARE(jsonString(*body, "detail"), std::optional<QString>(QStringLiteral("一二\n三\u00A0四")));
    }

    void lengthIsLimited_data() {
        QTest::addColumn<QString>("before"); // in the field first
        QTest::addColumn<bool>("atStart");   // the paste goes in front of it
        QTest::addColumn<QString>("pasted");
        QTest::addColumn<QString>("after");
        const QString a499 = QString(499, u'字');
        QTest::newRow("a long paste is cut")
            << QString() << false << QString(600, u'a') << QString(500, u'a');
        // 498 characters leave room for two, so only "ab" of the 12-character paste goes in.
        QTest::newRow("a paste takes what is left")
            << QString(498, u'字') << false << QStringLiteral("ab") + QString(10, u'c')
            << QString(498, u'字') + "ab";
        // A paste at the start is cut to the two free places, and the existing text stays whole
        // behind it.
        QTest::newRow("a paste in front is cut, not the text")
            << QString(498, u'字') << true << QStringLiteral("abcdef") << "ab" + QString(498, u'字');
        // A family emoji is one character of eight UTF-16 units; a skin-tone thumb one of four.
        QTest::newRow("emoji count once") << a499 << false << QStringLiteral("👨‍👩‍👧👍🏽")
                                          << a499 + QStringLiteral("👨‍👩‍👧");
        // A field already at 500 takes none of the pasted text.
        QTest::newRow("full field takes nothing")
            << QString(500, u'x') << false << QStringLiteral("y") << QString(500, u'x');
    }
    void lengthIsLimited() {
        QFETCH(QString, before);
        QFETCH(bool, atStart);
        QFETCH(QString, pasted);
        QFETCH(QString, after);
        Fixture f;
        f.field()->insertPlainText(before);
        if (atStart)
            f.field()->moveCursor(QTextCursor::Start);
        f.field()->insertPlainText(pasted);
        QCOMPARE(f.sheet->detail(), after);
        // Each row ends at exactly 500 characters, with the emoji counted as one character each.
        QCOMPARE(f.child<QLabel>("feedbackCounter")->text(), QStringLiteral("500/500"));
        // Typing at the limit changes nothing; a new text in place of the old one is taken.
        test::typeText(f.field(), "z");
        QCOMPARE(f.sheet->detail(), after);
        // Replacing a full selection frees the whole limit, so the new character is accepted and
        // the counter drops to 1.
        f.field()->selectAll();
        test::typeText(f.field(), "z");
        QCOMPARE(f.sheet->detail(), QStringLiteral("z"));
        QCOMPARE(f.child<QLabel>("feedbackCounter")->text(), QStringLiteral("1/500"));
    }
};

QTEST_MAIN(TestFeedbackSheet)
#include "tst_feedback_sheet.moc"
