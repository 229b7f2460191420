/*
 * Drives the settings screen through real widget clicks and checks what each action leaves behind.
 * Every test builds a Shown fixture, seeds the test platform's preferences or secure store, opens
 * the screen on a navigation stack, taps tiles or buttons, then checks dialogs, snack bars, stored
 * keys and service state. The fixture replaces the app-wide dark-mode toggle with a recorder that
 * can be told to throw, so tests see exactly what the screen asked the root to do. Update tests
 * start a fake service and give the check path a canned reply. Data-driven tests pair a _data
 * table with a body that QFETCHes each row.
 */
#include "app/settings_screen.h"
#include "core/json.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/reader_settings.h"
#include "services/stats_service.h"
#include "services/tts_service.h"
#include "services/update_service.h"
#include "support/prepare_widget_tests.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/alert_dialog.h"
#include "ui/app_dark_mode.h"
#include "ui/focus_modality.h"
#include "ui/list_tile.h"
#include "ui/navigation_stack.h"
#include "ui/refresh_notifier.h"
#include "ui/snack_bar.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// Route the fake service answers for the update check. The manual-check test also counts hits on
// it to prove that one tap sends exactly one request.
const QString kCheck = QStringLiteral("/api/v1/update/check");

// The settings screen on a navigation stack in a shown window, on a fresh platform.
struct Shown {
    // Declared first, so it is destroyed last, after the stack and the screen it holds.
    TestPlatform p;
    NavigationStack stack;
    // A QPointer, so it reads null rather than dangling if the stack deletes the screen.
    QPointer<SettingsScreen> screen;
    QList<bool> toggled; // what the root's toggle was asked
    // When set, the recorder still logs the request in toggled, then throws before touching the
    // secure store.
    bool toggleFails = false;

    Shown() {
        // The lambda captures this, so the global toggle only works while this Shown is alive. The
        // next test's Shown installs its own.
        appDarkModeToggle() = [this](bool dark) -> QCoro::Task<void> { return toggle(this, dark); };
    }
    // A static coroutine that takes self as a parameter, because parameters are copied into the
    // coroutine frame. A capturing coroutine lambda's captures would dangle once the lambda object
    // died.
    static QCoro::Task<void> toggle(Shown* self, bool dark) {
        self->toggled << dark;
        if (self->toggleFails)
            throw SecureStoreError(QStringLiteral("keyring locked"));
        // Written only after the throw point, so a failed toggle leaves dark_mode as it was.
        self->p.secure.values.insert("dark_mode", dark ? "true" : "false");
        co_return;
    }
    void open() {
        // A fixed size gives every tile room to lay out before it is clicked by coordinates.
        stack.resize(420, 900);
        screen = new SettingsScreen;
        stack.push(screen);
        stack.show();
        // The predicate is never true, so this just runs the event loop for the short timeout and
        // lets the screen's async loading settle.
        TestPlatform::spinUntil([] { return false; }, 20);
    }
    void tap(const char* tile) {
        ListTile* t = screen->tile(QString::fromLatin1(tile));
        // QVERIFY returns only from this helper. The failure is recorded, but the calling test
        // keeps running.
        QVERIFY(t);
        // Clicks 20 px in from the left at half height, which is inside the tile whatever its
        // width.
        QTest::mouseClick(t, Qt::LeftButton, {}, QPoint(20, t->height() / 2));
    }
    // Polls the stack's descendants for an AlertDialog that is not closed, so a dialog that is
    // closing from an earlier tap is skipped. Returns nullptr on timeout, so callers QVERIFY the
    // result.
    AlertDialog* dialog() {
        AlertDialog* found = nullptr;
        TestPlatform::spinUntil([&] {
            for (AlertDialog* d : stack.findChildren<AlertDialog*>())
                if (!d->isClosed())
                    found = d;
            return found != nullptr;
        });
        return found;
    }
    QString snack() {
        // Waits up to 2000 for a snack bar. An empty string on timeout makes the caller's QCOMPARE
        // fail with a readable diff.
        TestPlatform::spinUntil([&] { return SnackBar::current(&stack) != nullptr; }, 2000);
        SnackBar* bar = SnackBar::current(&stack);
        return bar ? bar->text() : QString();
    }
    // In these tests index 0 is the left action (cancel, clear all) and index 1 the right one
    // (save, update now, keep).
    void clickAction(AlertDialog* d, int i) { QTest::mouseClick(d->actionButton(i), Qt::LeftButton); }
    // Starts the fake service and sets a fixed version code. It also allows loopback HTTP so the
    // services can reach the fake server without TLS.
    FakeService& online() {
        auto& svc = p.startService();
        AppConfig c = Platform::config();
        c.versionCode = 146;
        c.loopbackHttpAllowed = true;
        p.setConfig(c);
        return svc;
    }
};

} // namespace

class TestSettingsScreen : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }

    // The only-WiFi key is written only when false, so rows with true check the default when the
    // key is absent. The "hourly" row shows that an unknown frequency is labelled as daily.
    void subtitleLabels_data() {
        QTest::addColumn<QString>("frequency");
        QTest::addColumn<bool>("onlyWifi");
        QTest::addColumn<QString>("subtitle");
        QTest::newRow("weekly, default wifi") << "weekly" << true << "频率: 每周检查 · 仅WiFi: 开";
        QTest::newRow("immediate") << "immediate" << false << "频率: 即时检查 · 仅WiFi: 关";
        QTest::newRow("manual") << "manual" << true << "频率: 仅手动检查 · 仅WiFi: 开";
        QTest::newRow("unknown is daily") << "hourly" << true << "频率: 每日检查 · 仅WiFi: 开";
    }
    void subtitleLabels() {
        QFETCH(QString, frequency);
        QFETCH(bool, onlyWifi);
        QFETCH(QString, subtitle);
        Shown s;
        s.p.prefs().setString("update_frequency", frequency);
        if (!onlyWifi)
            s.p.prefs().setBool("update_only_wifi", false);
        s.open();
        QCOMPARE(s.screen->tile("autoUpdateTile")->subtitle(), subtitle);
    }

    // Starts with dark_mode "true" in the secure store. The first click must ask the root for
    // false and switch the skin to paper. The tile tap then asks for true and switches the skin to
    // night, so toggled records both requests in order.
    void darkSwitchGoesThroughTheRootAndSetsTheSkin() {
        Shown s;
        s.p.secure.values.insert("dark_mode", "true");
        s.open();
        QVERIFY(TestPlatform::spinUntil([&] { return s.screen->darkSwitch()->isChecked(); }));
        QTest::mouseClick(s.screen->darkSwitch(), Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return ReaderSettings::instance().skin().id == "paper"; }));
        QCOMPARE(s.toggled, QList<bool>({false}));
        QCOMPARE(s.p.secure.values.value("dark_mode"), QString("false"));
        QVERIFY(!s.screen->darkSwitch()->isChecked());
        s.tap("darkModeTile");
        QVERIFY(TestPlatform::spinUntil([&] { return ReaderSettings::instance().skin().id == "night"; }));
        QCOMPARE(s.toggled, QList<bool>({false, true}));
    }

    // The store holds no dark_mode, so the switch starts off. The click tries to turn it on, the
    // toggle throws, and the switch and skin must fall back to off and paper.
    void failedDarkSwitchReverts() {
        Shown s;
        s.toggleFails = true;
        s.open();
        QTest::mouseClick(s.screen->darkSwitch(), Qt::LeftButton);
        QCOMPARE(s.snack(), QString("深色模式切换失败，请重试"));
        QVERIFY(!s.screen->darkSwitch()->isChecked());
        QCOMPARE(ReaderSettings::instance().skin().id, QString("paper"));
    }

    // Cancel must discard every change made in the dialog and write no key. Saving the same kind
    // of edits must persist all three keys and refresh the tile subtitle.
    void updateSettingsCancelAndSave() {
        Shown s;
        s.open();
        s.tap("autoUpdateTile");
        AlertDialog* d = s.dialog();
        QVERIFY(d);
        QCOMPARE(d->title(), QString("自动更新设置"));
        QVERIFY(d->content()->findChild<QRadioButton*>("frequency_daily")->isChecked());
        // Clicks at a fixed point near the top-left instead of QTest's default centre of the
        // widget.
        QTest::mouseClick(d->content()->findChild<QRadioButton*>("frequency_manual"), Qt::LeftButton, {},
                          QPoint(8, 8));
        QTest::mouseClick(d->content()->findChild<ToggleSwitch*>("onlyWifiSwitch"), Qt::LeftButton);
        QTest::mouseClick(d->content()->findChild<ToggleSwitch*>("autoInstallSwitch"), Qt::LeftButton);
        s.clickAction(d, 0); // 取消
        QVERIFY(TestPlatform::spinUntil([&] { return d->isClosed(); }));
        // Lets any deferred work from the close run before asserting that nothing was written.
        QCoreApplication::processEvents();
        QVERIFY(!s.p.prefs().contains("update_frequency"));
        QVERIFY(!s.p.prefs().contains("update_only_wifi"));
        QVERIFY(!s.p.prefs().contains("update_auto_install"));
        QCOMPARE(s.screen->tile("autoUpdateTile")->subtitle(), QString("频率: 每日检查 · 仅WiFi: 开"));

        s.tap("autoUpdateTile");
        d = s.dialog();
        QVERIFY(d);
        QTest::mouseClick(d->content()->findChild<QRadioButton*>("frequency_weekly"), Qt::LeftButton, {},
                          QPoint(8, 8));
        // Each switch click flips the value shown at load: only-WiFi goes from on to off, and
        // auto-install goes from off to on, as the checks below confirm.
        QTest::mouseClick(d->content()->findChild<ToggleSwitch*>("onlyWifiSwitch"), Qt::LeftButton);
        QTest::mouseClick(d->content()->findChild<ToggleSwitch*>("autoInstallSwitch"), Qt::LeftButton);
        s.clickAction(d, 1); // 保存
        QCOMPARE(s.snack(), QString("更新设置已保存"));
        QCOMPARE(s.p.prefs().getString("update_frequency"), std::optional<QString>("weekly"));
        QCOMPARE(s.p.prefs().getBool("update_only_wifi"), std::optional(false));
        QCOMPARE(s.p.prefs().getBool("update_auto_install"), std::optional(true));
        QCOMPARE(s.screen->tile("autoUpdateTile")->subtitle(), QString("频率: 每周检查 · 仅WiFi: 关"));
    }

    // The subtitle maps "hourly" to daily, but the dialog must leave every radio unchecked instead
    // of pretending daily is stored.
    void unknownStoredFrequencySelectsNoRadio() {
        Shown s;
        s.p.prefs().setString("update_frequency", "hourly");
        s.open();
        s.tap("autoUpdateTile");
        AlertDialog* d = s.dialog();
        QVERIFY(d);
        for (QRadioButton* r : d->content()->findChildren<QRadioButton*>())
            QVERIFY(!r->isChecked());
    }

    // A 500 status and an unparsable 200 body both end in the same failure message. A clean "no
    // update" reply gets its own message.
    void manualCheck_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("snack");
        QTest::newRow("no update") << 200 << QByteArray(R"({"update_available":false})")
                                   << "当前已是最新版本";
        QTest::newRow("service fails") << 500 << QByteArray("{}") << "检查更新失败，请检查网络后重试";
        QTest::newRow("malformed reply") << 200 << QByteArray("oops") << "检查更新失败，请检查网络后重试";
    }
    void manualCheck() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, snack);
        Shown s;
        auto& svc = s.online();
        // Forced: even a manual frequency checks.
        s.p.prefs().setString("update_frequency", "manual");
        svc.on("GET", kCheck, FakeReply::json(status, body));
        s.open();
        s.tap("checkUpdateTile");
        QCOMPARE(s.snack(), snack);
        // Exactly one GET, so the tap neither skips the check nor retries it.
        QCOMPARE(svc.count(kCheck), 1);
    }

    // No online() call here, so no fake service runs and the request fails. It must show the same
    // message as a server error.
    void manualCheckOffline() {
        Shown s;
        s.open();
        s.tap("checkUpdateTile");
        QCOMPARE(s.snack(), QString("检查更新失败，请检查网络后重试"));
    }

    // Empty and plain-HTTP URLs are refused before the opener is called. An https URL reaches the
    // opener, and when the opener reports failure the screen says so.
    void offerOpensTheBrowser_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("snack");
        QTest::newRow("https") << "https://cdn.example/a.zip" << true << "";
        QTest::newRow("opener fails") << "https://cdn.example/a.zip" << false << "打开下载链接失败";
        QTest::newRow("empty") << "" << true << "下载地址为空";
        QTest::newRow("plain http") << "http://cdn.example/a.zip" << true
                                    << "下载地址不安全，已中止（仅允许 https）";
    }
    void offerOpensTheBrowser() {
        QFETCH(QString, url);
        QFETCH(bool, opens);
        QFETCH(QString, snack);
        Shown s;
        auto& svc = s.online();
        // result is what the opener returns. opened records every URL passed to it, whether or not
        // opening succeeded.
        s.p.urlOpener.result = opens;
        Json reply = Json::object();
        reply["update_available"] = true;
        // With force set, the dialog body is a plain QLabel carrying the fixed message checked
        // below.
        reply["force"] = true;
        reply["latest"] = {{"version_name", "2.0"}, {"download_url", toStd(url)}};
        svc.on("GET", kCheck, FakeReply::json(200, dumpCompact(reply)));
        s.open();
        s.tap("checkUpdateTile");
        AlertDialog* d = s.dialog();
        QVERIFY(d);
        QCOMPARE(d->title(), QString("发现新版本 v2.0"));
        auto* text = qobject_cast<QLabel*>(d->content());
        QVERIFY(text);
        QCOMPARE(text->text(), QString("有新版本可用，建议尽快更新。"));
        s.clickAction(d, 1);
        // An empty expected snack marks the success row: wait until the opener has received the
        // exact URL.
        if (snack.isEmpty()) {
            QVERIFY(TestPlatform::spinUntil([&] { return !s.p.urlOpener.opened.isEmpty(); }));
            QCOMPARE(s.p.urlOpener.opened, QList<QUrl>({QUrl(url)}));
        } else {
            QCOMPARE(s.snack(), snack);
            // A failing opener still records its one attempt. Refused URLs must never reach it.
            if (!opens)
                QCOMPARE(s.p.urlOpener.opened.size(), 1);
            else
                QVERIFY(s.p.urlOpener.opened.isEmpty());
        }
    }

    // The offer's dialog shows its actions whole: the focused "立即更新" with its ring down to its lower
    // edge, with short notes and with notes long enough to scroll.
    void offerDialogShowsItsActionsWhole_data() {
        QTest::addColumn<QString>("notes");
        QTest::newRow("no notes") << QString();
        // Forty repeated lines, enough to make the notes scroll.
        QTest::newRow("long notes") << QString("修复了若干问题。\n").repeated(40);
    }
    void offerDialogShowsItsActionsWhole() {
        QFETCH(QString, notes);
        auto look = useAppLook(false);
        Shown s;
        auto& svc = s.online();
        Json reply = Json::object();
        reply["update_available"] = true;
        reply["latest"] = {{"version_name", "2.0"}, {"download_url", "https://cdn.example/a.zip"}};
        if (!notes.isEmpty())
            reply["latest"]["release_notes"] = toStd(notes);
        svc.on("GET", kCheck, FakeReply::json(200, dumpCompact(reply)));
        s.open();
        s.tap("checkUpdateTile");
        AlertDialog* d = s.dialog();
        QVERIFY(d);
        QPushButton* now = d->actionButton(1);
        QCOMPARE(now->text(), QString("立即更新"));
        // The update-now button must hold focus as soon as the dialog opens.
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(now));
        FocusModality::setKeyboard(true); // the ring shows, as after a key
        QCoreApplication::processEvents();
        auto* panel = d->findChild<QWidget*>("alertDialogPanel");
        QVERIFY(panel);
        // The button has the height it asks for, and all of it lies inside the panel's padding.
        QVERIFY2(now->height() >= now->sizeHint().height(),
                 qPrintable(QStringLiteral("%1 of %2").arg(now->height()).arg(now->sizeHint().height())));
        // Maps the button's origin into panel coordinates so its whole rectangle can be tested
        // against the panel's own rect.
        const QRect inPanel(now->mapTo(panel, QPoint(0, 0)), now->size());
        QVERIFY(panel->rect().contains(inPanel));
        // The visible region matching the full rect means no ancestor clips any part of the
        // button, focus ring area included.
        QVERIFY(now->visibleRegion().boundingRect() == now->rect());
        FocusModality::setKeyboard(false);
        s.clickAction(d, 0);
        // Polls until the dialog is gone from the stack's children, not just closed.
        QTRY_VERIFY(!s.stack.findChild<AlertDialog*>());
    }

    // Keeping personal content must remove only the auth token. The reflection entry stays, the
    // profile refresh counter rises once, and the screen stays on top.
    void keepPersonalContentOnLogout() {
        Shown s;
        s.p.secure.values.insert("auth_token", "t.o.k");
        s.p.prefs().setString("reflection_stage_01_1.1_1", "[]");
        s.open();
        QTest::mouseClick(s.screen->logoutButton(), Qt::LeftButton);
        AlertDialog* d = s.dialog();
        QVERIFY(d);
        QCOMPARE(d->title(), QString("退出登录"));
        QCOMPARE(d->actionButton(0)->text(), QString("清除全部"));
        QCOMPARE(d->actionButton(1)->text(), QString("保留个人内容"));
        s.clickAction(d, 1);
        QCOMPARE(s.snack(), QString("已退出登录"));
        QCOMPARE(profileRefresh().value(), 1);
        QVERIFY(!s.p.secure.values.contains("auth_token"));
        QVERIFY(s.p.prefs().contains("reflection_stage_01_1.1_1"));
        QVERIFY(s.stack.top() == s.screen); // the screen stays open
    }

    // Seeds the stores and loads values into the services' memory, so the test proves the
    // in-memory copies are reset along with the stores. The device id and dark-mode entries in the
    // secure store must survive, and only the token goes.
    void clearEverythingOnLogout() {
        Shown s;
        s.p.secure.values.insert("auth_token", "t.o.k");
        s.p.secure.values.insert("device_id", "dev-1");
        s.p.secure.values.insert("dark_mode", "false");
        s.p.prefs().setString("read_map", R"({"stage_01.1.1":1})");
        s.p.prefs().setString("reflection_stage_01_1.1_1", "[]");
        s.p.prefs().setString("api_base_url", "https://moved.example");
        s.p.prefs().setInt("update_blocked_until_code", 150);
        // Reads the stored block code of 150 into both gates, so the zeros checked later prove
        // each was reset.
        runTask(UpdateService::loadGate());
        runTask(AccessService::loadUpdateGate());
        runTask(ReaderSettings::instance().setSkin(ReaderSkin::green()));
        s.p.prefs().setInt("peers_count", 99);
        runTask(StatsService::init());
        // Sets 0.6, so the later 0.38 shows the wipe replaced the in-memory rate.
        TtsService::instance().setRate(0.6);
        s.open();
        QTest::mouseClick(s.screen->logoutButton(), Qt::LeftButton);
        AlertDialog* d = s.dialog();
        QVERIFY(d);
        s.clickAction(d, 0);
        QCOMPARE(s.snack(), QString("已退出登录"));
        // What the services copied from the store is gone with it (the wipe's own test covers them all).
        QCOMPARE(StatsService::cachedPeers(), std::nullopt);
        QCOMPARE(TtsService::instance().rate(), 0.38);
        QVERIFY(s.p.prefs().keys().isEmpty());
        QCOMPARE(s.p.secure.values.value("device_id"), QString("dev-1"));
        QCOMPARE(s.p.secure.values.value("dark_mode"), QString("false"));
        QVERIFY(!s.p.secure.values.contains("auth_token"));
        QCOMPARE(UpdateService::blockedCode(), qint64(0));
        QCOMPARE(AccessService::updateGateCode(), qint64(0));
        QCOMPARE(ReaderSettings::instance().skin().id, QString("paper"));
        // With api_base_url wiped, the live API base must fall back to the configured default
        // origin.
        QCOMPARE(AccessService::getApiBaseNow(), Platform::config().defaultOrigin);
        QCOMPARE(homeRefresh().value(), 1);
        QCOMPARE(profileRefresh().value(), 1);
    }

    void failedClearSaysSo() {
        Shown s;
        s.p.prefs().setString("reflection_stage_01_1.1_1", "[]");
        s.open();
        // Writes are made to fail only after open, so the screen loads normally and only the clear
        // fails.
        s.p.memoryPrefs()->failWrites = true;
        QTest::mouseClick(s.screen->logoutButton(), Qt::LeftButton);
        AlertDialog* d = s.dialog();
        QVERIFY(d);
        s.clickAction(d, 0);
        // Logout still completes, but the message reports that local content stayed.
        QCOMPARE(s.snack(), QString("已退出登录，但本机内容未能清除"));
        // Writes are restored before the check so the contains call reads a working store.
        s.p.memoryPrefs()->failWrites = false;
        QVERIFY(s.p.prefs().contains("reflection_stage_01_1.1_1"));
    }

    // Each row pairs a tile's objectName with the objectName of the page it must push.
    void entriesOpenTheirPages_data() {
        QTest::addColumn<QString>("tile");
        QTest::addColumn<QString>("page");
        QTest::newRow("privacy") << "privacyPolicyTile"
                                 << "privacyPolicyScreen";
        QTest::newRow("contact") << "contactTile"
                                 << "contactScreen";
        QTest::newRow("delete") << "deleteAccountTile"
                                << "accountDeleteScreen";
        QTest::newRow("records") << "myRecordsTile"
                                 << "myRecordsScreen";
        QTest::newRow("privacy note") << "privacyNoteTile"
                                      << "privacyNoteScreen";
    }
    void entriesOpenTheirPages() {
        QFETCH(QString, tile);
        QFETCH(QString, page);
        Shown s;
        s.open();
        // tap takes a const char*. The tile names are ASCII, so Latin-1 keeps them unchanged.
        s.tap(tile.toLatin1().constData());
        // Depth 2 means exactly one page was pushed on top of the settings screen.
        QCOMPARE(s.stack.depth(), 2);
        QCOMPARE(s.stack.top()->objectName(), page);
    }

    // Clear cache shows its confirmation but must leave stored data such as read_map in place.
    void clearCacheRemovesNothing() {
        Shown s;
        s.p.prefs().setString("read_map", "{}");
        s.open();
        s.tap("clearCacheTile");
        QCOMPARE(s.snack(), QString("缓存已清除"));
        QVERIFY(s.p.prefs().contains("read_map"));
    }
};

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestSettingsScreen)
#include "tst_settings_screen.moc"
