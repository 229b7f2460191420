/*
 * Builds the profile tab: a card with the tappable avatar and two counts, a card leading to the
 * record hub, and a settings action in the app bar. Values come from ProfileStore through
 * _loadProfile, which runs once at construction and again on every profileRefresh change.
 * showValues copies the cached members into the widgets. Each coroutine takes a LifeToken watch
 * before its first await and stops after any await that finds the page destroyed, which is why the
 * destructor resets the token before the widgets go.
 */
#include "app/profile_page.h"

#include "app/record_page_builders.h"
#include "app/settings_screen.h"
#include "screens/page_parts.h"
#include "services/profile_store.h"
#include "ui/app_bar.h"
#include "ui/card.h"
#include "ui/list_tile.h"
#include "ui/navigation_stack.h"
#include "ui/refresh_notifier.h"
#include "ui/snack_bar.h"
#include "ui/text_look.h"
#include "ui/theme_colors.h"
#include "widgets/avatar_circle.h"
#include "widgets/avatar_picker_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace lumavo {

namespace {

const QColor kAccent(0xFFD4A574);

// A count over its label.
QWidget* countColumn(const QString& label, const char* name, QLabel** number) {
    auto* column = new QWidget;
    auto* l = new QVBoxLayout(column);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(2);
    *number = new QLabel(QStringLiteral("0"));
    (*number)->setObjectName(QString::fromLatin1(name));
    (*number)->setTextFormat(Qt::PlainText);
    (*number)->setAlignment(Qt::AlignCenter);
    (*number)->setFont(TextLook::sized(20, true).font((*number)->font()));
    ThemeColors::setText(*number, ThemeColors::text(TextRole::TitleLarge));
    auto* text = new QLabel(label);
    text->setTextFormat(Qt::PlainText);
    text->setAlignment(Qt::AlignCenter);
    text->setFont(TextLook::sized(12).font(text->font()));
    ThemeColors::setText(text, ThemeColors::text(TextRole::BodySmall));
    l->addWidget(*number);
    l->addWidget(text);
    return column;
}

} // namespace

ProfilePage::ProfilePage(QWidget* parent)
    : Page(QStringLiteral("我的"), parent), m_avatar(new AvatarCircle(0, 40)) {
    setObjectName(QStringLiteral("profilePage"));
    appBar()->setBackVisible(false); // a tab page is never popped
    QToolButton* gear = appBar()->addAction(QStringLiteral("settings"), QStringLiteral("设置"));
    gear->setObjectName(QStringLiteral("settingsButton"));
    // open pushes onto the enclosing navigation stack, so each click makes a new settings page.
    connect(gear, &QToolButton::clicked, this, [this] { open(new SettingsScreen); });

    auto* outer = new QVBoxLayout(body());
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea* scroll = PageParts::bodyScroll(QStringLiteral("profileScroll"));
    outer->addWidget(scroll);
    auto* inner = new QWidget;
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(20);
    // Transparent, so the page's background follows a theme switch.
    PageParts::setScrollContent(scroll, inner);

    auto* head = new Card;
    head->setObjectName(QStringLiteral("profileCard"));
    auto* hl = new QVBoxLayout(head);
    hl->setContentsMargins(16, 20, 16, 20);
    hl->setSpacing(16);
    m_avatar->setObjectName(QStringLiteral("profileAvatar"));
    m_avatar->setEditBadge(true);
    // The pick is started without being awaited here, and its result is applied only after it has
    // been stored.
    connect(m_avatar, &AvatarCircle::clicked, this, [this] { detach(_pickAvatar(), "avatar choice"); });
    hl->addWidget(m_avatar, 0, Qt::AlignHCenter);
    auto* counts = new QHBoxLayout;
    counts->addStretch(1);
    // These calls fill m_notes and m_prayers, so the label pointers that showValues uses are valid
    // only from here on.
    counts->addWidget(countColumn(QStringLiteral("光照天数"), "noteCount", &m_notes));
    counts->addStretch(2);
    counts->addWidget(countColumn(QStringLiteral("发表帖子"), "prayerCount", &m_prayers));
    counts->addStretch(1);
    hl->addLayout(counts);
    column->addWidget(head);

    auto* entry = new Card;
    entry->setObjectName(QStringLiteral("recordsCard"));
    auto* el = new QVBoxLayout(entry);
    el->setContentsMargins(0, 4, 0, 4);
    auto* records = new ListTile(QStringLiteral("menu_book"), QStringLiteral("我的记录"),
                                 QStringLiteral("祷告·行动计划·心得·批注·脚印·反思，都在这一处"));
    records->setObjectName(QStringLiteral("myRecordsTile"));
    records->setIconColor(kAccent);
    records->setArrow();
    connect(records, &ListTile::clicked, this, [this] { open(makeRecordHub()); });
    el->addWidget(records);
    column->addWidget(entry);
    column->addStretch(1);

    // Every bump starts a fresh load. A load started while an earlier one is still waiting can
    // finish in either order, and whichever finishes last sets the values.
    connect(&profileRefresh(), &RefreshNotifier::changed, this,
            [this] { detach(_loadProfile(), "profile"); });
    // Runs the first load. Until it completes, loading() stays true and both counts read "0".
    detach(_loadProfile(), "profile");
}

ProfilePage::~ProfilePage() {
    // Resetting first makes every pending coroutine's watch report dead before any member is
    // destroyed, so none of them touches a deleted label.
    m_life.reset();
}

void ProfilePage::open(QWidget* page) {
    // Without an enclosing stack the page would have no owner, so it is deleted here rather than
    // left to leak.
    if (NavigationStack* stack = NavigationStack::of(this))
        stack->push(page);
    else
        delete page;
}

void ProfilePage::showValues() {
    m_avatar->setIndex(m_avatarIndex);
    m_notes->setText(QString::number(m_noteCount));
    m_prayers->setText(QString::number(m_prayerCount));
}

QCoro::Task<void> ProfilePage::_loadProfile() {
    const LifeToken::Watch life = m_life.watch();
    const ProfileStore::Profile profile = co_await ProfileStore::load();
    // The page may have been destroyed while the store was read; in that case no member may be
    // touched.
    if (!life.alive())
        co_return;
    m_avatarIndex = profile.avatarIndex;
    m_noteCount = profile.noteCount;
    m_prayerCount = profile.prayerCount;
    m_loading = false;
    showValues();
}

QCoro::Task<void> ProfilePage::_pickAvatar() {
    const LifeToken::Watch life = m_life.watch();
    // The sheet opens on the current index. A negative result, such as -1, or the same index
    // stores nothing.
    const int chosen = co_await AvatarPickerSheet::pick(this, m_avatarIndex);
    if (!life.alive() || chosen < 0 || chosen == m_avatarIndex)
        co_return;
    bool stored = true;
    try {
        co_await ProfileStore::setAvatarIndex(chosen);
    } catch (const std::exception&) {
        stored = false;
    }
    if (!life.alive())
        co_return;
    // On a refused store the old avatar stays and the user is asked to retry.
    if (!stored) {
        SnackBar::show(this, QStringLiteral("头像保存失败，请重试"));
        co_return;
    }
    // The member changes only after the store accepted the choice, so a refused choice is never
    // shown.
    m_avatarIndex = chosen;
    showValues();
}

} // namespace lumavo
