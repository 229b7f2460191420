/*
 * Builds sample screens from the UI toolkit in a light and a dark look and saves a screenshot of
 * each. It checks only that each file exists and is more than one flat colour, and that the app
 * bar's top row has the theme's app-bar colour. Scene shows a home page with a sample page pushed
 * on top of it. A bottom sheet, two snack bars and an alert dialog then open over the window one
 * after another. The helpers read ThemeController::current() while they build, so the look from
 * useAppLook is set up before the scene.
 */
#include "support/screenshots.h"
#include "ui/alert_dialog.h"
#include "ui/app_bar.h"
#include "ui/bottom_sheet.h"
#include "ui/buttons.h"
#include "ui/card.h"
#include "ui/chip.h"
#include "ui/elided_label.h"
#include "ui/expandable_row.h"
#include "ui/icons.h"
#include "ui/navigation_stack.h"
#include "ui/page.h"
#include "ui/snack_bar.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// Builds a wrapping plain-text label. Its font is taken from the current theme once, at creation.
QLabel* text(const QString& s, TextRole role, QWidget* parent = nullptr) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setText(s);
    l->setFont(ThemeController::current().font(role));
    return l;
}

// A page of the kind the app shows: app bar with back and actions, cards with icons and Chinese text.
Page* samplePage() {
    // Pushed above the home page, this page gets a back button, and its two actions add icons to
    // the app bar.
    auto* page = new Page("第 3 程 · 驻足");
    page->appBar()->addAction("text_fields", "阅读设置");
    page->appBar()->addAction("feedback", "反馈");
    auto* layout = new QVBoxLayout(page->body());
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(4);
    const Theme& theme = ThemeController::current();
    struct Row {
        const char* icon;
        QString title;
        QString body;
    };
    const QList<Row> rows = {
        {"menu_book", "路上的灯 💡", "你的话是我脚前的灯，是我路上的光。"},
        {"check_circle", "这一里，你走完了", "这一程的路你已经走完了。✝"},
        {"volume_up", "朗读", "声音不大，方向很清楚。"},
    };
    for (const Row& r : rows) {
        auto* card = new Card;
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(16, 14, 16, 14);
        // Each card has an icon at the top left and a column holding a title and a body line. The
        // column takes the stretch so the text gets the free width.
        row->addWidget(Icons::label(QString::fromLatin1(r.icon), 28, theme.primaryColor), 0, Qt::AlignTop);
        auto* col = new QVBoxLayout;
        col->addWidget(text(r.title, TextRole::TitleMedium));
        col->addWidget(text(r.body, TextRole::BodyMedium));
        row->addLayout(col, 1);
        layout->addWidget(card);
    }
    auto* rowCard = new Card;
    auto* rowLayout = new QVBoxLayout(rowCard);
    rowLayout->setContentsMargins(0, 4, 0, 4);
    auto* row = new ExpandableRow("我的反思 03.3.2 里");
    row->setSubtitle("2 个叩问");
    row->setLeading(Icons::label(u"lightbulb_outline", 24, theme.primaryColor));
    auto* rowBody = new QVBoxLayout(row->body());
    rowBody->setContentsMargins(16, 0, 16, 8);
    auto* latest = new ElidedLabel("走在路上的人，常常在最平凡的一天里，听见那个很轻却很清楚的声音，"
                                   "于是停下脚步，回头看看自己走过的每一里路。",
                                   2);
    latest->setFont(theme.font(TextRole::BodySmall));
    rowBody->addWidget(latest);
    auto* chips = new QHBoxLayout;
    // chips->count() is read before each chip is added: 0 for the first and 1 for the second. So
    // only the second chip starts checked.
    for (const char* label : {"错别字", "读音", "内容", "其他"}) {
        auto* chip = new Chip(QString::fromUtf8(label));
        chip->setCheckable(true);
        chip->setChecked(chips->count() == 1);
        chips->addWidget(chip);
    }
    chips->addStretch(1);
    rowBody->addLayout(chips);
    // The row is expanded so its subtitle, elided text and chips all appear in the shot.
    row->setExpanded(true);
    rowLayout->addWidget(row);
    layout->addWidget(rowCard);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(makeButton("恢复默认", ButtonRole::Text));
    buttons->addWidget(makeButton("取消", ButtonRole::Outlined));
    buttons->addWidget(makeButton("立即更新", ButtonRole::Raised));
    layout->addLayout(buttons);
    layout->addStretch(1);
    return page;
}

QWidget* sheetContent() {
    const Theme& theme = ThemeController::current();
    auto* w = new QWidget;
    auto* l = new QVBoxLayout(w);
    l->setContentsMargins(20, 16, 20, 20);
    auto* header = new QHBoxLayout;
    header->addWidget(text("阅读设置", TextRole::TitleLarge), 1);
    auto* close = new QToolButton;
    close->setIcon(Icons::icon(u"close", theme.colorScheme.onSurface));
    close->setIconSize(QSize(22, 22));
    close->setAutoRaise(true);
    close->setToolTip("关闭");
    header->addWidget(close);
    l->addLayout(header);
    auto* label = text("字号", TextRole::LabelLarge);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, theme.primaryColor);
    label->setPalette(p);
    l->addWidget(label);
    auto* sizes = new QHBoxLayout;
    for (const char* s : {"小", "标准", "中大", "大", "特大"}) {
        auto* tile = new Card;
        // The size tiles are flat and outlined instead of raised.
        tile->setElevation(0);
        tile->setBorder(theme.colorScheme.outline, 1);
        tile->setRadius(10);
        auto* tl = new QVBoxLayout(tile);
        tl->addWidget(text("行", TextRole::TitleLarge), 0, Qt::AlignHCenter);
        tl->addWidget(text(QString::fromUtf8(s), TextRole::LabelSmall), 0, Qt::AlignHCenter);
        sizes->addWidget(tile);
    }
    l->addLayout(sizes);
    l->addWidget(text("Lumavo，慢慢长成。", TextRole::BodyLarge));
    return w;
}

// window is declared first, so it is destroyed last. stack and page are reparented into it through
// the layout and go away with it.
struct Scene {
    QWidget window;
    NavigationStack* stack;
    Page* page;
    Scene() {
        window.resize(420, 760);
        auto* l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        stack = new NavigationStack;
        l->addWidget(stack);
        stack->push(new Page("首页"));
        page = samplePage();
        stack->push(page);
        window.show();
    }
};

// A picture that is more than one flat colour: something was drawn.
bool hasContent(const QString& path) {
    // A missing or unreadable file counts as no content.
    const QImage img(path);
    if (img.isNull())
        return false;
    // The bottom-left pixel is the reference. Every 7th pixel in each direction is compared with
    // it, so a 420×760 shot checks 60×109 points.
    const QRgb first = img.pixel(0, img.height() - 1);
    for (int y = 0; y < img.height(); y += 7)
        for (int x = 0; x < img.width(); x += 7)
            if (img.pixel(x, y) != first)
                return true;
    return false;
}

} // namespace

class TstUiScreenshots : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { QCoreApplication::sendPostedEvents(); }
    void toolkit_data();
    void toolkit();
};

void TstUiScreenshots::toolkit_data() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("light") << false;
    QTest::newRow("dark") << true;
}

void TstUiScreenshots::toolkit() {
    QFETCH(bool, dark);
    // look is kept for the whole test, and its theme is used below for the app-bar colour.
    auto look = useAppLook(dark);
    const QString mode = dark ? "dark" : "light";
    Scene scene;

    const QString pagePath = saveScreenshot(&scene.window, "ui_page_" + mode);
    QVERIFY(QFileInfo::exists(pagePath));
    QVERIFY(hasContent(pagePath));
    // The app bar is painted in the theme's colour.
    const QImage pageImg(pagePath);
    // Pixel (200, 2) lies in the app bar near the top. Only rgb is compared, so alpha does not
    // matter.
    QCOMPARE(QColor(pageImg.pixel(200, 2)).rgb(), look->theme().appBar.background.rgb());

    BottomSheet* sheet = BottomSheet::open(&scene.window, sheetContent());
    QVERIFY(hasContent(saveScreenshot(&scene.window, "ui_bottom_sheet_" + mode)));
    // The sheet is closed before the next shot so it does not show in later pictures.
    sheet->close(-1);

    SnackBar::show(&scene.window, "已保存这一版（仅存本机）");
    QVERIFY(hasContent(saveScreenshot(&scene.window, "ui_snack_bar_" + mode)));

    SnackBarOptions floating;
    floating.floating = true;
    floating.background = QColor(0xFF8B7355);
    floating.radius = 12;
    // Shown while the first snack bar is still up, this bar replaces it. It is dismissed before
    // the dialog shot.
    SnackBar::show(&scene.window, "慢一点，让这段话在心里停一停。", 3000, floating);
    QVERIFY(hasContent(saveScreenshot(&scene.window, "ui_snack_bar_floating_" + mode)));
    SnackBar::current(&scene.window)->dismiss();

    AlertDialog* dialog = AlertDialog::open(
        &scene.window, "删除祷告", AlertDialog::textLabel("确定删除「为家人祷告」吗？删除后不可恢复。"),
        {{"取消"}, {"删除", ButtonRole::Raised}}, {});
    QVERIFY(hasContent(saveScreenshot(&scene.window, "ui_alert_dialog_" + mode)));
    dialog->close(-1);
}

QTEST_MAIN(TstUiScreenshots)
#include "tst_ui_screenshots.moc"
