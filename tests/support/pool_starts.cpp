#include "support/pool_starts.h"

#include <QThreadPool>
#include <atomic>
#include <dlfcn.h>
#include <functional>

namespace {

std::atomic<int> started{0};

} // namespace

int lumavo::test::poolStarts() {
    return started;
}

// Stands in for Qt's own, which the raster engine calls to hand out parts of a fill: counts, then forwards.
void QThreadPool::start(std::function<void()> functionToRun, int priority) {
    using Start = void (*)(QThreadPool*, std::function<void()>, int);
    static const auto qtStart =
        reinterpret_cast<Start>(dlsym(RTLD_NEXT, "_ZN11QThreadPool5startESt8functionIFvvEEi"));
    ++started;
    qtStart(this, std::move(functionToRun), priority);
}
