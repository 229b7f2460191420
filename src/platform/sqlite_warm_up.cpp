#include "platform/sqlite_warm_up.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <dlfcn.h>
#endif

namespace lumavo {

const char* SqliteWarmUp::libraryName() {
#ifdef Q_OS_LINUX
    return "libsqlite3.so.0";
#else
    return "";
#endif
}

SqliteWarmUp::SqliteWarmUp() {
#ifdef Q_OS_LINUX
    // Never closed: the driver's own load takes this mapping, whether it comes before or after.
    m_worker = std::thread([] { dlopen(libraryName(), RTLD_NOW | RTLD_LOCAL); });
#endif
}

SqliteWarmUp::~SqliteWarmUp() {
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace lumavo
