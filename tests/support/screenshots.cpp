#include "support/screenshots.h"

#include "ui/fonts.h"
#include "ui/theme.h"

#include <QCoreApplication>
#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QWidget>

namespace lumavo::test {

void useAppLook(bool dark) {
    Fonts::install();
    applyTheme(bolden(dark ? darkTheme() : lightTheme()));
}

QString saveScreenshot(QWidget* w, const QString& name) {
    if (!w)
        return {};
    QWidget* window = w->window();
    if (!window->isVisible())
        window->show();
    // Let pending layouts and polishing settle before the picture is taken.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    QString safe = name;
    safe.replace(QRegularExpression(QStringLiteral("[\\\\/:*?\"<>|\\s]")), QStringLiteral("_"));
    if (safe.isEmpty())
        safe = QStringLiteral("screenshot");
    const QDir dir(QStringLiteral(LUMAVO_BINARY_DIR "/screenshots"));
    if (!dir.mkpath(QStringLiteral(".")))
        return {};
    const QString path = dir.filePath(safe + QStringLiteral(".png"));
    return w->grab().save(path, "PNG") ? path : QString();
}

} // namespace lumavo::test
