/*
 * Builds the page that explains account deletion and runs it, behind a check box that gates a red
 * button. The box writes m_confirmed, and _refreshButton works out the button's enabled state, its
 * label and its spinner from m_confirmed and m_deleting. _doDelete first asks the service to
 * delete the account. It then wipes local data whatever the service answered, and touches the page
 * again only if its LifeToken watch still reports the page alive. A successful wipe ends in a
 * non-dismissible dialog that pops the stack to its first page. A failed wipe re-enables the
 * button and shows a snack bar.
 */
#include "screens/account_delete_screen.h"

#include "screens/page_parts.h"
#include "services/access_service.h"
#include "services/local_data_wipe.h"
#include "ui/alert_dialog.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/icons.h"
#include "ui/navigation_stack.h"
#include "ui/progress_ring.h"
#include "ui/refresh_notifier.h"
#include "ui/snack_bar.h"
#include "ui/theme_colors.h"
#include "ui/theme_controller.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

namespace {

constexpr auto kAppFont = PageParts::LabelFont::App;
constexpr QRgb kRed = 0xFFD32F2F;
constexpr QRgb kDisabled = 0xFFE0E0E0;

// Every text on this page is an app-font label with word wrap on, so long lines break inside the
// column instead of widening it.
QLabel* wrapped(const QString& text, qreal px, bool bold, const QColor& color, const char* name = nullptr) {
    QLabel* l = PageParts::label(text, px, bold, kAppFont, color, name);
    l->setWordWrap(true);
    return l;
}

// `ink` is the texts' colour in each look.
Card* listCard(const QColor& fill, const QString& heading, const QStringList& lines,
               const ThemeColors::Pick& ink, const char* name) {
    auto* card = new Card;
    card->setObjectName(QLatin1String(name));
    // An invalid fill, as the alternatives card passes with {}, leaves the Card's own colour in
    // place.
    if (fill.isValid())
        card->setColor(fill);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    // The labels are created with an invalid colour; ThemeColors::setText with `ink` then gives
    // them their colour in each look.
    QLabel* head = wrapped(heading, 15, true, {});
    ThemeColors::setText(head, ink);
    layout->addWidget(head);
    for (const QString& line : lines) {
        QLabel* l = wrapped(line, 14, false, {});
        ThemeColors::setText(l, ink);
        layout->addWidget(l);
    }
    return card;
}

} // namespace

QString AccountDeleteScreen::offlineMessage() {
    return QStringLiteral(
        "账号还没有在服务器上注销。\n若需彻底注销账号，请联网后重试，否则重开 App 仍会恢复。");
}

QString AccountDeleteScreen::wipeFailedMessage() {
    return QStringLiteral("本机数据未能清除，请稍后再试。");
}

AccountDeleteScreen::AccountDeleteScreen(QWidget* parent) : Page(QStringLiteral("注销账号"), parent) {
    setObjectName(QStringLiteral("accountDeleteScreen"));
    const Theme& theme = ThemeController::current();
    const QColor ink = theme.colorScheme.onSurface;
    // These colours come from the theme current at construction. The ThemeColors::setText calls
    // below attach per-look colours, with ink(0.65) matching muted's 0.65 alpha.
    QColor muted = ink;
    muted.setAlphaF(0.65f);

    QScrollArea* scroll = PageParts::bodyScroll(QStringLiteral("accountDeleteScroll"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("accountDeleteContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(24, 24, 24, 24);
    column->setSpacing(0);

    column->addWidget(Icons::label(u"warning_amber", 56, QColor::fromRgba(kRed)), 0, Qt::AlignHCenter);
    column->addSpacing(12);
    QLabel* heading = wrapped(QStringLiteral("注销账号"), 22, true, ink, "accountDeleteHeading");
    heading->setAlignment(Qt::AlignHCenter);
    ThemeColors::setText(heading, ThemeColors::ink());
    column->addWidget(heading);
    column->addSpacing(6);
    QLabel* caution =
        wrapped(QStringLiteral("此操作不可逆，请谨慎操作"), 14, false, muted, "accountDeleteCaution");
    caution->setAlignment(Qt::AlignHCenter);
    ThemeColors::setText(caution, ThemeColors::ink(0.65));
    column->addWidget(caution);
    column->addSpacing(24);

    // The warning card keeps its light red on a dark theme too, so its text stays dark.
    column->addWidget(
        listCard(QColor::fromRgba(0xFFFFEBEE), QStringLiteral("⚠️ 注销后将发生："),
                 {QStringLiteral("• 您的账号将无法登录"), QStringLiteral("• 阅读进度将无法恢复"),
                  QStringLiteral("• 所有笔记和收藏将被删除"),
                  QStringLiteral("• 我们将依据法规保留您的账号注销记录（用于合规目的）")},
                 ThemeColors::lightDark(QColor(0xFF3E2723), QColor(0xFF3E2723)), "accountDeleteEffects"));
    column->addSpacing(16);
    column->addWidget(listCard({}, QStringLiteral("💡 如遇以下情况，建议先联系我们："),
                               {QStringLiteral("• 想换一个账号 → 无需注销，可联系我们为你合并账号"),
                                QStringLiteral("• 只是想休息 → 可以不注销，直接暂停使用")},
                               ThemeColors::ink(), "accountDeleteAlternatives"));
    column->addSpacing(20);

    m_box = new QCheckBox(QStringLiteral("我已知晓上述影响，确认注销"));
    m_box->setObjectName(QStringLiteral("accountDeleteConfirm"));
    m_box->setFont(PageParts::appFont(14, false));
    // Each toggle stores the new state and derives the button again, so unchecking the box
    // disables the button at once.
    connect(m_box, &QCheckBox::toggled, this, [this](bool on) {
        m_confirmed = on;
        _refreshButton();
    });
    column->addWidget(m_box);
    column->addSpacing(16);

    m_delete = new QPushButton(QStringLiteral("确认注销账号"));
    m_delete->setObjectName(QStringLiteral("accountDeleteButton"));
    m_delete->setFont(PageParts::appFont(15, true));
    m_delete->setCursor(Qt::PointingHandCursor);
    m_delete->setStyleSheet(
        QStringLiteral("QPushButton{background:%1;color:white;border:none;border-radius:8px;padding:14px 0;}"
                       "QPushButton:disabled{background:%2;color:%3;}")
            .arg(QColor::fromRgba(kRed).name(), QColor::fromRgba(kDisabled).name(),
                 QColor::fromRgba(0xFF9E9E9E).name()));
    // The layout inside the button holds the spinner centred over its face; _refreshButton shows
    // the spinner only while a deletion runs.
    auto* buttonLayout = new QHBoxLayout(m_delete);
    buttonLayout->setContentsMargins(0, 0, 0, 0);
    m_spinner = new ProgressRing(20, 2);
    m_spinner->setObjectName(QStringLiteral("accountDeleteSpinner"));
    m_spinner->setColor(Qt::white);
    m_spinner->hide();
    buttonLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    // The coroutine is started detached. Its own guard makes a second click during a running
    // deletion return at once.
    connect(m_delete, &QPushButton::clicked, this, [this] { detach(_doDelete(), "account deletion"); });
    column->addWidget(m_delete);
    column->addSpacing(8);

    QPushButton* cancel = makeButton(QStringLiteral("取消，返回 App"), ButtonRole::Text);
    cancel->setObjectName(QStringLiteral("accountDeleteCancel"));
    connect(cancel, &QPushButton::clicked, this, [this] { back(); });
    column->addWidget(cancel, 0, Qt::AlignHCenter);
    column->addStretch(1);

    PageParts::setScrollContent(scroll, content);
    setBody(scroll);
    // m_confirmed starts false, so this first call leaves the button disabled with its normal
    // label.
    _refreshButton();
}

AccountDeleteScreen::~AccountDeleteScreen() {
    // Resetting the token makes every watch held by a suspended _doDelete report not alive, so the
    // coroutine returns before touching this page's widgets.
    m_life.reset();
}

void AccountDeleteScreen::_refreshButton() {
    m_delete->setEnabled(m_confirmed && !m_deleting);
    // While deleting, the spinner stands in for the label; the button keeps its size.
    m_delete->setText(m_deleting ? QString() : QStringLiteral("确认注销账号"));
    m_spinner->setVisible(m_deleting);
}

QCoro::Task<void> AccountDeleteScreen::_doDelete() {
    // The guard repeats the button's rule because _doDelete is public and can be called without
    // the button.
    if (!m_confirmed || m_deleting)
        co_return;
    // The watch is taken before the first suspension, so every later alive() check refers to this
    // page.
    const LifeToken::Watch life = m_life.watch();
    m_deleting = true;
    _refreshButton();
    // The theme is read before any await and handed to the wipe, so a theme change during the
    // service call does not affect it.
    const bool isDark = ThemeController::current().isDark();

    // If the service call throws, confirmed stays false: that is handled like an unconfirmed
    // deletion, and the flow still goes on to the wipe.
    bool confirmed = false;
    try {
        confirmed = co_await AccessService::deleteAccountOnServer();
    } catch (const std::exception& e) {
        qDebug().noquote() << "account deletion: no answer from the service:" << e.what();
    }
    // The local wipe goes on when the page has closed meanwhile: the user asked for it.
    bool cleared = true;
    try {
        co_await LocalDataWipe::wipeAll(isDark);
    } catch (const std::exception& e) {
        qDebug().noquote() << "account deletion: local data not cleared:" << e.what();
        cleared = false;
    }
    // The refresh notifiers are bumped even when the page has closed, since they are not tied to
    // this page.
    if (cleared) {
        homeRefresh().bump();
        profileRefresh().bump();
    }
    // From here on, members and widgets of the page are used, so nothing below runs once the page
    // is gone.
    if (!life.alive())
        co_return;
    emit wipeFinished(cleared);
    // On a failed wipe m_deleting is cleared while the box stays checked, so the user can press
    // the button again to retry.
    if (!cleared) {
        m_deleting = false;
        _refreshButton();
        SnackBar::show(this, wipeFailedMessage());
        co_return;
    }
    AlertDialogOptions options;
    // The dialog cannot be dismissed, so its single button is the only way out, and that leads on
    // to the pop below.
    options.dismissible = false;
    const QList<AlertAction> actions{{QStringLiteral("好的"), ButtonRole::Raised}};
    // Without the service's word the account may still be there: the title says only what is sure, and the
    // text, the one message shown, what remains to do (a snack bar beside it would say something else).
    const QString title = confirmed ? QStringLiteral("账号已注销") : QStringLiteral("本机数据已清除");
    const QString text =
        confirmed ? QStringLiteral("您的本地数据已清除。\n如需重新使用，请重新打开 App。") : offlineMessage();
    co_await AlertDialog::show(this, title, text, actions, options);
    // The dialog's await can outlast the page, so liveness is checked again before the stack is
    // used.
    if (!life.alive())
        co_return;
    // With no navigation stack, the page stays where it is after the dialog.
    if (NavigationStack* s = stack())
        s->popToFirst();
}

} // namespace lumavo
