#pragma once

#include <thread>

namespace lumavo {

// Reads the system's font configuration on a worker thread while the application starts. The first text the
// window paints would otherwise wait for it: fontconfig parses its configuration files and maps its caches
// (some 5 ms) when the font database is first used, and it keeps the result for the whole process (and
// every thread). Made before the QApplication, so the two overlap. Nothing on systems without fontconfig.
class FontConfigWarmUp {
public:
    FontConfigWarmUp();
    ~FontConfigWarmUp();
    FontConfigWarmUp(const FontConfigWarmUp&) = delete;
    FontConfigWarmUp& operator=(const FontConfigWarmUp&) = delete;

private:
    std::thread m_worker;
};

} // namespace lumavo
