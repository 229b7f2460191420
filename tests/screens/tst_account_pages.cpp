/*
 * Widget tests for the account pages: the logo widget, the privacy note, the privacy policy, the
 * contact page and account deletion. The Deleting fixture starts a fake HTTP service that answers
 * the delete endpoint with a given reply. It also seeds the secure store with a device id, a
 * dark-mode flag and an auth token, and the preferences with a read map, a reflection entry and a
 * skin. It places a MainScreen at the root with an AccountDeleteScreen pushed over it. Deletion
 * tests tick the confirm box, click delete, spin the event loop until a dialog or wipeFinished
 * appears, and then check what stored data survives and where the stack ends up.
 */
#include "app/main_screen.h"
#include "platform/platform.h"
#include "screens/account_delete_screen.h"
#include "screens/contact_screen.h"
#include "screens/privacy_note_screen.h"
#include "screens/privacy_policy_screen.h"
#include "services/access_service.h"
#include "services/reader_settings.h"
#include "services/tts_service.h"
#include "services/update_service.h"
#include "support/fake_service.h"
#include "support/flush_posted_events.h"
#include "support/prepare_widget_tests.h"
#include "support/run_task.h"
#include "support/test_platform.h"
#include "ui/alert_dialog.h"
#include "ui/app_bar.h"
#include "ui/navigation_stack.h"
#include "ui/refresh_notifier.h"
#include "ui/snack_bar.h"
#include "widgets/ambrel_logo.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// One path serves both for registering the fake reply and for reading back the recorded requests.
const char* const kDelete = "/api/v1/account/delete";

// The main screen as the app's first page, with the deletion page pushed over it.
struct Deleting {
    TestPlatform p;
    NavigationStack stack;
    MainScreen* main = nullptr;
    AccountDeleteScreen* page = nullptr;

    // Each test gives the reply the delete request will get: a JSON status, or a closed
    // connection.
    explicit Deleting(const FakeReply& reply) {
        FakeService& svc = p.startService();
        svc.on("POST", kDelete, reply);
        p.secure.values = {{"device_id", "dev-1"}, {"dark_mode", "false"}, {"auth_token", "tok.en.x"}};
        p.prefs().setString(AccessService::kReadMapKey, uR"({"stage_01.1.2":100})"_s);
        p.prefs().setString(u"reflection_stage_01_1.2_1"_s, u"[]"_s);
        p.prefs().setString(ReaderSettings::skinKey, u"green"_s);
        // Loading the reader settings makes the service pick up the seeded green skin, so the
        // later check that the skin went back to paper means something.
        runTask(ReaderSettings::instance().load(false));
        stack.resize(420, 860);
        main = new MainScreen;
        stack.push(main);
        stack.show();
        page = new AccountDeleteScreen;
        stack.push(page);
        QCoreApplication::processEvents();
    }
    // The stack is a plain member and deletes its pages itself; only posted events are left to
    // flush.
    ~Deleting() { flushPostedEvents(); }
    AlertDialog* dialog() const { return stack.findChild<AlertDialog*>(); }
    QString snack() const {
        // The const_cast is needed because SnackBar::current takes a non-const stack while snack()
        // is const.
        SnackBar* bar = SnackBar::current(const_cast<NavigationStack*>(&stack));
        return bar ? bar->text() : QString();
    }
};

} // namespace

class TestAccountPages : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { prepareWidgetTests(); }
    void cleanup() { flushPostedEvents(); }

    // A plain logo is exactly its diameter square. A glowing one grows beyond the diameter to fit
    // its shadow, while its circle stays 52 by 52.
    void logoGlowsOnlyWhenAsked() {
        TestPlatform p;
        AmbrelLogo plain(30, false);
        QVERIFY(plain.hasImage());
        QCOMPARE(plain.size(), QSize(30, 30));
        QCOMPARE(plain.circleRect(), QRectF(0, 0, 30, 30));
        AmbrelLogo glowing(52, true);
        QVERIFY(glowing.width() > 52 && glowing.height() > 52);
        QCOMPARE(glowing.circleRect().size(), QSizeF(52, 52));
        // The shadow falls downwards: more room below the circle than above it.
        QVERIFY(glowing.height() - glowing.circleRect().bottom() > glowing.circleRect().top());
    }

    void privacyNote() {
        TestPlatform p;
        PrivacyNoteScreen page;
        QCOMPARE(page.appBar()->title(), u"写下的都只属于你"_s);
        // The app bar color is compared as an exact ARGB value.
        QCOMPARE(page.appBar()->background(), QColor::fromRgba(0xFF8B7355));
        QVERIFY(page.findChild<AmbrelLogo*>());
        QVERIFY(page.findChild<AmbrelLogo*>()->glows());
        QCOMPARE(page.findChild<AmbrelLogo*>()->diameter(), 52.0);
        QStringList titles;
        for (auto* l : page.findChildren<QLabel*>(u"privacyNotePointTitle"_s))
            titles << l->text();
        QCOMPARE(titles, (QStringList{u"只落在你这台设备上"_s, u"我们看不到"_s, u"不与任何人共享"_s,
                                      u"随时可以擦掉"_s, u"要搬家也是你自己决定"_s}));
        // Nothing promises a QR code the app does not have.
        // Nothing promises a QR code or a scan the app does not have; the backup is pasted.
        bool pasted = false;
        // Every label on the page is scanned for the banned wording, and at least one must mention
        // pasting to another device.
        for (auto* l : page.findChildren<QLabel*>()) {
            QVERIFY2(!l->text().contains(u"二维码"_s), qPrintable(l->text()));
            QVERIFY2(!l->text().contains(u"扫给"_s), qPrintable(l->text()));
            pasted = pasted || l->text().contains(u"粘贴到另一台设备"_s);
        }
        QVERIFY(pasted);
        QCOMPARE(page.findChild<QLabel*>(u"privacyNoteFooter"_s)->text(),
                 u"这一页说的每一句，都可以在代码里对上。"_s);
    }

    void privacyPolicyBodiesAreTrimmed() {
        TestPlatform p;
        PrivacyPolicyScreen page;
        QCOMPARE(page.appBar()->title(), u"隐私政策"_s);
        const auto titles = page.findChildren<QLabel*>(u"privacyPolicySectionTitle"_s);
        const auto bodies = page.findChildren<QLabel*>(u"privacyPolicySectionBody"_s);
        // The policy has 11 sections, each with one title label and one body label, in source
        // order.
        QCOMPARE(titles.size(), 11);
        QCOMPARE(bodies.size(), 11);
        QCOMPARE(titles.first()->text(), u"一、我们收集的信息"_s);
        QCOMPARE(titles.last()->text(), u"十一、联系我们"_s);
        // Each source body ends with a newline, but its label shows the trimmed text, so no label
        // ends in whitespace.
        for (int k = 0; k < 11; ++k) {
            QVERIFY(PrivacyPolicyScreen::sections()[k].body.endsWith(u'\n'));
            QCOMPARE(bodies[k]->text(), PrivacyPolicyScreen::sections()[k].body.trimmed());
            QVERIFY(!bodies[k]->text().back().isSpace());
        }
        // Index 7 is the eighth section.
        QCOMPARE(bodies[7]->text(),
                 u"我们的服务主要面向成年人。如您未满 18 周岁，请在监护人陪同与同意下使用本应用。"_s);
        // Export and import do read the clipboard when the user asks.
        QVERIFY(!bodies[0]->text().contains(u"不读取剪贴板"_s));
        QVERIFY(bodies[0]->text().contains(u"只在您导出或导入备份时读取剪贴板"_s));
    }

    // The config is replaced before the page is built, because the page reads it when it is
    // constructed.
    void contactShowsTheBuildSettings() {
        TestPlatform p;
        AppConfig config = Platform::config();
        config.supportEmail = u"help@example.org"_s;
        config.wechatAccount = u"<b>路灯</b>"_s;
        p.setConfig(config);
        ContactScreen page;
        QCOMPARE(page.appBar()->title(), u"联系我们"_s);
        QCOMPARE(page.emailLabel()->text(), u"help@example.org"_s);
        QCOMPARE(page.wechatLabel()->text(), u"<b>路灯</b>"_s);
        // The second contact label uses PlainText, so markup in the configured value shows
        // literally.
        QCOMPARE(page.wechatLabel()->textFormat(), Qt::PlainText);
        config.supportEmail.clear();
        p.setConfig(config);
        // A fresh page is needed to see the cleared email, which falls back to notSetText.
        ContactScreen unset;
        QCOMPARE(unset.emailLabel()->text(), ContactScreen::notSetText());
    }

    // The delete button is enabled only while the box is checked, and calling _doDelete with the
    // box unchecked sends no request.
    void buttonFollowsTheBox() {
        Deleting d(FakeReply::json(200, "{}"));
        QPushButton* button = d.page->deleteButton();
        QVERIFY(!button->isEnabled());
        // Not checked: nothing happens.
        test::runTask(d.page->_doDelete());
        QVERIFY(d.p.service().requestsTo(kDelete).isEmpty());
        d.page->confirmBox()->click();
        QVERIFY(button->isEnabled());
        d.page->confirmBox()->click();
        QVERIFY(!button->isEnabled());
        // "取消，返回 App" closes the page.
        QTest::mouseClick(d.page->findChild<QPushButton*>(u"accountDeleteCancel"_s), Qt::LeftButton);
        // Cancelling pops the deletion page, leaving only the main screen.
        QCOMPARE(d.stack.depth(), 1);
    }

    // One message, in the dialog: without the service's word it says that the account may remain, and no
    // snack bar says something else beside it.
    void deletion_data() {
        QTest::addColumn<int>("status"); // 0: the connection closes unanswered
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        const QString done = u"您的本地数据已清除。\n如需重新使用，请重新打开 App。"_s;
        QTest::newRow("200") << 200 << u"账号已注销"_s << done;
        // A server error and a dropped connection show the same title and offlineMessage; only a
        // 200 confirms the account's removal.
        QTest::newRow("500") << 500 << u"本机数据已清除"_s << AccountDeleteScreen::offlineMessage();
        QTest::newRow("offline") << 0 << u"本机数据已清除"_s << AccountDeleteScreen::offlineMessage();
    }
    void deletion() {
        QFETCH(int, status);
        QFETCH(QString, title);
        QFETCH(QString, text);
        Deleting d(status ? FakeReply::json(status, "{}") : FakeReply::close());
        // Spies catch the reload requests sent to the home and profile pages after the wipe.
        QSignalSpy home(&homeRefresh(), &RefreshNotifier::changed);
        QSignalSpy profile(&profileRefresh(), &RefreshNotifier::changed);
        d.page->confirmBox()->click();
        QTest::mouseClick(d.page->deleteButton(), Qt::LeftButton);
        QVERIFY(d.page->isDeleting());
        // The page enters its deleting state and disables the button synchronously on the click.
        QVERIFY(!d.page->deleteButton()->isEnabled());
        QVERIFY(TestPlatform::spinUntil([&] { return d.dialog() != nullptr; }));
        // Qt sends a POST again once when the connection closes before any answer.
        QVERIFY(!d.p.service().requestsTo(kDelete).isEmpty());
        // The request carries the stored auth token as a Bearer header.
        QCOMPARE(d.p.service().requestsTo(kDelete).first().header("Authorization"),
                 QByteArray("Bearer tok.en.x"));
        AlertDialog* dialog = d.dialog();
        QCOMPARE(dialog->title(), title);
        auto* label = dialog->findChild<QLabel*>(u"alertDialogText"_s);
        QVERIFY(label);
        QCOMPARE(label->text(), text);
        // The dialog is the only message, so no snack bar is showing.
        QCOMPARE(d.snack(), QString());
        // Everything stored is gone; the device id and the dark-mode flag stay.
        // (The home page, told to reload, records today's opening again.)
        for (const QString& key :
             {AccessService::kReadMapKey, u"reflection_stage_01_1.2_1"_s, ReaderSettings::skinKey})
            QVERIFY2(!d.p.prefs().contains(key), qPrintable(key));
        QCOMPARE(d.p.secure.values.keys(), (QList<QString>{u"dark_mode"_s, u"device_id"_s}));
        // The reader settings service no longer holds the green skin and is back on paper.
        QCOMPARE(ReaderSettings::instance().skin().id, ReaderSkin::paper().id);
        QVERIFY(home.count() >= 1);
        QVERIFY(profile.count() >= 1);
        // A tap beside it does not close it; "好的" leads back to the main screen.
        QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
        QCoreApplication::processEvents();
        QCOMPARE(d.dialog(), dialog);
        QTest::mouseClick(dialog->actionButton(0), Qt::LeftButton);
        // Confirming the dialog pops back until only the main screen is left, and the access
        // snapshot's read map is empty.
        QVERIFY(TestPlatform::spinUntil([&] { return d.stack.depth() == 1; }));
        QCOMPARE(d.stack.top(), d.main);
        QVERIFY(runTask(AccessService::localSnapshot()).readMap.isEmpty());
    }

    // What the services copied from the store goes with it (the wipe's own test covers them all).
    void deletionResetsWhatTheServicesKept() {
        // The seeded blocked code 150 is loaded into UpdateService, and the speech rate is set to
        // 0.6. After the wipe they must read 0 and 0.38 rather than the copies taken before.
        Deleting d(FakeReply::json(200, "{}"));
        d.p.prefs().setInt(UpdateService::kBlockedCodeKey, 150);
        runTask(UpdateService::loadGate());
        TtsService::instance().setRate(0.6);
        QSignalSpy finished(d.page, &AccountDeleteScreen::wipeFinished);
        d.page->confirmBox()->click();
        QTest::mouseClick(d.page->deleteButton(), Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return finished.count() == 1; }));
        QCOMPARE(UpdateService::blockedCode(), qint64(0));
        QCOMPARE(TtsService::instance().rate(), 0.38);
    }

    void failingWipeGivesTheButtonBack() {
        Deleting d(FakeReply::json(200, "{}"));
        // Making every preference write fail makes the local wipe fail.
        d.p.memoryPrefs()->failWrites = true;
        QSignalSpy finished(d.page, &AccountDeleteScreen::wipeFinished);
        d.page->confirmBox()->click();
        // The expected debug line is registered before the click, because the failure is logged
        // during the wipe.
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"^account deletion: local data not cleared"_s));
        QTest::mouseClick(d.page->deleteButton(), Qt::LeftButton);
        QVERIFY(TestPlatform::spinUntil([&] { return finished.count() == 1; }));
        // wipeFinished reports false, and the page restores its button text and state, shows
        // wipeFailedMessage and stays on top without a dialog.
        QCOMPARE(finished.first().first().toBool(), false);
        QVERIFY(!d.dialog());
        QVERIFY(!d.page->isDeleting());
        QVERIFY(d.page->deleteButton()->isEnabled());
        QCOMPARE(d.page->deleteButton()->text(), u"确认注销账号"_s);
        QCOMPARE(d.snack(), AccountDeleteScreen::wipeFailedMessage());
        QCOMPARE(d.stack.top(), d.page);
        // Nothing was lost from the store.
        QVERIFY(d.p.prefs().contains(AccessService::kReadMapKey));
        // Writes are allowed again before the fixture is torn down.
        d.p.memoryPrefs()->failWrites = false;
    }
};

QTEST_MAIN(TestAccountPages)
#include "tst_account_pages.moc"
