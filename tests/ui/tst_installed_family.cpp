// The family Qt loads first for a family list, named alone: the same family, and the same glyphs drawn.
#include "ui/fonts.h"
#include "ui/installed_family.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QTest>

using namespace lumavo;

namespace {
QImage drawn(const QStringList& families, const QString& text) {
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(16);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 2.2);
    QImage image(320, 40, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}
} // namespace

class TestInstalledFamily : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        Fonts::installSubstitutions();
        // Substitutes for a family that is not installed, the second of them installed.
        QFont::insertSubstitutions(QStringLiteral("Lumavo Absent"), {QStringLiteral("Lumavo Absent Too"),
                                                                     QStringLiteral("Noto Serif CJK SC")});
    }

    void firstOf_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("installed first")
            << QStringList{"Noto Sans CJK SC", "Noto Serif CJK SC"} << QStringList{"Noto Sans CJK SC"};
        QTest::newRow("through a substitute") << QStringList{"SimHei"} << QStringList{"Noto Sans CJK SC"};
        QTest::newRow("any case") << QStringList{"noto sans cjk sc"} << QStringList{"noto sans cjk sc"};
        // Qt tries every family of the list before any substitute.
        QTest::newRow("families before substitutes")
            << QStringList{"SimHei", "Noto Serif CJK SC"} << QStringList{"Noto Serif CJK SC"};
        QTest::newRow("past substitutes not installed")
            << QStringList{"Lumavo Absent"} << QStringList{"Noto Serif CJK SC"};
        QTest::newRow("none installed") << QStringList{"Lumavo Absent Too", "Lumavo Nowhere"}
                                        << QStringList{"Lumavo Absent Too", "Lumavo Nowhere"};
    }
    void firstOf() {
        QFETCH(QStringList, families);
        QFETCH(QStringList, first);
        // Qt keeps substitutes in lower case.
        auto lower = [](QStringList l) {
            for (QString& s : l)
                s = s.toLower();
            return l;
        };
        QCOMPARE(lower(InstalledFamily::firstOf(families)), lower(first));
        QCOMPARE(lower(InstalledFamily::firstOf(families)), lower(first)); // and once known
        if (first.size() == 1) {
            QFont font;
            font.setFamilies(families);
            QCOMPARE(QFontInfo(font).family().toLower(), first.first().toLower());
        }
    }

    // What the welcome screen's texts draw with, pixel for pixel, a glyph from the system's fallbacks too.
    void drawsTheSameGlyphs_data() {
        QTest::addColumn<QStringList>("families");
        QTest::addColumn<QString>("text");
        QTest::newRow("Latin") << QStringList{"SimHei"} << "Lumavo 2026-12-05";
        QTest::newRow("Chinese") << QStringList{"SimHei"} << QString::fromUtf8("创业者沙龙 · 12月05日");
        QTest::newRow("a glyph the family lacks") << QStringList{"SimHei"} << QString::fromUtf8("▸ 2,148 里");
    }
    void drawsTheSameGlyphs() {
        QFETCH(QStringList, families);
        QFETCH(QString, text);
        QCOMPARE(drawn(InstalledFamily::firstOf(families), text), drawn(families, text));
    }
};

QTEST_MAIN(TestInstalledFamily)
#include "tst_installed_family.moc"
