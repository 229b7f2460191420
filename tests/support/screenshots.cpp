#include "support/screenshots.h"

#include "support/prepare_widget_tests.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QPixmap>
#include <QRegularExpression>
#include <QWidget>

namespace lumavo::test {

std::unique_ptr<ThemeController> useAppLook(bool dark) {
    prepareWidgetTests();
    // Keeps the pointer off the windows, so no button is drawn hovered.
    QCursor::setPos(-10000, -10000);
    auto controller = std::make_unique<ThemeController>(dark);
    controller->setSwitchDuration(0);
    return controller;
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
