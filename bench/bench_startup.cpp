// Time from process start to the first painted frame of the splash gate, and resident memory then.
#include "app/app_startup.h"
#include "app/lumavo_app.h"
#include "app/real_platform.h"
#include "bench_util.h"
#include "screens/welcome_screen.h"
#include "ui/fonts.h"

#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <ctime>
#include <unistd.h>

using namespace lumavo;

namespace {
// Milliseconds since this process was started by the kernel (10 ms resolution of the start time).
double msSinceProcessStart() {
    QFile f(QStringLiteral("/proc/self/stat"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    const double startTicks = fields.value(19).toDouble(); // field 22 overall
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    const double nowMs = now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
    return nowMs - startTicks * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

class FirstPaint : public QObject {
public:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint && !done) {
            done = true;
            // Report once this frame has been painted and flushed.
            QTimer::singleShot(0, [] {
                bench::report("startup first frame", msSinceProcessStart(), "ms");
                bench::report("startup resident memory", bench::residentMb(), "MB");
                QCoreApplication::quit();
            });
        }
        return QObject::eventFilter(o, e);
    }
    bool done = false;
};

QCoro::Task<void> start(std::unique_ptr<LumavoApp>& root, FirstPaint& watcher) {
    const bool isDark = co_await AppStartup::run();
    root = std::make_unique<LumavoApp>(isDark);
    root->resize(480, 860);
    for (auto* w : root->findChildren<WelcomeScreen*>())
        w->installEventFilter(&watcher);
    root->show();
}
} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("LumavoBench"));
    Fonts::install();
    QTemporaryDir data;
    FirstPaint watcher;
    std::unique_ptr<LumavoApp> root;
    {
        RealPlatform platform(data.path());
        auto run = start(root, watcher);
        app.exec();
        root.reset();
    }
    return 0;
}
