#include "core/async.h"

#include <QObject>
#include <QPointer>
#include <QTest>
#include <coroutine>
#include <optional>
#include <utility>

using namespace lumavo;

namespace {

// Resumes its waiter at once when it is ended, as QCoro 0.8 does when a dialog or reply finishes.
struct Ending {
    struct Awaiter {
        Ending* ending;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) noexcept { ending->waiter = h; }
        void await_resume() const noexcept {}
    };
    std::coroutine_handle<> waiter;
    Awaiter wait() { return Awaiter{this}; }
    void end() {
        if (auto h = std::exchange(waiter, {}))
            h.resume();
    }
};

// An owner whose destructor ends a wait, as a dialog closing with its page does: the waiter resumes
// inside the destructor, before ~QObject has run.
class Owner : public QObject {
    Q_OBJECT
public:
    ~Owner() override {
        m_life.reset();
        closing.end();
    }
    LifeToken::Watch watch() const { return m_life.watch(); }
    Ending closing;

private:
    LifeToken m_life;
};

struct Seen {
    bool resumed = false;
    bool alive = true;
    bool pointerSet = false;
};

QCoro::Task<void> waitForClosing(Owner* owner, Seen* seen) {
    const LifeToken::Watch life = owner->watch();
    const QPointer<Owner> pointer(owner);
    co_await owner->closing.wait();
    seen->resumed = true;
    seen->alive = life.alive();
    seen->pointerSet = !pointer.isNull();
}

} // namespace

class TestLifeToken : public QObject {
    Q_OBJECT
private slots:
    void watchesFollowTheirToken() {
        QVERIFY(!LifeToken::Watch().alive());
        LifeToken token;
        const LifeToken::Watch first = token.watch();
        const LifeToken::Watch copy = first;
        QVERIFY(first.alive());
        QVERIFY(copy.alive());
        token.reset();
        QVERIFY(!first.alive());
        QVERIFY(!copy.alive());
        // A watch taken after the reset is dead too, and a second reset is harmless.
        QVERIFY(!token.watch().alive());
        token.reset();

        std::optional<LifeToken> scoped;
        scoped.emplace();
        const LifeToken::Watch w = scoped->watch();
        scoped.reset(); // an owner that never resets still ends its watches when it goes
        QVERIFY(!w.alive());
    }

    void aWaiterResumedInTheDestructorSeesTheOwnerGone() {
        auto* owner = new Owner;
        Seen seen;
        waitForClosing(owner, &seen);
        QVERIFY(!seen.resumed);
        delete owner;
        QVERIFY(seen.resumed);
        QVERIFY(!seen.alive);
        // Why a QPointer is not enough: it still points at the half-destroyed owner here.
        QVERIFY(seen.pointerSet);
    }
};

QTEST_GUILESS_MAIN(TestLifeToken)
#include "tst_life_token.moc"
