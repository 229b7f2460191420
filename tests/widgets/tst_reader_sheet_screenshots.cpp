/*
 * Screenshots the reader settings sheet opened over a mock reading page, once per data row with a
 * different theme, skin, font, text scale and window height. Each row writes the choices into the
 * test platform's preferences, loads them into the ReaderSettings singleton and paints the page in
 * the skin that results. It then opens the sheet, saves a screenshot and reads pixels back from
 * the saved file. The checks are that the sheet's panel stays within nine tenths of the window
 * height, that the card colour reaches the bottom edge, and that the page above it is dimmed.
 */
#include "widgets/reader_settings_sheet.h"

#include "services/reader_settings.h"
#include "support/prepare_widget_tests.h"
#include "support/screenshots.h"
#include "support/test_platform.h"
#include "ui/bottom_sheet.h"
#include "ui/theme_controller.h"

#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <optional>

using namespace lumavo;

class TestReaderSheetScreenshots : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { test::prepareWidgetTests(); }
    // Widgets queued with deleteLater in one row are destroyed here, before the next row builds
    // its own window.
    void cleanup() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void sheet_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QString>("skin");
        QTest::addColumn<QString>("font");
        QTest::addColumn<int>("scaleIndex");
        QTest::addColumn<int>("height");
        QTest::newRow("light") << false << "paper"
                               << "system" << 1 << 820;
        QTest::newRow("dark") << true << "night"
                              << "system" << 1 << 820;
        QTest::newRow("green_kai") << false << "green"
                                   << "kai" << 3 << 820;
        // This row is the short case: with a 480 px window the panel may be at most int(480 * 0.9)
        // = 432 px tall, against 738 px in the 820 px rows.
        QTest::newRow("dark_short") << true << "night"
                                    << "song" << 4 << 480;
    }
    void sheet() {
        QFETCH(bool, dark);
        QFETCH(QString, skin);
        QFETCH(QString, font);
        QFETCH(int, scaleIndex);
        QFETCH(int, height);

        test::TestPlatform p;
        ThemeController themes(dark);
        auto& prefs = p.prefs();
        prefs.setString(ReaderSettings::skinKey, skin);
        prefs.setString(ReaderSettings::fontKey, font);
        // The preferences store the scale value itself, looked up from the index in the row.
        prefs.setDouble(ReaderSettings::scaleKey, ReaderSettings::scales[size_t(scaleIndex)]);
        // The settings are read only after every key is written, so load sees this row's choices;
        // effectiveSkin is asked afterwards for the same reason.
        test::runTask(ReaderSettings::instance().load(dark));
        const ReaderSkin page = ReaderSettings::effectiveSkin(dark);

        // A reading page behind the sheet, in the skin it paints with.
        QWidget window;
        window.resize(440, height);
        window.setAutoFillBackground(true);
        QPalette pal = window.palette();
        pal.setColor(QPalette::Window, page.background);
        window.setPalette(pal);
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(24, 24, 24, 24);
        auto* text = new QLabel("你的话是我脚前的灯，是我路上的光。慢慢读，让这段话在心里停一停。");
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("QLabel{color:%1;font-size:17px;}").arg(page.text.name()));
        column->addWidget(text);
        column->addStretch(1);
        window.show();

        // The task returned by show is kept unawaited while the sheet is open. It sits in an
        // optional so it can be moved out and run to its end after close.
        std::optional<QCoro::Task<void>> shown;
        shown.emplace(ReaderSettingsSheet::show(&window));
        // The sheet is looked up among the window's children, so the check below fails if show did
        // not put it inside this window.
        auto* sheet = window.findChild<ReaderSettingsSheet*>();
        QVERIFY(sheet);
        const QString path = test::saveScreenshot(&window, QStringLiteral("reader_settings_sheet_") +
                                                               QString::fromLatin1(QTest::currentDataTag()));
        QVERIFY(!path.isEmpty());

        const QImage img(path);
        QVERIFY(!img.isNull());
        const QRect panel = BottomSheet::of(sheet)->panel()->geometry();
        // For a 480 px window, int(480 * 0.9) = 432 is the most the panel may measure.
        QVERIFY(panel.height() <= int(height * 0.9));
        // The card fills the sheet to the window's bottom edge in the skin's card colour; the page above it
        // is dimmed.
        QCOMPARE(QColor(img.pixel(panel.left() + 4, img.height() - 3)).rgb(), sheet->skin().card.rgb());
        // Corner (4, 4) lies above the sheet; a lightness under the page background shows the
        // scrim is drawn over it.
        QVERIFY(QColor(img.pixel(4, 4)).lightness() < page.background.lightness());

        BottomSheet::close(sheet);
        test::runTask(std::move(*shown));
    }
};

QTEST_MAIN(TestReaderSheetScreenshots)
#include "tst_reader_sheet_screenshots.moc"
