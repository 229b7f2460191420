/*
 * Checks that a ReaderSurface restyles the texts beneath it when the reader scale or font changes
 * in ReaderSettings. Each test builds a Page: plain and sized labels, two StyledTexts and an
 * insight note tile, laid out in a column wrapped by a surface. The tests change a setting with
 * runTask, then compare each widget's pixel size or family with what the surface should give it.
 * They also cover texts added after a change, a subtree moved to another surface, skin changes,
 * which emit no restyle, and a StyledText that is under no surface. The app look is installed once
 * for the whole test case.
 */
#include "services/reader_settings.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/fonts.h"
#include "ui/growing_text_field.h"
#include "widgets/insight_note_tile.h"
#include "widgets/reader_surface.h"
#include "widgets/styled_text.h"

#include <QApplication>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// Font size in pixels. A pixel size wins when it is set; otherwise points are converted at the
// widget's logical DPI, so 12 pt at 96 dpi gives 12 * 96 / 72 = 16 px.
qreal pixels(const QWidget* w) {
    const QFont f = w->font();
    return f.pixelSize() > 0 ? f.pixelSize() : f.pointSizeF() * w->logicalDpiY() / 72.0;
}

TextStyle sized(qreal px) {
    TextStyle s;
    s.fontSize = px;
    return s;
}

// A reading page of a few texts inside a surface.
struct Page {
    // The column is built inside page, and the surface is made from page afterwards, so every text
    // already sits beneath it. processEvents after show lets the surface handle what is still
    // queued before the test reads any size.
    Page() {
        window.resize(420, 900);
        auto* outer = new QVBoxLayout(&window);
        auto* page = new QWidget;
        column = new QVBoxLayout(page);
        inherited = new QLabel(u"跟着页面的字"_s);
        column->addWidget(inherited);
        ownSize = new QLabel(u"自己定的字号"_s);
        // This label has its own 14 px size. The checks expect that size to be scaled, not
        // replaced by the page's size.
        ReaderSurface::setTextStyle(ownSize, sized(14));
        column->addWidget(ownSize);
        TextStyle body = sized(14.5);
        body.height = 1.85;
        // The mixed Chinese and Greek text takes the base family. The all-Greek text below gets a
        // family of its own, which readerFontComesAndGoes expects to survive a font change.
        styled = new StyledText(u"灯 φῶς"_s, body);
        column->addWidget(styled);
        greek = new StyledText(u"λόγος"_s, body);
        column->addWidget(greek);
        tile = new InsightNoteTile({u"stage_01"_s, u"1.1"_s, 1, InsightKind::lamp, u"提示"_s, u"擦除？"_s,
                                    QColor(0xFF7AAD6A), ReaderSkin::paper()});
        column->addWidget(tile);
        surface = new ReaderSurface(page);
        outer->addWidget(surface);
        window.show();
        QCoreApplication::processEvents();
    }
    // The widgets themselves go with window. This only flushes objects queued with deleteLater
    // while the page existed.
    ~Page() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    QWidget window;
    QVBoxLayout* column;
    QLabel* inherited;
    QLabel* ownSize;
    StyledText* styled;
    StyledText* greek;
    InsightNoteTile* tile;
    ReaderSurface* surface;
};

} // namespace

class TestReaderSurface : public QObject {
    Q_OBJECT
private slots:
    // The app's look: its palette, font and style sheet, under which Qt handles font inheritance differently.
    void initTestCase() { m_look = test::useAppLook(false); }
    void cleanupTestCase() { m_look.reset(); }

    void scaleRestylesEveryTextInPlace() {
        test::TestPlatform p;
        Page page;
        const qreal base = pixels(page.inherited);
        QCOMPARE(ReaderSurface::scaleFor(page.styled), 1.0);
        QVERIFY(qAbs(pixels(page.ownSize) - 14) < 0.05);

        GrowingTextField* field = page.tile->field();
        field->setFocus();
        QInputMethodEvent commit;
        // A committed input method event puts text into the field the way typing would. The
        // QPointer becomes null if the field is deleted, so a rebuilt tile fails the compare
        // below.
        commit.setCommitString(u"写到一半"_s);
        QCoreApplication::sendEvent(field, &commit);
        const QPointer<QWidget> before = field;

        QSignalSpy restyled(page.surface, &ReaderSurface::restyled);
        test::runTask(ReaderSettings::instance().setScaleIndex(3)); // 1.3
        QCOMPARE(restyled.size(), 1);
        QCOMPARE(page.surface->textScale(), 1.3);
        QVERIFY(qAbs(pixels(page.inherited) - base * 1.3) < 0.1);
        QVERIFY(qAbs(pixels(page.ownSize) - 14 * 1.3) < 0.05);
        QVERIFY(qAbs(pixels(page.styled) - 14.5 * 1.3) < 0.05);
        // The rich text carries a line height in pixels: 14.5 * 1.3 = 18.85 px, times 1.85 is
        // 34.87, shown as 35px.
        QVERIFY2(page.styled->text().contains(u"line-height:35px"_s), qPrintable(page.styled->text()));
        QVERIFY(qAbs(pixels(field) - 14 * 1.3) < 0.05);
        // Nothing was rebuilt: the same field with the same half-typed text.
        QCOMPARE(page.tile->field(), before.data());
        QCOMPARE(field->text(), u"写到一半"_s);

        // The checks expect index 1 to give the unscaled size, so every text returns to what it
        // had at the start.
        test::runTask(ReaderSettings::instance().setScaleIndex(1));
        QVERIFY(qAbs(pixels(page.ownSize) - 14) < 0.05);
        QVERIFY(qAbs(pixels(page.inherited) - base) < 0.1);
    }

    // A page made while a reader font is already chosen starts in it.
    void startsInTheChosenFont() {
        test::TestPlatform p;
        // Both settings are applied before Page is built, so the test shows the surface styling
        // what it wraps as it is made, without any change to react to.
        test::runTask(ReaderSettings::instance().setFont(u"kai"_s));
        test::runTask(ReaderSettings::instance().setScaleIndex(3));
        Page page;
        for (QWidget* w :
             std::initializer_list<QWidget*>{page.inherited, page.ownSize, page.styled, page.tile->field()})
            QCOMPARE(w->font().family(), u"KaiTi"_s);
        QVERIFY(qAbs(pixels(page.styled) - 14.5 * 1.3) < 0.05);
    }

    void readerFontComesAndGoes() {
        test::TestPlatform p;
        Page page;
        const QString appFamily = page.inherited->font().family();
        test::runTask(ReaderSettings::instance().setFont(u"kai"_s));
        QCOMPARE(page.surface->fontFamily(), std::optional<QString>(u"KaiTi"_s));
        for (QWidget* w :
             std::initializer_list<QWidget*>{page.inherited, page.ownSize, page.styled, page.tile->field()})
            QCOMPARE(w->font().family(), u"KaiTi"_s);
        // A family chosen on purpose stays.
        QCOMPARE(page.greek->font().family(), u"Times New Roman"_s);

        test::runTask(ReaderSettings::instance().setFont(u"system"_s));
        // With the system font chosen, fontFamily is empty and the texts go back to the app family
        // read before the change.
        QVERIFY(!page.surface->fontFamily());
        QCOMPARE(page.inherited->font().family(), appFamily);
        QCOMPARE(page.styled->font().family(), appFamily);
        QCOMPARE(page.greek->font().family(), u"Times New Roman"_s);
    }

    // Texts added after a change (a list filled once its data arrived) come in at the current size.
    void latecomersTakeTheCurrentScale() {
        test::TestPlatform p;
        Page page;
        // The late texts should come out at 16 * 1.45 = 23.2 px and 10 * 1.45 = 14.5 px.
        test::runTask(ReaderSettings::instance().setScaleIndex(4)); // 1.45
        auto* late = new StyledText(u"后来的段落"_s, sized(16));
        auto* label = new QLabel(u"后来的标签"_s);
        ReaderSurface::setTextStyle(label, sized(10));
        page.column->addWidget(late);
        page.column->addWidget(label);
        QCoreApplication::processEvents();
        QVERIFY(qAbs(pixels(late) - 16 * 1.45) < 0.05);
        QVERIFY(qAbs(pixels(label) - 10 * 1.45) < 0.05);
    }

    // A part moved from one reading page to another follows the new page's surface, and so does what is
    // added to it there.
    void movedIntoAnotherSurface() {
        test::TestPlatform p;
        test::runTask(ReaderSettings::instance().setScaleIndex(4));
        Page first;
        Page second;
        auto* holder = new QWidget;
        auto* holderLayout = new QVBoxLayout(holder);
        auto* moved = new QLabel(u"搬过来的"_s);
        holderLayout->addWidget(moved);
        first.column->addWidget(holder);
        QCoreApplication::processEvents();
        // The holder is taken out of the first page and put into the second, so late and later are
        // added under the second surface.
        holder->setParent(nullptr);
        second.column->addWidget(holder);
        holder->show();
        QCoreApplication::processEvents();
        auto* late = new QLabel(u"后加的"_s);
        holderLayout->addWidget(late);
        QCoreApplication::processEvents();
        QCOMPARE(ReaderSurface::of(late), second.surface);
        // The surfaces agree on the size; what counts is that the new one keeps styling them.
        test::runTask(ReaderSettings::instance().setScaleIndex(0));
        // Both surfaces follow the same settings, so the sizes would agree anyway. Deleting the
        // first surface shows that the second is the one restyling the moved labels.
        delete first.surface;
        auto* later = new QLabel(u"再后加的"_s);
        holderLayout->addWidget(later);
        QCoreApplication::processEvents();
        for (QLabel* l : {moved, late, later})
            QVERIFY2(qAbs(pixels(l) - pixels(second.inherited)) < 0.05, qPrintable(l->text()));
    }

    void aSkinChangeLeavesTheTextsAlone() {
        test::TestPlatform p;
        Page page;
        QSignalSpy restyled(page.surface, &ReaderSurface::restyled);
        test::runTask(ReaderSettings::instance().setSkin(ReaderSkin::green()));
        // A skin change restyles nothing, so restyled must not fire even once.
        QCOMPARE(restyled.size(), 0);
    }

    void outsideAnySurfaceNothingScales() {
        test::TestPlatform p;
        test::runTask(ReaderSettings::instance().setScaleIndex(4));
        StyledText loose(u"每日一句"_s, sized(16));
        loose.show();
        // With no surface above it, the StyledText keeps the 16 px it was built with, even at
        // index 4.
        QCOMPARE(ReaderSurface::scaleFor(&loose), 1.0);
        QVERIFY(qAbs(pixels(&loose) - 16) < 0.05);
    }

private:
    // Holds the app look from initTestCase until cleanupTestCase resets it, so every test runs
    // under it.
    std::unique_ptr<ThemeController> m_look;
};

QTEST_MAIN(TestReaderSurface)
#include "tst_reader_surface.moc"
