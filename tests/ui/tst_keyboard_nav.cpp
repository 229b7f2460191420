#include "support/flush_posted_events.h"
#include "ui/app_bar.h"
#include "ui/bottom_sheet.h"
#include "ui/keyboard_nav.h"
#include "ui/navigation_stack.h"
#include "ui/overlay.h"
#include "ui/page.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace lumavo;

namespace {

// A page whose body is a tall scroll area with the page's scroll keys, and a field at its top.
class ScrollPage : public Page {
public:
    ScrollPage() : Page(QStringLiteral("第二页")) {
        setObjectName("scrollPage");
        scroll = new QScrollArea;
        scroll->setObjectName("pageScroll");
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        field = new QLineEdit(QStringLiteral("一段写下的文字"));
        field->setObjectName("pageField");
        column->addWidget(field);
        // Controls of the body: a button, then three that use ↑ and ↓ themselves.
        auto* button = new QPushButton(QStringLiteral("按钮"));
        button->setObjectName("pageButton");
        column->addWidget(button);
        auto* notes = new QPlainTextEdit(QStringLiteral("第一行\n第二行"));
        notes->setObjectName("pageNotes");
        notes->setFixedHeight(80);
        column->addWidget(notes);
        auto* list = new QListWidget;
        list->setObjectName("pageList");
        list->addItems({QStringLiteral("甲"), QStringLiteral("乙")});
        list->setFixedHeight(80);
        column->addWidget(list);
        for (const char* name : {"pageRadio1", "pageRadio2"}) {
            auto* radio = new QRadioButton(QStringLiteral("选项"));
            radio->setObjectName(QLatin1String(name));
            column->addWidget(radio);
        }
        auto* tall = new QLabel(QStringLiteral("内容"));
        tall->setMinimumHeight(3000);
        column->addWidget(tall);
        scroll->setWidget(content);
        scroll->setWidgetResizable(true);
        KeyboardNav::installScrollKeys(scroll, scroll);
        auto* layout = new QVBoxLayout(body());
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(scroll);
    }
    QScrollArea* scroll;
    QLineEdit* field;
};

struct Window {
    NavigationStack stack;
    QPointer<ScrollPage> page = new ScrollPage;
    Window() {
        stack.setObjectName("stack");
        stack.resize(420, 600);
        stack.push(new Page(QStringLiteral("首页")));
        stack.show();
        QVERIFY(QTest::qWaitForWindowActive(&stack));
        stack.push(page);
        QCoreApplication::processEvents();
    }
    QScrollBar* bar() const { return page->scroll->verticalScrollBar(); }
};

} // namespace

class TestKeyboardNav : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Overlay::setAnimationsEnabled(false); }
    void cleanup() { test::flushPostedEvents(); }

    // A page that comes on top has the focus: its keys work without a click.
    void pushedPageTakesTheFocus() {
        Window w;
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus);
        QVERIFY(focus == w.page || w.page->isAncestorOf(focus));
    }

    void backKeysPopThePage_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
        QTest::newRow("Back key") << int(Qt::Key_Back) << int(Qt::NoModifier);
    }
    void backKeysPopThePage() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        Window w;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(w.stack.depth(), 1);
        // The page below has the focus now, and Esc there does nothing (the first page never leaves).
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(w.stack.depth(), 1);
    }

    // Back on a page, the focus is where it was before the page above opened.
    void focusComesBackWhereItWas() {
        Window w;
        w.page->field->setFocus(Qt::TabFocusReason);
        auto* above = new Page(QStringLiteral("第三页"));
        w.stack.push(above);
        QCoreApplication::processEvents();
        QVERIFY(above->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == above);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_COMPARE(w.stack.depth(), 2);
        QCOMPARE(QApplication::focusWidget(), w.page->field);
    }

    // A sheet over the page keeps Esc for itself: it closes, the page stays.
    void aSheetOverThePageKeepsEsc() {
        Window w;
        auto* content = new QPushButton(QStringLiteral("选项"));
        BottomSheet* sheet = BottomSheet::open(w.page, content);
        QVERIFY(sheet->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(sheet->isClosed());
        QCOMPARE(w.stack.depth(), 2);
        // Nor do the scroll keys move the page under a sheet.
        BottomSheet* again = BottomSheet::open(w.page, new QPushButton(QStringLiteral("选项")));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(w.bar()->value(), 0);
        static_cast<Overlay*>(again)->close(-1);
    }

    // Home, End, Page Up and Page Down scroll the page with nothing clicked, from wherever the focus is.
    void scrollKeysWithoutAClick() {
        Window w;
        QScrollBar* bar = w.bar();
        QVERIFY(bar->maximum() > 0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageDown);
        QCOMPARE(bar->value(), bar->pageStep());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_PageUp);
        QCOMPARE(bar->value(), bar->maximum() - bar->pageStep());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
        // From the app bar's back button too.
        QWidget* back = w.page->findChild<QToolButton*>();
        if (back && back->isVisible()) {
            back->setFocus(Qt::TabFocusReason);
            QTest::keyClick(back, Qt::Key_End);
            QCOMPARE(bar->value(), bar->maximum());
        }
    }

    // ↑ and ↓ scroll the page from wherever the focus is, the app bar included, unless the focused control
    // uses them itself.
    void arrowsScrollThePage_data() {
        QTest::addColumn<QString>("focus"); // an object name; "back" for the app bar's back button
        QTest::addColumn<bool>("scrolls");
        QTest::newRow("back button") << "back" << true;
        QTest::newRow("button in the body") << "pageButton" << true;
        QTest::newRow("one-line field") << "pageField" << true;
        QTest::newRow("multi-line field") << "pageNotes" << false;
        QTest::newRow("list") << "pageList" << false;
        QTest::newRow("radio buttons") << "pageRadio1" << false;
    }
    void arrowsScrollThePage() {
        QFETCH(QString, focus);
        QFETCH(bool, scrolls);
        Window w;
        QWidget* target =
            focus == u"back" ? w.page->appBar()->backButton() : w.page->findChild<QWidget*>(focus);
        QVERIFY(target && target->isVisible());
        target->setFocus(Qt::TabFocusReason);
        QScrollBar* bar = w.bar();
        QTest::keyClick(target, Qt::Key_Down);
        QCOMPARE(bar->value(), scrolls ? bar->singleStep() : 0);
        if (!scrolls)
            return;
        // The focus stays where it was (a button would otherwise pass it on), and ↑ goes back.
        QCOMPARE(QApplication::focusWidget(), target);
        QTest::keyClick(target, Qt::Key_Down);
        QTest::keyClick(target, Qt::Key_Up);
        QCOMPARE(bar->value(), bar->singleStep());
        QCOMPARE(QApplication::focusWidget(), target);
    }

    // A control that Tab reaches while it is scrolled out of sight comes into view.
    void tabBringsAControlIntoView() {
        Window w;
        QWidget* back = w.page->appBar()->backButton();
        back->setFocus(Qt::TabFocusReason);
        QTest::keyClick(back, Qt::Key_End);
        QCOMPARE(w.bar()->value(), w.bar()->maximum());
        QTest::keyClick(back, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(w.page->field));
        QWidget* viewport = w.page->scroll->viewport();
        const QRect at(w.page->field->mapTo(viewport, QPoint(0, 0)), w.page->field->size());
        QVERIFY2(viewport->rect().contains(at), "the field Tab reached is out of sight");
        QVERIFY(w.bar()->value() < w.bar()->maximum());
    }

    // A text field keeps Home and End for its cursor.
    void aFieldKeepsItsKeys() {
        Window w;
        w.page->field->setFocus(Qt::TabFocusReason);
        w.page->field->setCursorPosition(0);
        QTest::keyClick(w.page->field, Qt::Key_End);
        QCOMPARE(w.page->field->cursorPosition(), w.page->field->text().size());
        QCOMPARE(w.bar()->value(), 0);
    }
};

QTEST_MAIN(TestKeyboardNav)
#include "tst_keyboard_nav.moc"
