#include "app/app_startup.h"
#include "app/app_window.h"
#include "app/data_file_dialog.h"
#include "app/lumavo_app.h"
#include "app/real_platform.h"
#include "app/window_placement.h"
#include "platform/platform.h"
#include "platform/single_instance.h"
#include "platform/sqlite_preferences_store.h"
#include "platform/sqlite_warm_up.h"
#include "screens/welcome_screen.h"
#include "ui/font_config_warm_up.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <memory>
#include <qcoro/qcorosignal.h>

using namespace lumavo;

namespace {
// What a run holds, torn down in reverse: the root before its window, both before the platform they read
// from.
struct Session {
    QString dataDir;
    std::unique_ptr<RealPlatform> platform;
    std::unique_ptr<AppWindow> window;
    std::unique_ptr<LumavoApp> root;
};

QCoro::Task<void> start(Session& session) {
    auto prefs = co_await AppStartup::openPreferences(
        QDir(session.dataDir).filePath(QStringLiteral("preferences.sqlite")), &DataFileDialog::ask);
    if (!prefs) {
        QCoreApplication::quit(); // the user chose to quit at the data-file question
        co_return;
    }
    // The window comes first, with what stands still of the welcome screen (its backdrop, bars and their
    // texts, so the font families are mapped first); the rest of start-up runs behind it and the root
    // fills it afterwards.
    Fonts::installSubstitutions();
    session.window = std::make_unique<AppWindow>();
    // Below the minimum size the stage cards and the reader's tables no longer hold their lines.
    WindowPlacement::restore(session.window.get(), *prefs);
    session.window->show();
    // A window that is never exposed (minimised at start) holds nothing up for long.
    co_await qCoro(session.window.get(), &AppWindow::firstPainted, std::chrono::milliseconds(200));
    session.platform = std::make_unique<RealPlatform>(session.dataDir, std::move(prefs),
                                                      RealPlatform::openSecureStore(session.dataDir));
    // Start-up soon waits for the keyring's first answer: the rest of what the welcome screen's first frame
    // paints loads in that pause.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &WelcomeScreen::warmUp, Qt::QueuedConnection);
    const bool isDark = co_await AppStartup::run();
    Fonts::install(); // when the keyring answered before the window showed its pictures
    session.root = std::make_unique<LumavoApp>(isDark);
    session.window->setRoot(session.root.get());
    // The player and the speech engines load while the welcome screen shows, off the UI thread.
    session.platform->readAhead();
}

// A second start asked for this copy: bring forward whatever it shows (the window, or the start-up question).
void bringToFront() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        w->setWindowState(w->windowState() & ~Qt::WindowMinimized);
        w->raise();
        w->activateWindow();
    }
}
} // namespace

int main(int argc, char** argv) {
    // Alongside the application's own start, which needs neither; the data file and the window's first text
    // do.
    FontConfigWarmUp fontConfig;
    SqliteWarmUp sqlite;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Lumavo"));
    QApplication::setOrganizationName(QStringLiteral("Lumavo"));

    Session session;
    session.dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Two copies would overwrite each other's changes in the one data file.
    SingleInstance instance(session.dataDir);
    if (!instance.claim())
        return 0;
    QObject::connect(&instance, &SingleInstance::activationRequested, &app, &bringToFront);

    auto startup = start(session);
    QObject::connect(&app, &QCoreApplication::aboutToQuit, [&session] {
        if (session.window && session.platform)
            WindowPlacement::remember(session.window.get(), Platform::prefs());
    });
    const int rc = app.exec();
    session.root.reset();
    session.window.reset();
    session.platform.reset();
    return rc;
}
