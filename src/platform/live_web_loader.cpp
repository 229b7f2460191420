#include "platform/live_web_loader.h"

#include "platform/live_room.h"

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

LiveWebLoader::LiveWebLoader(QString dir) : m_dir(std::move(dir)) {}

// The rooms go before the library's code would; the library itself stays loaded (the web engine cannot
// be unloaded from a running process).
LiveWebLoader::~LiveWebLoader() = default;

QString LiveWebLoader::libraryPath(const QString& dir) {
    return QDir(dir).filePath(QStringLiteral("lumavo_live_web"));
}

LiveRooms* LiveWebLoader::rooms() {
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
