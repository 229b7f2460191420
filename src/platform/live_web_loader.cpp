#include "platform/live_web_loader.h"

#include "platform/live_room.h"

#include <QDebug>
#include <QDir>
#include <QLibrary>

namespace lumavo {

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
