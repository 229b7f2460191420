/*
 * Shows a fixed explanation that what the user writes stays on the device, on its own light
 * palette whatever the app's theme. The constructor builds, inside a transparent scroll area, a
 * logo, a heading and lead, a gold-bordered promise card, one card per entry of points() in order,
 * a lilac invite card and a grey footer. restyle sets the page's background and text colour; it
 * runs once before the content is built, on every theme change when a ThemeController instance
 * exists, and on every show. Labels given their own colours keep them; the rest inherit the page's
 * text colour.
 */
#include "screens/privacy_note_screen.h"

#include "screens/page_parts.h"
#include "ui/app_bar.h"
#include "ui/card.h"
#include "ui/theme_controller.h"
#include "widgets/ambrel_logo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

namespace {

// Fixed colours of this page: background, app bar, the promise card's gold border, headings and
// body text.
constexpr QRgb kPage = 0xFFFBF8F3;
constexpr QRgb kBar = 0xFF8B7355;
constexpr QRgb kGold = 0xFFD4A574;
constexpr QRgb kInk = 0xFF3E3129;
constexpr QRgb kBody = 0xFF5D5048;
constexpr auto kAppFont = PageParts::LabelFont::App;

// An App-font label in a fixed colour that wraps; left-aligned unless told otherwise.
QLabel* wrapped(const QString& text, qreal px, bool bold, QRgb color, const char* name,
                Qt::Alignment align = Qt::AlignLeft) {
    QLabel* l = PageParts::label(text, px, bold, kAppFont, QColor::fromRgba(color), name);
    l->setWordWrap(true);
    l->setAlignment(align);
    return l;
}

} // namespace

const QList<PrivacyNoteScreen::Point>& PrivacyNoteScreen::points() {
    // A function-local static: built once on the first call and returned by reference after that;
    // each entry becomes one card, in this order.
    static const QList<Point> list = {
        {QStringLiteral("📱"), QStringLiteral("只落在你这台设备上"),
         QStringLiteral(
             "你写的每一个字，都存在你自己手机里。没有上传，没有云端备份，没有第二个地方存着一份。")},
        {QStringLiteral("🚫"), QStringLiteral("我们看不到"),
         QStringLiteral("服务器只知道你的账号，和你读到了哪一程、哪一里。"
                        "你写下的心得、反思、行动计划，它一个字也收不到。")},
        {QStringLiteral("👥"), QStringLiteral("不与任何人共享"),
         QStringLiteral(
             "同行的弟兄姊妹看不到你写了什么。这些文字不会被汇总、不会被统计、不会被用来推荐任何内容。")},
        {QStringLiteral("🧹"), QStringLiteral("随时可以擦掉"),
         QStringLiteral("每一处都能单独删掉一条，也能整处清空。卸载这个App，它们就什么都不剩。")},
        // The app offers a backup text only, so the card names no QR code.
        {QStringLiteral("📦"), QStringLiteral("要搬家也是你自己决定"),
         QStringLiteral(
             "你想换设备时，可以生成一段备份文本，粘贴到另一台设备。发不发，什么时候发，你说了算。")},
    };
    return list;
}

PrivacyNoteScreen::PrivacyNoteScreen(QWidget* parent) : Page(QStringLiteral("写下的都只属于你"), parent) {
    setObjectName(QStringLiteral("privacyNoteScreen"));
    // The app bar's colours are fixed and are not touched by restyle.
    appBar()->setBackground(QColor::fromRgba(kBar));
    appBar()->setForeground(Qt::white);
    // Colour once before connecting, so the page has its palette even when no theme controller
    // exists to signal.
    restyle();
    // With no ThemeController instance there is no signal, and showEvent is the only later
    // recolouring.
    if (ThemeController* themes = ThemeController::instance())
        connect(themes, &ThemeController::themeChanged, this, &PrivacyNoteScreen::restyle);

    QScrollArea* scroll = PageParts::bodyScroll(QStringLiteral("privacyNoteScroll"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("privacyNoteContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 24, 20, 40);
    // Zero spacing, so each gap on the page is the one its addSpacing call sets.
    column->setSpacing(0);

    column->addWidget(new AmbrelLogo(52, true), 0, Qt::AlignHCenter);
    column->addSpacing(14);
    // The explicit line break fixes where the heading breaks; word wrap only handles widths too
    // narrow for either line.
    column->addWidget(wrapped(QStringLiteral("在你开口之前，\n先请你看清一件事"), 20, true, kInk,
                              "privacyNoteHeading", Qt::AlignHCenter));
    column->addSpacing(10);
    column->addWidget(
        wrapped(QStringLiteral("一路上的很多话之所以没说出口，\n常常不是没有想清楚，而是怕落了痕迹。"), 14,
                false, kBody, "privacyNoteLead", Qt::AlignHCenter));
    column->addSpacing(22);

    auto* promise = new Card;
    promise->setObjectName(QStringLiteral("privacyNotePromise"));
    promise->setColor(Qt::white);
    promise->setBorder(QColor::fromRgba(kGold), 1.2);
    promise->setRadius(16);
    // Elevation 0 keeps the promise card flat, set apart by its gold border rather than a shadow.
    promise->setElevation(0);
    auto* promiseLayout = new QVBoxLayout(promise);
    promiseLayout->setContentsMargins(18, 18, 18, 18);
    promiseLayout->setSpacing(10);
    promiseLayout->addWidget(wrapped(QStringLiteral("这里写下的一切，\n只保存在你自己的手机里。"), 17, true,
                                     kInk, "privacyNotePromiseTitle"));
    promiseLayout->addWidget(
        wrapped(QStringLiteral("不是「我们承诺不上传」，而是从一开始就没有能上传的地方。"
                               "「我的反思」「我的行动计划」「我的心得」——每一段文字都直接写进这台设备"
                               "的本地存储，你的表达从未离开过你的手。"),
                14, false, kBody, "privacyNotePromiseText"));
    column->addWidget(promise);
    column->addSpacing(18);

    for (const Point& point : points()) {
        auto* card = new Card;
        card->setObjectName(QStringLiteral("privacyNotePoint"));
        card->setColor(Qt::white);
        card->setRadius(14);
        // A faint black shadow, alpha 10 of 255, 2 px down with a blur of 8.
        card->setShadow({QColor(0, 0, 0, 10), QPointF(0, 2), 8});
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(14, 14, 14, 14);
        row->setSpacing(12);
        // The emoji has no colour of its own and stays at the top of the row when the text runs to
        // several lines.
        row->addWidget(PageParts::label(point.emoji, 22, false, kAppFont, {}, "privacyNoteEmoji"), 0,
                       Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        texts->addWidget(wrapped(point.title, 15, true, kInk, "privacyNotePointTitle"));
        texts->addWidget(wrapped(point.body, 13.5, false, kBody, "privacyNotePointBody"));
        // Stretch 1 gives the title and body all the width the emoji leaves.
        row->addLayout(texts, 1);
        column->addWidget(card);
        column->addSpacing(12);
    }
    // The 12 after the last point plus these 6 make 18 before the invite card, the same as after
    // the promise card.
    column->addSpacing(6);

    auto* invite = new Card;
    invite->setObjectName(QStringLiteral("privacyNoteInvite"));
    invite->setColor(QColor::fromRgba(0xFFF3EEFA));
    invite->setRadius(14);
    invite->setElevation(0);
    auto* inviteLayout = new QVBoxLayout(invite);
    inviteLayout->setContentsMargins(18, 16, 18, 16);
    inviteLayout->setSpacing(8);
    inviteLayout->addWidget(
        wrapped(QStringLiteral("所以，写吧。"), 16, true, kInk, "privacyNoteInviteTitle"));
    inviteLayout->addWidget(
        wrapped(QStringLiteral("读到某一处经文心动了，就写一句；看见别人的故事被戳到了，就写一句；"
                               "今天答不上来，过些天想明白了，再回来写第二版。\n\n"
                               "没有人会看到，也没有人会评判。\n这些话唯一的读者，是几年之后的你。"),
                14, false, kBody, "privacyNoteInviteText"));
    column->addWidget(invite);
    column->addSpacing(20);
    column->addWidget(wrapped(QStringLiteral("这一页说的每一句，都可以在代码里对上。"), 12, false, 0xFF9E9E9E,
                              "privacyNoteFooter", Qt::AlignHCenter));
    // The stretch keeps the content at the top when it is shorter than the viewport.
    column->addStretch(1);

    // Filled in last, after every widget is in the column.
    PageParts::setScrollContent(scroll, content);
    setBody(scroll);
}

// Only Window and WindowText are set; labels coloured through TextLook keep their own colours.
void PrivacyNoteScreen::restyle() {
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor::fromRgba(kPage));
    pal.setColor(QPalette::WindowText, QColor::fromRgba(kInk));
    setPalette(pal);
}

void PrivacyNoteScreen::showEvent(QShowEvent* e) {
    // Under the app's style sheet a page moved onto the stack after its first colours may get older ones
    // back: colour it again.
    restyle();
    Page::showEvent(e);
}

} // namespace lumavo
