#pragma once

#include <thread>

namespace lumavo {

// Maps SQLite's library on a worker thread while the application starts. The preferences store's first
// connection loads the toolkit's SQLite driver, and with it the library, before the window can show: the
// loader looks up each of the library's own symbols through every library the app has mapped (some 5
// million instructions here). Mapped beforehand, the driver finds it loaded; it stays loaded for the whole
// process. Made before the QApplication, so the two overlap. Nothing where SQLite is not a library of its
// own.
class SqliteWarmUp {
public:
    SqliteWarmUp();
    ~SqliteWarmUp();
    SqliteWarmUp(const SqliteWarmUp&) = delete;
    SqliteWarmUp& operator=(const SqliteWarmUp&) = delete;

    // The library's name as the driver links it; empty where there is none to map.
    static const char* libraryName();

private:
    std::thread m_worker;
};

} // namespace lumavo
