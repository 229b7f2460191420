#include "platform/live_web_loader.h"

#include "core/async.h"
#include "platform/live_room.h"
#include "ui/completion.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QOpenGLContext>

#ifdef Q_OS_LINUX
#include <cstring>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

// Qt's own hook for the context every later context shares with (exported, declared only in a private
// header).
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_gl_set_global_share_context(QOpenGLContext* context);
Q_GUI_EXPORT QOpenGLContext* qt_gl_global_share_context();
QT_END_NAMESPACE

namespace lumavo {

namespace {

QOpenGLContext* s_shareContext = nullptr;

void deleteShareContext() {
    if (qt_gl_global_share_context() == s_shareContext)
        qt_gl_set_global_share_context(nullptr);
    delete s_shareContext;
    s_shareContext = nullptr;
}

// The web engine draws in contexts that share with the windows' own, through Qt's global share context.
// Qt::AA_ShareOpenGLContexts would have Qt make that context at every start (some 50 ms on a software GL);
// made here, just before the engine loads, it costs only the first room. The engine itself makes it only
// when it is loaded before the application exists, and crashes without it. Like Qt's own, it is made
// whether or not the platform has OpenGL: the engine then draws in software.
void shareGlContexts() {
    if (qt_gl_global_share_context())
        return;
    s_shareContext = new QOpenGLContext;
    s_shareContext->setFormat(QSurfaceFormat::defaultFormat());
    s_shareContext->create();
    qt_gl_set_global_share_context(s_shareContext);
    // Post routines run last added first: this one after the engine's own clean-up, added when it starts
    // (where the engine makes the context, it deletes it the same way).
    qAddPostRoutine(deleteShareContext);
}

// The engine's library is some 150 MB of code that its start runs through: mapped in on the worker, so that
// the start on the UI thread does not stop at each page it first touches (nor read one the system has
// dropped from its cache). The pages are the file's own, shared and clean.
void mapEngineAhead() {
#ifdef Q_OS_LINUX
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (!info->dlpi_name || !std::strstr(info->dlpi_name, "libQt6WebEngineCore"))
                return 0;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& segment = info->dlpi_phdr[i];
                if (segment.p_type != PT_LOAD || !(segment.p_flags & PF_R))
                    continue;
                const uintptr_t start = (info->dlpi_addr + segment.p_vaddr) & ~uintptr_t(getpagesize() - 1);
                const uintptr_t end = info->dlpi_addr + segment.p_vaddr + segment.p_memsz;
                // A kernel before 5.14 has no populating: it reads the pages into its cache at least.
                if (madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ) != 0)
                    madvise(reinterpret_cast<void*>(start), end - start, MADV_WILLNEED);
            }
            return 1;
        },
        nullptr);
#endif
}

} // namespace

// What rooms() gives: the part's rooms once it is loaded, loading it when first asked.
class LiveWebLoader::Rooms : public LiveRooms {
public:
    explicit Rooms(LiveWebLoader* loader) : m_loader(loader) {}
    ~Rooms() override {
        // Whoever still waits hears there are no rooms (the loader is going).
        for (Completion<bool> waiter : std::exchange(m_waiters, {}))
            waiter.complete(false);
    }

    QCoro::Task<bool> warmUp() override {
        if (m_loader->m_tried && !m_loader->m_starting) {
            // The part's own warm-up says when what is left of it is done.
            LiveRooms* rooms = m_loader->m_rooms.get();
            co_return rooms&& co_await rooms->warmUp();
        }
        // Each waiter has its own completion; this object may be gone when it resumes.
        Completion<bool> done;
        m_waiters.append(done);
        m_loader->_read();
        co_return co_await done;
    }

    std::unique_ptr<LiveRoom> createRoom() override {
        LiveRooms* rooms = m_loader->loadNow();
        return rooms ? rooms->createRoom() : nullptr;
    }

    void finish(bool ok) {
        for (Completion<bool> waiter : std::exchange(m_waiters, {}))
            waiter.complete(ok);
    }

private:
    LiveWebLoader* m_loader;
    QList<Completion<bool>> m_waiters;
};

LiveWebLoader::LiveWebLoader(QString dir)
    : m_dir(std::move(dir)), m_standIn(std::make_unique<Rooms>(this)),
      m_context(std::make_unique<QObject>()) {}

// The rooms go before the library's code would; the library itself stays loaded (the web engine cannot
// be unloaded from a running process).
LiveWebLoader::~LiveWebLoader() {
    m_life.reset();
    if (m_worker.joinable())
        m_worker.join();
    m_context.reset(); // an answer still queued goes with it
    m_standIn.reset();
    m_rooms.reset();
}

QString LiveWebLoader::libraryPath(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("lumavo_live_web"));
}

LiveRooms* LiveWebLoader::rooms() {
    return m_standIn.get();
}

void LiveWebLoader::_read() {
    if (m_reading || m_tried)
        return;
    m_reading = true;
    // The engine checks for the shared context as its library loads.
    shareGlContexts();
    // The worker is joined before the context goes, and a queued answer goes with the context.
    QObject* context = m_context.get();
    m_worker = std::thread([this, path = libraryPath(m_dir), context] {
        // Reading and relocating the libraries is most of the load: off the UI thread. The library stays
        // loaded; loadNow() finds it there.
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        const bool ok = library.load();
        if (ok)
            mapEngineAhead();
        QMetaObject::invokeMethod(
            context, [this, ok] { _readDone(ok); }, Qt::QueuedConnection);
    });
}

void LiveWebLoader::_readDone(bool ok) {
    m_reading = false;
    m_readOffUiThread = ok && !m_tried;
    detach(_start(), "live web part");
}

QCoro::Task<void> LiveWebLoader::_start() {
    const LifeToken::Watch life = m_life.watch();
    // What is left, on the UI thread: the part's rooms, which start the engine in steps.
    m_starting = true;
    LiveRooms* rooms = loadNow();
    const bool ready = rooms && co_await rooms->warmUp();
    if (!life.alive())
        co_return;
    m_starting = false;
    m_standIn->finish(ready);
}

LiveRooms* LiveWebLoader::loadNow() {
    if (m_tried)
        return m_rooms.get();
    m_tried = true;
    shareGlContexts();
    QLibrary library(libraryPath(m_dir));
    library.setLoadHints(QLibrary::PreventUnloadHint);
    using Factory = LiveRooms* (*)();
    auto make = reinterpret_cast<Factory>(library.resolve("lumavo_live_web_rooms"));
    if (!make) {
        qWarning().noquote() << "[live] no web part:" << library.errorString();
        return nullptr;
    }
    m_rooms.reset(make());
    return m_rooms.get();
}

} // namespace lumavo
