/*
 * Tests discardAside, which hands a value to a thread pool so its destruction runs on a pool
 * thread and not on the caller's. Tracked records, through shared atomics that outlive it, which
 * thread destroyed it and how often. A moved-from Tracked gives up ownership and ends silently, so
 * only the last holder of the value reports. The second test checks that dropping an implicitly
 * shared Qt container on the pool leaves other holders' data intact.
 */
#include "core/discard_aside.h"

#include <QTest>
#include <QThread>
#include <atomic>
#include <memory>

using namespace lumavo;

namespace {
// Notes the thread it is destroyed on; copies and moves do not count.
struct Tracked {
    // Shared so that the test can still read the record after the value itself is gone.
    std::shared_ptr<std::atomic<QThread*>> endedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
    std::shared_ptr<std::atomic<int>> ends = std::make_shared<std::atomic<int>>(0);
    bool owner = true;
    Tracked() = default;
    Tracked(const Tracked&) = delete;
    // The move keeps pointing at the same records and marks the source as no owner, so its later
    // destruction reports nothing.
    Tracked(Tracked&& other) noexcept : endedOn(other.endedOn), ends(other.ends) { other.owner = false; }
    ~Tracked() {
        if (!owner)
            return;
        endedOn->store(QThread::currentThread());
        ++*ends;
    }
};
} // namespace

class TestDiscardAside : public QObject {
    Q_OBJECT
private slots:
    void freesOnThePoolOnce() {
        QThreadPool pool;
        auto endedOn = std::make_shared<std::atomic<QThread*>>(nullptr);
        auto ends = std::make_shared<std::atomic<int>>(0);
        {
            // The records are taken from the value before it is moved away.
            Tracked value;
            endedOn = value.endedOn;
            ends = value.ends;
            // The local value is moved-from when the scope closes, so any destruction report must
            // come from the pool.
            discardAside(&pool, std::move(value));
        }
        // The pool's tasks must finish before the records are read.
        pool.waitForDone();
        // Exactly one destruction reported, so the value was neither lost nor ended twice.
        QCOMPARE(ends->load(), 1);
        QVERIFY(endedOn->load() != nullptr);
        QVERIFY(endedOn->load() != QThread::currentThread());
    }

    // A value that others share is only let go of there: theirs stays whole.
    void sharedDataStaysWithItsOtherHolders() {
        QThreadPool pool;
        QHash<QString, qint64> kept;
        for (int i = 0; i < 10000; ++i)
            kept.insert(QString::number(i), i);
        // The copy shares kept's data. Dropping it on the pool only gives up that share.
        QHash<QString, qint64> copy = kept;
        discardAside(&pool, std::move(copy));
        pool.waitForDone();
        // kept still has every entry after the copy was discarded.
        QCOMPARE(kept.size(), 10000);
        QCOMPARE(kept.value(QStringLiteral("9999")), qint64(9999));
    }
};

QTEST_GUILESS_MAIN(TestDiscardAside)
#include "tst_discard_aside.moc"
