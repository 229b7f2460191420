#include "screens/reader/block_slot.h"
#include "screens/reader/read_mark_button.h"
#include "screens/reader/section_block_card.h"
#include "screens/reader/section_detail_screen.h"
#include "support/flush_posted_events.h"
#include "support/packaged_section.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/alert_dialog.h"
#include "ui/focus_ring.h"
#include "ui/fonts.h"
#include "ui/navigation_stack.h"
#include "ui/overlay.h"
#include "ui/page.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace lumavo;
using namespace lumavo::test;
using namespace Qt::StringLiterals;

namespace {

// Section 1.1 of the packaged course pushed over a first page, in a shown window; nothing clicked.
struct Reader {
    std::unique_ptr<ThemeController> look = useAppLook(false);
    NavigationStack stack;
    QPointer<SectionDetailScreen> screen;
    Reader() {
        stack.setObjectName("stack");
        stack.resize(420, 760);
        stack.push(new Page(u"第1程"_s));
        stack.show();
        (void)QTest::qWaitForWindowActive(&stack);
        screen = new SectionDetailScreen(u"stage_01"_s, u"1.1"_s, u"1.1里 "_s,
                                         packagedSection(u"stage_01"_s, u"1.1"_s));
        stack.push(screen);
        QCoreApplication::processEvents();
        settleEvents(4);
    }
    QScrollBar* bar() const { return screen->scrollArea()->verticalScrollBar(); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &stack;
        QTest::keyClick(target, k, m);
        settleEvents(2);
    }
    // Tabs until a card's header has the focus; that card.
    SectionBlockCard* tabToCard() {
        for (int i = 0; i < 30; ++i) {
            key(Qt::Key_Tab);
            for (SectionBlockCard* c : screen->blockCards())
                if (c->header()->hasFocus())
                    return c;
        }
        return nullptr;
    }
    AlertDialog* dialog() const {
        for (AlertDialog* d : stack.findChildren<AlertDialog*>())
            if (!d->isClosed())
                return d;
        return nullptr;
    }
};

// How far the colour at the card's left edge, just outside its box, is from the focus ring's.
int ringDistance(SectionBlockCard* card) {
    const QImage shot = card->grab().toImage();
    const QRect box = card->boxRect();
    const QColor seen = shot.pixelColor(box.left() - 2, box.center().y());
    const QColor ring = FocusRing::color();
    return std::abs(seen.red() - ring.red()) + std::abs(seen.green() - ring.green()) +
           std::abs(seen.blue() - ring.blue());
}

} // namespace

class TestReaderKeyboard : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        Fonts::install();
        Overlay::setAnimationsEnabled(false);
    }
    void cleanup() { flushPostedEvents(); }

    // Tab reaches the cards one by one with a ring that shows which; Space opens the ringed card and Enter
    // closes it again.
    void tabRingsACardAndSpaceOpensIt() {
        TestPlatform p;
        Reader r;
        QCOMPARE(r.screen->view(), SectionDetailScreen::View::Section);
        SectionBlockCard* first = r.tabToCard();
        QVERIFY(first);
        QVERIFY2(ringDistance(first) < 60, "the focused card shows its ring");
        SectionBlockCard* second = r.tabToCard();
        QVERIFY(second && second != first);
        QVERIFY2(ringDistance(first) > 60, "the ring moved on");
        QVERIFY(ringDistance(second) < 60);
        // Tab scrolled the focused card into view.
        const QRect inView =
            QRect(second->mapTo(r.screen->scrollArea()->viewport(), QPoint()), second->size());
        QVERIFY(r.screen->scrollArea()->viewport()->rect().intersects(inView));

        r.key(Qt::Key_Space);
        QVERIFY(second->isExpanded());
        QVERIFY(!first->isExpanded());
        r.key(Qt::Key_Return);
        QVERIFY(!second->isExpanded());
        // A click opens a card without taking the focus: no ring where the mouse went.
        QTest::mouseClick(first->header(), Qt::LeftButton, {}, first->header()->rect().center());
        QVERIFY(first->isExpanded());
        QVERIFY(!first->header()->hasFocus());
    }

    // While read-aloud reads a card, its green frame is the only mark on the page: the focus follows the
    // reading from the card that had it, and the card being read shows no ring beside its frame until the
    // reading moves on.
    void theCardBeingReadShowsNoRing() {
        TestPlatform p;
        Reader r;
        SectionBlockCard* focused = r.tabToCard();
        QVERIFY(focused);
        QVERIFY(ringDistance(focused) < 60);
        const QList<BlockSlot*> places = r.screen->findChildren<BlockSlot*>();
        BlockSlot* read = nullptr;
        for (BlockSlot* s : places)
            if (s->card() != focused && qobject_cast<SectionBlockCard*>(s->card()))
                read = s;
        QVERIFY(read);
        auto* readCard = qobject_cast<SectionBlockCard*>(read->card());
        read->setHighlighted(true);
        settleEvents(2);
        QVERIFY2(ringDistance(focused) > 60, "no ring on the card the focus was on");
        QVERIFY2(ringDistance(readCard) > 60, "the frame alone marks the card being read");
        QVERIFY(readCard->header()->hasFocus());
        read->setHighlighted(false);
        settleEvents(2);
        QVERIFY2(ringDistance(readCard) < 60, "the ring is back once the card is no longer read");

        // The header card has no header to focus: the focus waits on its place, ringing nothing.
        BlockSlot* first = nullptr;
        for (BlockSlot* s : places)
            if (s->number() == 0)
                first = s;
        QVERIFY(first && !qobject_cast<SectionBlockCard*>(first->card()));
        first->setHighlighted(true);
        settleEvents(2);
        QVERIFY(ringDistance(readCard) > 60);
        first->setHighlighted(false);
        // Tab goes on from the card that was read.
        SectionBlockCard* next = r.tabToCard();
        QVERIFY(next);
        QVERIFY(ringDistance(next) < 60);
    }

    void backKeysLeaveTheReader_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("Alt+Left") << int(Qt::Key_Left) << int(Qt::AltModifier);
    }
    // With nothing clicked since the page opened.
    void backKeysLeaveTheReader() {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        TestPlatform p;
        Reader r;
        QCOMPARE(r.stack.depth(), 2);
        r.key(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QTRY_COMPARE(r.stack.depth(), 1);
    }

    // Home, End, Page Up and Page Down move the page with nothing clicked, and count as the user's own
    // scrolling: End reaches the read mark.
    void scrollKeysWithoutAClick() {
        TestPlatform p;
        Reader r;
        for (SectionBlockCard* c : r.screen->blockCards())
            c->setExpanded(true);
        settleEvents(4);
        QScrollBar* bar = r.bar();
        QVERIFY(bar->maximum() > 3 * bar->pageStep());
        r.key(Qt::Key_PageDown);
        QCOMPARE(bar->value(), bar->pageStep());
        QVERIFY(!r.screen->reachedEnd());
        r.key(Qt::Key_End);
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(r.screen->reachedEnd());
        r.key(Qt::Key_PageUp);
        QCOMPARE(bar->value(), bar->maximum() - bar->pageStep());
        r.key(Qt::Key_Home);
        QCOMPARE(bar->value(), 0);
    }

    void readMarkKeepsTheScrollPosition_data() {
        QTest::addColumn<bool>("byKeyboard");
        QTest::newRow("click") << false;
        QTest::newRow("Tab and Space") << true;
    }
    // The pill replaces the button where it was: the page does not move, the pill and the dialog stay in
    // view, and Enter closes the dialog.
    void readMarkKeepsTheScrollPosition() {
        QFETCH(bool, byKeyboard);
        TestPlatform p;
        Reader r;
        for (SectionBlockCard* c : r.screen->blockCards())
            c->setExpanded(true);
        settleEvents(4);
        r.key(Qt::Key_End);
        QVERIFY(r.screen->reachedEnd());
        const int before = r.bar()->value();
        ReadMarkButton* mark = r.screen->readMark();
        QSignalSpy finished(r.screen.data(), &SectionDetailScreen::markFinished);
        if (byKeyboard) {
            mark->setFocus(Qt::TabFocusReason);
            r.key(Qt::Key_Space);
        } else {
            QTest::mouseClick(mark, Qt::LeftButton, {}, mark->rect().center());
        }
        QTRY_COMPARE(finished.count(), 1);
        settleEvents(4);
        QCOMPARE(mark->face(), ReadMarkRules::Face::Read);
        QCOMPARE(r.bar()->value(), before);
        QWidget* viewport = r.screen->scrollArea()->viewport();
        QVERIFY(viewport->rect().contains(QRect(mark->mapTo(viewport, QPoint()), mark->size())));
        QPointer<AlertDialog> d = r.dialog();
        QVERIFY(d);
        QCOMPARE(QApplication::focusWidget(), d->actionButton(0));
        r.key(Qt::Key_Return);
        QVERIFY(!d || d->isClosed());
        QCOMPARE(r.bar()->value(), before);
    }
};

QTEST_MAIN(TestReaderKeyboard)
#include "tst_reader_keyboard.moc"
