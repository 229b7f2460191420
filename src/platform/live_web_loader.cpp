#include "platform/live_web_loader.h"

#include "platform/live_room.h"
#include "ui/completion.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QLibrary>
#include <QOpenGLContext>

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
        if (m_loader->m_tried)
            co_return m_loader->m_rooms != nullptr;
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
        QMetaObject::invokeMethod(
            context, [this, ok] { _readDone(ok); }, Qt::QueuedConnection);
    });
}

void LiveWebLoader::_readDone(bool ok) {
    m_reading = false;
    m_readOffUiThread = ok && !m_tried;
    LiveRooms* rooms = loadNow(); // what is left: the part's rooms, on the UI thread
    m_standIn->finish(rooms != nullptr);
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
