// The font configuration read on a worker thread while the application starts, as main does: the fonts the
// app names resolve as they would without it.
#include "ui/font_config_warm_up.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QTest>

using namespace lumavo;

class TestFontConfigWarmUp : public QObject {
    Q_OBJECT
private slots:
    void theAppsFamiliesResolve_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<QString>("installed");
        QTest::newRow("SimHei") << "SimHei"
                                << "Noto Sans CJK SC";
        QTest::newRow("SimSun") << "SimSun"
                                << "Noto Serif CJK SC";
        QTest::newRow("Times New Roman") << "Times New Roman"
                                         << "Liberation Serif";
    }
    void theAppsFamiliesResolve() {
        QFETCH(QString, family);
        QFETCH(QString, installed);
        Fonts::installSubstitutions();
        QCOMPARE(QFontInfo(QFont(family)).family(), installed);
    }

    // A second one, with the configuration long made, starts and ends at once.
    void aLaterOneIsHarmless() {
        { FontConfigWarmUp again; }
        QCOMPARE(QFontInfo(QFont(QStringLiteral("SimHei"))).family(), QStringLiteral("Noto Sans CJK SC"));
    }
};

int main(int argc, char** argv) {
    // Made before the application and left running while it starts, as in main.
    FontConfigWarmUp warmUp;
    QApplication app(argc, argv);
    TestFontConfigWarmUp test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_font_config_warm_up.moc"
