#pragma once

#include <QSemaphore>
#include <QThreadPool>

namespace lumavo::test {

// Holds a worker pool (the shared one unless another is named) on one busy thread, so work handed to it
// waits until release(). Qt's raster painting uses the shared pool too: a test that paints holds a pool of
// the app's own.
class HeldPool {
public:
    explicit HeldPool(QThreadPool* pool = QThreadPool::globalInstance())
        : m_pool(pool), m_threads(m_pool->maxThreadCount()) {
        m_pool->setMaxThreadCount(1);
        hold();
    }
    ~HeldPool() {
        release();
        m_pool->waitForDone();
        m_pool->setMaxThreadCount(m_threads);
    }
    HeldPool(const HeldPool&) = delete;
    HeldPool& operator=(const HeldPool&) = delete;

    void release() {
        if (m_held)
            m_gate.release();
        m_held = false;
    }
    // After a release: holds the pool again behind the work handed to it before, and waits (10 s at most)
    // until that work is done. Work handed in afterwards waits for the next release.
    bool holdAgain() {
        hold();
        return m_entered.tryAcquire(1, 10000);
    }

private:
    void hold() {
        m_held = true;
        m_pool->start([this] {
            m_entered.release();
            m_gate.acquire();
        });
    }

    QThreadPool* m_pool;
    int m_threads;
    QSemaphore m_gate;
    QSemaphore m_entered;
    bool m_held = false;
};

} // namespace lumavo::test
