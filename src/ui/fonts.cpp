/*
 * Keeps the process-wide font setup in three globals: whether install ran, whether the family
 * substitutions were made, and the icon font's family name. install does both steps once, and
 * iconFont builds a font in that family.
 */
#include "ui/fonts.h"

#include <QFontDatabase>
#include <QStringList>
#include <utility>

namespace lumavo {

namespace {
QString g_iconFamily;
bool g_installed = false;
bool g_substituted = false;
} // namespace

bool Fonts::install() {
    // Later calls report the first result and do not retry a failed load.
    if (g_installed)
        return !g_iconFamily.isEmpty();
    g_installed = true;
    installSubstitutions();
    const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(kIconResource));
    const QStringList families = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList();
    g_iconFamily = families.value(0);
    return !g_iconFamily.isEmpty();
}

void Fonts::installSubstitutions() {
    // std::exchange sets the flag and returns its old value, so the substitutions are inserted
    // only on the first call through either entry point.
    if (std::exchange(g_substituted, true))
        return;
    // Named after their Windows originals; without these Qt picks by locale, and under a non-Chinese
    // locale the CJK fallback draws Japanese glyph shapes.
    const QString emoji = QStringLiteral("Noto Color Emoji");
    QFont::insertSubstitutions(QStringLiteral("SimHei"), {QStringLiteral("Noto Sans CJK SC"), emoji});
    QFont::insertSubstitutions(QStringLiteral("SimSun"), {QStringLiteral("Noto Serif CJK SC"), emoji});
    QFont::insertSubstitutions(QStringLiteral("KaiTi"), {QStringLiteral("AR PL UKai CN"), emoji});
    QFont::insertSubstitutions(QStringLiteral("Times New Roman"),
                               {QStringLiteral("Liberation Serif"), emoji});
}

QString Fonts::iconFamily() {
    return g_iconFamily;
}

QFont Fonts::iconFont(qreal pixelSize) {
    // NoFontMerging keeps glyphs missing from the icon font from being filled in by other fonts.
    QFont f(g_iconFamily.isEmpty() ? QStringLiteral("Material Icons") : g_iconFamily);
    // The size is rounded to whole pixels, with a minimum of 1.
    f.setPixelSize(std::max(1, qRound(pixelSize)));
    f.setWeight(QFont::Normal);
    f.setStyleStrategy(QFont::NoFontMerging);
    return f;
}

} // namespace lumavo
