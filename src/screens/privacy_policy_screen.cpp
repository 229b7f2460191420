/*
 * Shows the privacy policy as a fixed list of titled sections, built once as a static and read by
 * the constructor. The constructor lays out a heading, a muted update line, then a wrapped title
 * and a wrapped, mouse-selectable body for each section, all inside a transparent scroll area.
 * Every label is coloured from the current scheme's onSurface at build time and is also handed to
 * ThemeColors::setText with a matching ink role.
 */
#include "screens/privacy_policy_screen.h"

#include "core/text_util.h"
#include "screens/page_parts.h"
#include "ui/theme_colors.h"
#include "ui/theme_controller.h"

#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace lumavo {

namespace {
constexpr auto kAppFont = PageParts::LabelFont::App;
} // namespace

const QList<PrivacyPolicyScreen::Section>& PrivacyPolicyScreen::sections() {
    // A function-local static built on the first call; every body ends in blank lines that the
    // constructor trims away.
    static const QList<Section> list = {
        {QStringLiteral("一、我们收集的信息"),
         QStringLiteral(
             "为提供服务，我们收集以下信息：\n"
             "1. 账号标识：用于识别您的账号；\n"
             "2. 设备标识：随机生成的设备编号（UUID），不含您的姓名、手机号或任何能直接识别您身份的信息；\n"
             "3. 阅读进度与学习数据：您读过的程与里及阅读进度，用于在多台设备之间同步；\n"
             "4. 检查更新时：设备标识、当前版本号与平台，用于判断是否需要更新及分批发布；\n"
             "5. 设备型号与操作系统版本：用于改进产品。\n"
             "我们不收集您的真实姓名、身份证号、精确位置、通讯录、短信、照片或通话记录，只在您导出或导入备份"
             "时读取剪贴板，"
             "使用本应用也无需实名注册。\n\n")},
        {QStringLiteral("二、信息的使用目的"),
         QStringLiteral("1. 提供课程内容，并在多台设备之间同步阅读进度；\n"
                        "2. 分发应用更新；\n"
                        "3. 保障账号与系统安全，防止滥用；\n"
                        "4. 满足法律法规与监管要求。\n\n")},
        {QStringLiteral("三、第三方服务"),
         QStringLiteral("1. 网络服务商：网站与服务的网络流量经由网络服务商传输，并受加密与安全防护；\n"
                        "2. 云数据库：账号与阅读进度数据存放在托管的云数据库中，传输全程加密。\n"
                        "除提供服务所必需外，我们不会向任何第三方提供、出售、出租或交换您的个人信息。\n\n")},
        {QStringLiteral("四、信息存储与安全"),
         QStringLiteral("1. 所有网络通信均使用 HTTPS/TLS 加密；\n"
                        "2. 登录凭证的有效期为 30 天；\n"
                        "3. 云数据库启用访问控制与加密连接，仅运营团队在必要的最小范围内可以访问；\n"
                        "4. 除法律要求外，我们绝不出售、出租或向第三方转让您的个人信息。\n\n")},
        {QStringLiteral("五、数据留存与注销账号"),
         QStringLiteral(
             "1. 在您的账号存续期间，我们保留您的阅读进度数据；\n"
             "2. 您可以随时在「设置 → 注销账号」中注销账号；\n"
             "3. 注销后，账号先做匿名化处理，并在合理期限内从生产系统中删除或匿名化，使其无法再与您关联；\n"
             "4. 注销后，阅读进度将无法恢复。\n\n")},
        {QStringLiteral("六、您的权利"),
         QStringLiteral("依据《中华人民共和国个人信息保护法》，您享有以下权利：\n"
                        "1. 查阅与复制您的个人信息；\n"
                        "2. 更正不准确的个人信息；\n"
                        "3. 删除您的个人信息；\n"
                        "4. 通过「设置 → 注销账号」注销账号；\n"
                        "5. 撤回您的同意；\n"
                        "6. 投诉与举报。\n"
                        "如需行使上述权利，请通过 App 内「设置 → 联系我们」与我们联系，我们将在 15 "
                        "个工作日内答复。\n\n")},
        {QStringLiteral("七、本地存储"),
         QStringLiteral(
             "本应用在设备的本地存储（偏好设置与安全存储）中保存登录凭证、服务器地址设置与离线缓存数据，"
             "不使用任何其他公司的广告或跟踪 Cookie。\n\n")},
        {QStringLiteral("八、未成年人保护"),
         QStringLiteral(
             "我们的服务主要面向成年人。如您未满 18 周岁，请在监护人陪同与同意下使用本应用。\n\n")},
        {QStringLiteral("九、法律合规与信息披露"),
         QStringLiteral("我们承诺遵守《个人信息保护法》（PIPL）、《网络安全法》、《数据安全法》及相关法规。"
                        "仅在司法或行政机关依法要求时，或在紧急情况下为保护公共安全或他人重大合法权益时，才会"
                        "披露相关信息；"
                        "除此之外，我们不会向任何第三方提供可识别您个人身份的信息。\n\n")},
        {QStringLiteral("十、政策变更"),
         QStringLiteral("如本隐私政策发生重大变更，我们将在 App 内显著位置提示，并在 App 内公布最新版本。"
                        "重大变更自公布之日起生效。请定期查阅。\n\n")},
        {QStringLiteral("十一、联系我们"),
         QStringLiteral("如您对本隐私政策有任何疑问、意见或投诉，请通过 App 内「设置 → 联系我们」与我们联系，"
                        "我们将尽快答复，最迟不超过 15 个工作日。\n  \n")},
    };
    return list;
}

PrivacyPolicyScreen::PrivacyPolicyScreen(QWidget* parent) : Page(QStringLiteral("隐私政策"), parent) {
    setObjectName(QStringLiteral("privacyPolicyScreen"));
    // The scheme's onSurface is read once here, when the page is built.
    const QColor ink = ThemeController::current().colorScheme.onSurface;
    QScrollArea* scroll = PageParts::bodyScroll(QStringLiteral("privacyPolicyScroll"));
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("privacyPolicyContent"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(0);
    QLabel* heading =
        PageParts::label(QStringLiteral("隐私政策"), 22, true, kAppFont, ink, "privacyPolicyHeading");
    // Each label is given the same colour twice: directly above, and as a role through
    // ThemeColors.
    ThemeColors::setText(heading, ThemeColors::ink());
    column->addWidget(heading);
    column->addSpacing(8);
    QColor muted = ink;
    // Muted is the ink at alpha 0.6, the same strength as the ink(0.6) role given to the label
    // below.
    muted.setAlphaF(0.6f);
    QLabel* updated = PageParts::label(QStringLiteral("最后更新：2026年9月16日 · 生效版本 V2"), 12, false,
                                       kAppFont, muted, "privacyPolicyUpdated");
    ThemeColors::setText(updated, ThemeColors::ink(0.6));
    column->addWidget(updated);
    column->addSpacing(20);
    for (const Section& s : sections()) {
        QLabel* title = PageParts::label(s.title, 16, true, kAppFont, ink, "privacyPolicySectionTitle");
        // Titles wrap so a long one fits a narrow window instead of widening the page.
        title->setWordWrap(true);
        ThemeColors::setText(title, ThemeColors::ink());
        column->addWidget(title);
        column->addSpacing(8);
        // Trimming drops each body's trailing blank lines, so the gap after it comes only from the
        // 20 added below.
        QLabel* body =
            PageParts::label(text::trimmed(s.body), 14, false, kAppFont, ink, "privacyPolicySectionBody");
        body->setWordWrap(true);
        // Selectable by mouse so a reader can copy policy text; it is not editable.
        body->setTextInteractionFlags(Qt::TextSelectableByMouse);
        ThemeColors::setText(body, ThemeColors::ink());
        column->addWidget(body);
        column->addSpacing(20);
    }
    // The stretch keeps the sections at the top when they are shorter than the viewport.
    column->addStretch(1);
    PageParts::setScrollContent(scroll, content);
    setBody(scroll);
}

} // namespace lumavo
