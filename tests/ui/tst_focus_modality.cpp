#include "support/flush_posted_events.h"
#include "support/focus_ring_check.h"
#include "support/screenshots.h"
#include "ui/app_bar.h"
#include "ui/buttons.h"
#include "ui/chip.h"
#include "ui/focus_modality.h"
#include "ui/gradient_card.h"
#include "ui/list_tile.h"
#include "ui/navigation_stack.h"
#include "ui/page.h"
#include "ui/theme_controller.h"
#include "ui/toggle_switch.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace lumavo;
using namespace lumavo::test;

namespace {

// A page of the controls that show the keyboard's focus, each with room around it, and a plain label to
// click beside them.
class ControlsPage : public Page {
public:
    ControlsPage() : Page(QStringLiteral("控件")) {
        auto* column = new QVBoxLayout(body());
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        beside = new QLabel(QStringLiteral("旁边"));
        beside->setObjectName("beside");
        beside->setMinimumHeight(40);
        column->addWidget(beside);
        add(column, makeButton(QStringLiteral("立即更新"), ButtonRole::Raised), "raised");
        add(column, makeButton(QStringLiteral("以后再说"), ButtonRole::Outlined), "outlined");
        auto* tool = new QToolButton;
        tool->setText(QStringLiteral("反馈"));
        add(column, tool, "tool");
        // A button with a look of its own, as the prayer page's tabs (the style draws its focus frame).
        auto* pill = new QPushButton(QStringLiteral("已应允"));
        pill->setStyleSheet(QStringLiteral("QPushButton{background:#D4A574;color:white;border:none;"
                                           "border-radius:18px;min-height:36px;}"));
        add(column, pill, "pill");
        add(column, new Chip(QStringLiteral("错别字")), "chip");
        auto* card = new GradientCard;
        card->setClickable(true);
        card->setColor(QColor(0xFFF3E3CE));
        card->setMinimumSize(200, 60);
        add(column, card, "card");
        add(column, new ToggleSwitch, "switch");
        add(column, new ListTile(QStringLiteral("lock"), QStringLiteral("写下的都只属于你")), "tile");
        column->addStretch(1);
    }
    QWidget* control(const QString& name) const { return findChild<QWidget*>(name); }
    QLabel* beside;

private:
    void add(QVBoxLayout* column, QWidget* w, const char* name) {
        w->setObjectName(QLatin1String(name));
        column->addWidget(w, 0, Qt::AlignLeft);
    }
};

struct Window {
    NavigationStack stack;
    QPointer<ControlsPage> page = new ControlsPage;
    Window() {
        stack.resize(420, 760);
        stack.push(new Page(QStringLiteral("首页")));
        stack.show();
        QVERIFY(QTest::qWaitForWindowActive(&stack));
        stack.push(page);
        settleEvents();
    }
};

} // namespace

class TestFocusModality : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { m_look = useAppLook(false); }
    void cleanup() {
        FocusModality::setKeyboard(false);
        flushPostedEvents();
    }

    // A control that got the focus after a click (its own, or the app giving it the focus meanwhile)
    // shows no ring; once a key is pressed it does.
    void aClickShowsNoRingAKeyDoes_data() {
        QTest::addColumn<QString>("control");
        for (const char* name : {"raised", "outlined", "tool", "pill", "chip", "card", "switch", "tile"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void aClickShowsNoRingAKeyDoes() {
        QFETCH(QString, control);
        Window w;
        QWidget* c = w.page->control(control);
        QVERIFY(c);
        QTest::mouseClick(w.page->beside, Qt::LeftButton);
        c->setFocus(Qt::OtherFocusReason);
        QVERIFY(c->hasFocus());
        QVERIFY(!FocusModality::keyboard());
        QVERIFY2(!ringShows(c), "a ring after a click");
        // A key the control ignores is enough: the user is on the keyboard now.
        QTest::keyClick(c, Qt::Key_F13);
        QVERIFY(FocusModality::keyboard());
        QVERIFY2(ringShows(c), "no ring after a key");
        // And a click takes it away again, wherever it lands.
        QTest::mouseClick(w.page->beside, Qt::LeftButton);
        QVERIFY(c->hasFocus());
        QVERIFY2(!ringShows(c), "a ring after the second click");
    }

    // A page opened by a click puts the focus on its back arrow without a ring; one opened from the keyboard
    // shows it there, and Tab always does.
    void aPageOpenedByAClickShowsNoRing() {
        Window w;
        QTest::mouseClick(w.page->beside, Qt::LeftButton);
        auto* next = new Page(QStringLiteral("第三页"));
        w.stack.push(next);
        settleEvents();
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus && next->isAncestorOf(focus));
        QCOMPARE(focus, static_cast<QWidget*>(next->appBar()->backButton()));
        QVERIFY2(!ringShows(focus), "a ring on the back arrow after a click");
        QTest::keyClick(focus, Qt::Key_Escape); // back, from the keyboard
        QTRY_VERIFY(w.stack.top() == w.page);
        auto* again = new Page(QStringLiteral("第三页"));
        w.stack.push(again);
        settleEvents();
        QVERIFY(QApplication::focusWidget());
        QVERIFY2(ringShows(QApplication::focusWidget()), "no ring on the back arrow from the keyboard");
    }

    // Tab shows the ring even when no key event came first (the focus moved by Tab in code).
    void tabFocusAlwaysShows() {
        Window w;
        QTest::mouseClick(w.page->beside, Qt::LeftButton);
        QWidget* raised = w.page->control("raised");
        raised->setFocus(Qt::TabFocusReason);
        QVERIFY(FocusModality::keyboard());
        QVERIFY(ringShows(raised));
        // A click on the control itself gives it the focus without a ring.
        QWidget* outlined = w.page->control("outlined");
        QTest::mouseClick(outlined, Qt::LeftButton);
        QVERIFY(outlined->hasFocus());
        QVERIFY(!FocusModality::keyboard());
    }

private:
    std::unique_ptr<ThemeController> m_look;
};

QTEST_MAIN(TestFocusModality)
#include "tst_focus_modality.moc"
