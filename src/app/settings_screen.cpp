/*
 * Builds the settings page: dark mode, update preferences, account and records links, and log-out.
 * Each action runs as a detached coroutine that takes a LifeToken watch before awaiting, and
 * leaves the widgets alone after any await once the page is destroyed; the destructor resets the
 * token first for that reason. Update settings are edited in a dialog on a shared copy and written
 * to UpdateService only on save, after which the tile subtitle is rebuilt from m_frequency and
 * m_onlyWifi. Dark-mode flips are counted so that only the latest one settles the switch.
 */
#include "app/settings_screen.h"

#include "app/record_page_builders.h"
#include "platform/platform.h"
#include "platform/url_opener.h"
#include "screens/account_delete_screen.h"
#include "screens/contact_screen.h"
#include "screens/page_parts.h"
#include "screens/privacy_note_screen.h"
#include "screens/privacy_policy_screen.h"
#include "services/dark_mode_flag.h"
#include "services/local_data_wipe.h"
#include "services/reader_settings.h"
#include "services/update_service.h"
#include "services/user_service.h"
#include "ui/alert_dialog.h"
#include "ui/app_dark_mode.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/icons.h"
#include "ui/list_tile.h"
#include "ui/navigation_stack.h"
#include "ui/refresh_notifier.h"
#include "ui/snack_bar.h"
#include "ui/text_look.h"
#include "ui/theme_colors.h"
#include "ui/theme_controller.h"
#include "ui/toggle_switch.h"

#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QUrl>
#include <QVBoxLayout>
#include <memory>

namespace lumavo {

namespace {

const QColor kAccent(0xFFD4A574);
const QColor kDanger(0xFFEF5350);
const QColor kRecords(0xFF8B7355);
const QColor kPrivacyNote(0xFF6B4FA0);

// These are parallel arrays: index i is at once the radio button's id, its stored value and its
// label. They must keep the same order and length, and updateSettingsContent's loop hard-codes
// that length as four.
const char16_t* const kFrequencies[] = {u"immediate", u"daily", u"weekly", u"manual"};
const char16_t* const kDialogLabels[] = {u"即时(每次打开检查)", u"每日检查", u"每周检查", u"仅手动检查"};

// The dialog's own copy: changing a row changes only this.
struct UpdateSettingsCopy {
    QString frequency;
    bool onlyWifi = true;
    bool autoInstall = false;
};

// Adds a card with a zero-spacing vertical layout to the column; tileIn relies on that layout
// being there.
Card* card(QVBoxLayout* column, const char* name) {
    auto* c = new Card;
    c->setObjectName(QString::fromLatin1(name));
    auto* l = new QVBoxLayout(c);
    l->setContentsMargins(0, 4, 0, 4);
    l->setSpacing(0);
    column->addWidget(c);
    return c;
}

ListTile* tileIn(Card* c, const char* name, const QString& icon, const QString& title,
                 const QString& subtitle = {}) {
    auto* t = new ListTile(icon, title, subtitle);
    t->setObjectName(QString::fromLatin1(name));
    c->layout()->addWidget(t);
    return t;
}

// The slot is connected with the switch itself as context, so it goes away along with the switch.
QWidget* switchRow(const QString& text, bool on, const char* name, std::function<void(bool)> changed) {
    auto* row = new QWidget;
    auto* l = new QHBoxLayout(row);
    l->setContentsMargins(0, 2, 0, 2);
    auto* label = new QLabel(text);
    label->setTextFormat(Qt::PlainText);
    l->addWidget(label, 1);
    auto* sw = new ToggleSwitch;
    sw->setObjectName(QString::fromLatin1(name));
    sw->setChecked(on);
    QObject::connect(sw, &ToggleSwitch::toggled, sw, std::move(changed));
    l->addWidget(sw);
    return row;
}

QWidget* updateSettingsContent(const std::shared_ptr<UpdateSettingsCopy>& copy) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("updateSettingsContent"));
    auto* l = new QVBoxLayout(content);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(4);
    auto* heading = new QLabel(QStringLiteral("检查频率"));
    heading->setTextFormat(Qt::PlainText);
    heading->setFont(TextLook::sized(15, true).font(heading->font()));
    l->addWidget(heading);
    auto* group = new QButtonGroup(content);
    for (int i = 0; i < 4; ++i) {
        auto* radio = new QRadioButton(QString::fromUtf16(kDialogLabels[i]));
        radio->setObjectName(QStringLiteral("frequency_") + QString::fromUtf16(kFrequencies[i]));
        // A stored value the dialog does not know selects none.
        radio->setChecked(copy->frequency == QString::fromUtf16(kFrequencies[i]));
        group->addButton(radio, i);
        l->addWidget(radio);
    }
    // idClicked reports the id given in addButton, so a click on button i writes kFrequencies[i].
    // Only a click writes, so an unknown stored value stays in the copy until the user picks a
    // button.
    QObject::connect(group, &QButtonGroup::idClicked, content,
                     [copy](int id) { copy->frequency = QString::fromUtf16(kFrequencies[id]); });
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    l->addWidget(line);
    l->addWidget(switchRow(QStringLiteral("仅在 WiFi 下自动下载"), copy->onlyWifi, "onlyWifiSwitch",
                           [copy](bool on) { copy->onlyWifi = on; }));
    l->addWidget(switchRow(QStringLiteral("自动安装更新"), copy->autoInstall, "autoInstallSwitch",
                           [copy](bool on) { copy->autoInstall = on; }));
    return content;
}

} // namespace

// Any value other than the three named ones, such as "daily" or "hourly", shows the daily label.
QString SettingsScreen::frequencyTileLabel(const QString& frequency) {
    if (frequency == u"immediate")
        return QStringLiteral("即时检查");
    if (frequency == u"weekly")
        return QStringLiteral("每周检查");
    if (frequency == u"manual")
        return QStringLiteral("仅手动检查");
    return QStringLiteral("每日检查");
}

// For ("weekly", false) this gives "频率: 每周检查 · 仅WiFi: 关".
QString SettingsScreen::updateSubtitle(const QString& frequency, bool onlyWifi) {
    return QStringLiteral("频率: ") + frequencyTileLabel(frequency) + QStringLiteral(" · 仅WiFi: ") +
           (onlyWifi ? QStringLiteral("开") : QStringLiteral("关"));
}

SettingsScreen::SettingsScreen(QWidget* parent)
    : Page(QStringLiteral("设置"), parent), m_darkSwitch(new ToggleSwitch),
      m_logout(makeButton(QStringLiteral("退出登录"), ButtonRole::Raised)) {
    setObjectName(QStringLiteral("settingsScreen"));
    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = PageParts::bodyScroll(QStringLiteral("settingsScroll"));
    outer->addWidget(scroll);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    // Transparent, so the page's background follows a theme switch.
    PageParts::setScrollContent(scroll, inner);

    Card* c1 = card(column, "settingsCardLook");
    ListTile* dark = tileIn(c1, "darkModeTile", QStringLiteral("dark_mode"), QStringLiteral("深色模式"),
                            QStringLiteral("适合夜间阅读，保护眼睛"));
    m_darkSwitch->setObjectName(QStringLiteral("darkModeSwitch"));
    m_darkSwitch->setActiveColor(kAccent);
    dark->setTrailing(m_darkSwitch);
    // A click anywhere on the tile clicks the switch, so both paths reach the same toggle slot.
    connect(dark, &ListTile::clicked, m_darkSwitch, &ToggleSwitch::click);
    connect(m_darkSwitch, &ToggleSwitch::clicked, this,
            [this](bool on) { detach(_toggleDarkMode(on), "dark mode switch"); });

    Card* c2 = card(column, "settingsCardUpdate");
    m_updateTile = tileIn(c2, "autoUpdateTile", QStringLiteral("system_update"), QStringLiteral("自动更新"),
                          updateSubtitle(m_frequency, m_onlyWifi));
    m_updateTile->setArrow();
    connect(m_updateTile, &ListTile::clicked, this,
            [this] { detach(_showUpdateSettings(), "update settings"); });
    ListTile* check = tileIn(c2, "checkUpdateTile", QStringLiteral("update"), QStringLiteral("检查更新"),
                             QStringLiteral("手动检查是否有新版本"));
    QLabel* refresh = Icons::label(u"refresh", 20, ThemeController::current().textColor(TextRole::BodySmall));
    ThemeColors::setIcon(refresh, ThemeColors::text(TextRole::BodySmall));
    check->setTrailing(refresh);
    connect(check, &ListTile::clicked, this, [this] { detach(_manualCheckUpdate(), "manual update check"); });
    ListTile* cache =
        tileIn(c2, "clearCacheTile", QStringLiteral("delete_outline"), QStringLiteral("清除缓存"));
    auto* note = new QLabel(QStringLiteral("点击清除"));
    note->setTextFormat(Qt::PlainText);
    TextLook::setColor(note, QColor(0xFF9E9E9E));
    cache->setTrailing(note);
    // Nothing stored is removed: there is no cache of its own to clear.
    connect(cache, &ListTile::clicked, this, [this] { SnackBar::show(this, QStringLiteral("缓存已清除")); });

    Card* c3 = card(column, "settingsCardAccount");
    ListTile* privacy =
        tileIn(c3, "privacyPolicyTile", QStringLiteral("privacy_tip"), QStringLiteral("隐私政策"));
    privacy->setArrow();
    connect(privacy, &ListTile::clicked, this, [this] { open(new PrivacyPolicyScreen); });
    ListTile* contact = tileIn(c3, "contactTile", QStringLiteral("mail_outline"), QStringLiteral("联系我们"));
    contact->setArrow();
    connect(contact, &ListTile::clicked, this, [this] { open(new ContactScreen); });
    ListTile* del =
        tileIn(c3, "deleteAccountTile", QStringLiteral("delete_forever"), QStringLiteral("注销账号"));
    del->setIconColor(kDanger);
    del->setTitleColor(kDanger);
    del->setArrow(kDanger);
    connect(del, &ListTile::clicked, this, [this] { open(new AccountDeleteScreen); });

    Card* c4 = card(column, "settingsCardRecords");
    ListTile* records = tileIn(c4, "myRecordsTile", QStringLiteral("folder"), QStringLiteral("我的记录"),
                               QStringLiteral("祷告 · 行动计划 · 心得 · 批注 · 脚印 · 反思，全部只存本机"));
    records->setIconColor(kRecords);
    records->setArrow();
    connect(records, &ListTile::clicked, this, [this] { open(makeRecordHub()); });
    ListTile* mine = tileIn(c4, "privacyNoteTile", QStringLiteral("lock"), QStringLiteral("写下的都只属于你"),
                            QStringLiteral("为什么这些文字只存在你的手机里 · 请先看这一页"));
    mine->setIconColor(kPrivacyNote);
    mine->setArrow();
    connect(mine, &ListTile::clicked, this, [this] { open(new PrivacyNoteScreen); });

    column->addSpacing(12); // 24 below the last card with the column's spacing
    m_logout->setObjectName(QStringLiteral("logoutButton"));
    m_logout->setStyleSheet(QStringLiteral("QPushButton { background: #EF5350; color: white; }"));
    m_logout->setMinimumHeight(44);
    connect(m_logout, &QPushButton::clicked, this, [this] { detach(_logout(), "log-out"); });
    column->addWidget(m_logout);
    column->addStretch(1);

    // Both loads start together and finish independently. Until they do, the switch and the tile
    // show the defaults.
    detach(_loadDarkMode(), "settings: dark mode");
    detach(_loadUpdateSettings(), "settings: update settings");
}

SettingsScreen::~SettingsScreen() {
    // Resetting first marks every pending coroutine's watch dead before any member is destroyed.
    m_life.reset();
}

ListTile* SettingsScreen::tile(const QString& objectName) const {
    return findChild<ListTile*>(objectName);
}

void SettingsScreen::open(QWidget* page) {
    // Without an enclosing stack nobody would own the page, so it is deleted.
    if (NavigationStack* stack = NavigationStack::of(this))
        stack->push(page);
    else
        delete page;
}

void SettingsScreen::showUpdateValues() {
    m_updateTile->setSubtitle(updateSubtitle(m_frequency, m_onlyWifi));
}

QCoro::Task<void> SettingsScreen::_loadDarkMode() {
    const LifeToken::Watch life = m_life.watch();
    bool dark = false;
    try {
        dark = co_await DarkModeFlag::read();
    } catch (const std::exception&) {
        // A failed read shows the switch as off.
        dark = false;
    }
    if (!life.alive())
        co_return;
    m_darkMode = dark;
    m_darkSwitch->setChecked(dark);
}

QCoro::Task<void> SettingsScreen::_loadUpdateSettings() {
    const LifeToken::Watch life = m_life.watch();
    QString frequency = QStringLiteral("daily");
    bool onlyWifi = true;
    // Both reads share one try. If the frequency is read and the Wi-Fi read then throws, the
    // frequency that was read is kept and onlyWifi stays true.
    try {
        frequency = co_await UpdateService::getFrequency();
        onlyWifi = co_await UpdateService::getOnlyWifi();
    } catch (const std::exception&) {
    }
    if (!life.alive())
        co_return;
    m_frequency = frequency;
    m_onlyWifi = onlyWifi;
    showUpdateValues();
}

QCoro::Task<void> SettingsScreen::_toggleDarkMode(bool value) {
    const LifeToken::Watch life = m_life.watch();
    // Only the last flip of the switch settles the switch and the skin: an earlier one can end later.
    const quint64 mine = ++m_darkToggles;
    // The member and the switch change before the write, so the flip shows at once; a failure
    // below reverts both.
    m_darkMode = value;
    m_darkSwitch->setChecked(value);
    bool failed = false;
    try {
        // The root's toggle writes the flag and then switches the theme; without a root only the flag is
        // written. (The slot holds the same toggle that LumavoApp::of reaches, without this layer
        // depending on the app's.)
        if (DarkModeToggle toggle = appDarkModeToggle())
            co_await toggle(value);
        else
            co_await DarkModeFlag::write(value);
    } catch (const std::exception&) {
        failed = true;
    }
    // Once the page is gone this check is false whatever the counter says, so a successful write
    // still goes on to store the skin.
    if (life.alive() && mine != m_darkToggles)
        co_return;
    if (failed) {
        if (life.alive()) {
            // Reverting to !value restores the state from before this flip, and the snack bar asks
            // for a retry.
            m_darkMode = !value;
            m_darkSwitch->setChecked(!value);
            SnackBar::show(this, QStringLiteral("深色模式切换失败，请重试"));
        }
        co_return;
    }
    try {
        // The reader skin follows only a write that succeeded: night for dark, paper for light.
        co_await ReaderSettings::instance().setSkin(value ? ReaderSkin::night() : ReaderSkin::paper());
    } catch (const std::exception&) {
        // The skin is in effect for this run even when it could not be stored.
    }
}

QCoro::Task<void> SettingsScreen::_showUpdateSettings() {
    const LifeToken::Watch life = m_life.watch();
    auto copy = std::make_shared<UpdateSettingsCopy>();
    try {
        copy->frequency = co_await UpdateService::getFrequency();
        copy->onlyWifi = co_await UpdateService::getOnlyWifi();
        copy->autoInstall = co_await UpdateService::getAutoInstall();
    } catch (const std::exception&) {
        // A failure partway keeps the values already read and resets only the frequency. Values
        // not yet read keep their defaults, onlyWifi true and autoInstall false.
        copy->frequency = QStringLiteral("daily");
    }
    if (!life.alive())
        co_return;
    // Index 0 is cancel and index 1 is save; any other result leaves the stored settings as they
    // are.
    QList<AlertAction> actions{{QStringLiteral("取消")}, {QStringLiteral("保存"), ButtonRole::Raised}};
    const int choice = co_await AlertDialog::show(this, QStringLiteral("自动更新设置"),
                                                  updateSettingsContent(copy), actions);
    if (choice != 1)
        co_return;
    bool saved = true;
    try {
        // The three writes run in order. If a later one throws, the earlier ones stay stored,
        // while the tile keeps its old subtitle and a retry message shows.
        co_await UpdateService::setFrequency(copy->frequency);
        co_await UpdateService::setOnlyWifi(copy->onlyWifi);
        co_await UpdateService::setAutoInstall(copy->autoInstall);
    } catch (const std::exception&) {
        saved = false;
    }
    if (!life.alive())
        co_return;
    if (!saved) {
        SnackBar::show(this, QStringLiteral("更新设置保存失败，请重试"));
        co_return;
    }
    m_frequency = copy->frequency;
    m_onlyWifi = copy->onlyWifi;
    showUpdateValues();
    SnackBar::show(this, QStringLiteral("更新设置已保存"));
}

QCoro::Task<void> SettingsScreen::_manualCheckUpdate() {
    const LifeToken::Watch life = m_life.watch();
    const UpdateService::CheckOutcome outcome = co_await UpdateService::check(true);
    if (!life.alive())
        co_return;
    if (outcome.failed) {
        SnackBar::show(this, QStringLiteral("检查更新失败，请检查网络后重试"));
        co_return;
    }
    const UpdateInfo& info = outcome.info;
    if (!info.available) {
        SnackBar::show(this, QStringLiteral("当前已是最新版本"));
        co_return;
    }
    // A missing version name and missing release notes both become empty strings, and empty notes
    // are replaced by a generic message.
    const QString notes = info.releaseNotes.value_or(QString());
    QList<AlertAction> actions{{QStringLiteral("以后再说")},
                               {QStringLiteral("立即更新"), ButtonRole::Raised}};
    const int choice = co_await AlertDialog::show(
        this, QStringLiteral("发现新版本 v") + info.versionName.value_or(QString()),
        notes.isEmpty() ? QStringLiteral("有新版本可用，建议尽快更新。") : notes, actions);
    if (!life.alive() || choice != 1)
        co_return;
    // Only choice 1, the update button, goes on to open the download address.
    co_await _openUpdateUrl(info.downloadUrl);
}

QCoro::Task<void> SettingsScreen::_openUpdateUrl(std::optional<QString> url) {
    // No life watch is taken here: its caller awaits it right after a life check, and it has no
    // await of its own, so it finishes before the page can go.
    if (!url || url->isEmpty()) {
        SnackBar::show(this, QStringLiteral("下载地址为空"));
        co_return;
    }
    // Only an https address goes to the browser: the reply could name any scheme.
    if (!UpdateService::isSecureAddress(*url)) {
        SnackBar::show(this, QStringLiteral("下载地址不安全，已中止（仅允许 https）"));
        co_return;
    }
    // StrictMode makes a malformed address fail to parse instead of being corrected. A false
    // result from open shows a failure message.
    if (!Platform::urlOpener().open(QUrl(*url, QUrl::StrictMode)))
        SnackBar::show(this, QStringLiteral("打开下载链接失败"));
}

QCoro::Task<void> SettingsScreen::_logout() {
    const LifeToken::Watch life = m_life.watch();
    const QString text =
        QStringLiteral("退出登录只会清除你在本机的登录身份（账号）。\n\n") +
        QStringLiteral(
            "「我的记录」里的祷告、心得、批注、脚印、反思、行动计划仅保存在本机、不会上传服务器，默认会为你"
            "保留；换手机或重装 App 前，可先到「我的记录」页右上角导出备份、在另一台设备一键导入。\n\n") +
        QStringLiteral("是否保留本机上的个人内容？");
    // Index 0 wipes all local content and index 1 keeps it. A negative choice returns without
    // logging out.
    QList<AlertAction> actions{{.text = QStringLiteral("清除全部"), .destructive = true},
                               {QStringLiteral("保留个人内容"), ButtonRole::Raised}};
    const int choice = co_await AlertDialog::show(this, QStringLiteral("退出登录"), text, actions);
    if (!life.alive() || choice < 0)
        co_return;
    bool cleared = true;
    // Keeping content calls only UserService::logout, and cleared stays true on this path.
    if (choice == 1) {
        co_await UserService::logout();
    } else {
        // The current theme comes from ThemeController when one exists, otherwise from the last
        // value this page loaded or set, and it is passed to the wipe.
        const bool dark = ThemeController::instance() ? ThemeController::instance()->isDark() : m_darkMode;
        try {
            co_await LocalDataWipe::wipeAll(dark);
        } catch (const std::exception&) {
            cleared = false;
        }
        // The home view is told to reload after every wipe attempt, whether or not it succeeded.
        homeRefresh().bump();
    }
    // Bumped on both paths and before the life check, so the profile tab reloads even when this
    // page is already gone.
    profileRefresh().bump();
    if (!life.alive())
        co_return;
    SnackBar::show(this,
                   cleared ? QStringLiteral("已退出登录") : QStringLiteral("已退出登录，但本机内容未能清除"));
}

} // namespace lumavo
