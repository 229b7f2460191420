#include "app/app_startup.h"
#include "app/lumavo_app.h"
#include "app/real_platform.h"
#include "ui/fonts.h"

#include <QApplication>
#include <memory>

using namespace lumavo;

namespace {
QCoro::Task<void> start(std::unique_ptr<LumavoApp>& root) {
    const bool isDark = co_await AppStartup::run();
    root = std::make_unique<LumavoApp>(isDark);
    // Below this the stage cards and the reader's tables no longer hold their lines.
    root->setMinimumSize(360, 560);
    root->resize(480, 860);
    root->show();
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumavo"));
    QApplication::setOrganizationName(QStringLiteral("Lumavo"));
    Fonts::install();

    std::unique_ptr<LumavoApp> root;
    int rc = 0;
    {
        RealPlatform platform;
        auto startup = start(root);
        rc = app.exec();
        root.reset();
    }
    return rc;
}
