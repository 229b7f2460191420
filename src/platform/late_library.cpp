#include "platform/late_library.h"

#include <QDebug>
#include <QLibrary>

namespace lumavo {

LateLibrary::LateLibrary(QString path, QByteArray entry)
    : m_path(std::move(path)), m_entryName(std::move(entry)) {}

LateLibrary::~LateLibrary() {
    if (m_worker.joinable())
        m_worker.join();
}

void LateLibrary::readAhead() {
    if (m_tried || m_worker.joinable())
        return;
    // Reading and relocating the library and what it links is most of its load: off the UI thread.
    // QLibrary keeps one handle per file for the process, so entry() later finds it loaded; one that does
    // not load is reported there.
    m_worker = std::thread([path = m_path] {
        QLibrary library(path);
        library.setLoadHints(QLibrary::PreventUnloadHint);
        library.load();
    });
}

QFunctionPointer LateLibrary::entry() {
    if (m_tried)
        return m_entry;
    m_tried = true;
    // A read under way ends first: the loader's lock would hold this thread until then anyway, and the
    // two never use one library handle at once.
    if (m_worker.joinable())
        m_worker.join();
    QLibrary library(m_path);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    m_entry = library.resolve(m_entryName.constData());
    if (!m_entry)
        qWarning().noquote() << "library not loaded:" << library.errorString();
    return m_entry;
}

} // namespace lumavo
