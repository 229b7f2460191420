/*
 * Shows one card with the support e-mail address and the WeChat account, both read from
 * Platform::config(). Each sits under an icon and heading row, and a blank setting shows
 * notSetText() in its place. The values are plain selectable labels whose colour follows each
 * look.
 */
#include "screens/contact_screen.h"

#include "core/text_util.h"
#include "platform/platform.h"
#include "screens/page_parts.h"
#include "ui/card.h"
#include "ui/icons.h"
#include "ui/theme_colors.h"
#include "ui/theme_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

namespace {

constexpr auto kAppFont = PageParts::LabelFont::App;
constexpr QRgb kAccent = 0xFFD4A574;
// The icon font has no WeChat mark: a chat bubble in WeChat's green stands for it.
constexpr QRgb kWechatGreen = 0xFF07C160;

QLabel* valueLabel(const QString& value, const QColor& color, const char* name) {
    // A value that text::isBlank rejects is replaced by the placeholder, so the row never stays
    // empty.
    const QString shown = text::isBlank(value) ? ContactScreen::notSetText() : value;
    QLabel* l = PageParts::label(shown, 15, false, kAppFont, color, name);
    ThemeColors::setText(l, ThemeColors::ink(0.75));
    l->setWordWrap(true);
    // The text can be selected with the mouse so it can be copied, since it is not a link.
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

QHBoxLayout* headRow(QStringView icon, QRgb iconColor, const QString& title, const QColor& color) {
    auto* row = new QHBoxLayout;
    row->setSpacing(10);
    row->addWidget(Icons::label(icon, 22, QColor::fromRgba(iconColor)));
    QLabel* heading = PageParts::label(title, 15, true, kAppFont, color);
    ThemeColors::setText(heading, ThemeColors::ink());
    row->addWidget(heading, 1);
    return row;
}

} // namespace

QString ContactScreen::notSetText() {
    return QStringLiteral("暂未提供");
}

ContactScreen::ContactScreen(QWidget* parent) : Page(QStringLiteral("联系我们"), parent) {
    setObjectName(QStringLiteral("contactScreen"));
    const QColor ink = ThemeController::current().colorScheme.onSurface;
    QColor secondary = ink;
    // This alpha gives only the initial colour; valueLabel attaches ink(0.75) per look, which has
    // the same strength.
    secondary.setAlphaF(0.75f);

    QScrollArea* scroll = PageParts::bodyScroll(QStringLiteral("contactScroll"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contactContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(16, 16, 16, 16);

    auto* card = new Card;
    card->setObjectName(QStringLiteral("contactCard"));
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(6);
    layout->addLayout(headRow(u"email", kAccent, QStringLiteral("电子邮件"), ink));
    m_email = valueLabel(Platform::config().supportEmail, secondary, "contactEmail");
    layout->addWidget(m_email);
    layout->addSpacing(20);
    layout->addLayout(headRow(u"chat_bubble_outline", kWechatGreen, QStringLiteral("微信公众号"), ink));
    m_wechat = valueLabel(Platform::config().wechatAccount, secondary, "contactWechat");
    layout->addWidget(m_wechat);

    column->addWidget(card);
    // The stretch keeps the card at the top of the scroll area.
    column->addStretch(1);
    PageParts::setScrollContent(scroll, content);
    setBody(scroll);
}

} // namespace lumavo
