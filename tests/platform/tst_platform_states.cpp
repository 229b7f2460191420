/*
 * Checks that Platform::state<T>() gives one object per type for the life of an installed context,
 * and that uninstalling or installing again destroys those objects newest first. Each helper
 * struct writes its construction and destruction into a shared event list. The tests compare that
 * list with the order they expect. init empties the list before every test, and cleanup uninstalls
 * any context a failed test left behind.
 */
#include "platform/platform.h"

#include <QStringList>
#include <QTest>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// A function-local static is built on first use, so it exists before the first state is made and
// is still there after uninstall destroys them all.
QStringList& events() {
    static QStringList list;
    return list;
}

struct First {
    First() { events() << QStringLiteral("+first"); }
    ~First() { events() << QStringLiteral("-first"); }
    int value = 1;
};

// Uses First while it goes, so it must go before it.
struct Second {
    Second() { events() << QStringLiteral("+second"); }
    // Reads First while being destroyed. "-second:7" in the log shows that First was still alive
    // and kept the 7 the test set.
    ~Second() { events() << QStringLiteral("-second:%1").arg(Platform::state<First>().value); }
};

// Asks for First in its constructor: First is made first, and goes last.
struct NeedsFirst {
    NeedsFirst() : first(Platform::state<First>()) { events() << QStringLiteral("+needsFirst"); }
    ~NeedsFirst() { events() << QStringLiteral("-needsFirst:%1").arg(first.value); }
    // A reference into the context's First, valid only while that state lives. The destructor
    // reads it to prove it outlived this object.
    First& first;
};

} // namespace

class TestPlatformStates : public QObject {
    Q_OBJECT
private slots:
    void init() { events().clear(); }
    void cleanup() {
        if (Platform::installed())
            Platform::uninstall();
    }

    void statesGoInReverseOrderOfCreation() {
        Platform::install({});
        Platform::state<First>().value = 7;
        Platform::state<Second>();
        // Both calls return the same address: one instance per type per context.
        QCOMPARE(&Platform::state<First>(), &Platform::state<First>());
        Platform::uninstall();
        QCOMPARE(events(), (QStringList{u"+first"_s, u"+second"_s, u"-second:7"_s, u"-first"_s}));
    }

    void aStateMadeInAConstructorOutlivesItsUser() {
        Platform::install({});
        Platform::state<NeedsFirst>().first.value = 3;
        Platform::uninstall();
        QCOMPARE(events(), (QStringList{u"+first"_s, u"+needsFirst"_s, u"-needsFirst:3"_s, u"-first"_s}));
    }

    void aNewContextStartsFresh() {
        Platform::install({});
        Platform::state<First>().value = 5;
        Platform::install({}); // replaces the context; its states go with it
        QCOMPARE(events(), (QStringList{u"+first"_s, u"-first"_s}));
        // A new First carries its default 1, not the 5 set in the context that was replaced.
        QCOMPARE(Platform::state<First>().value, 1);
        Platform::uninstall();
    }
};

QTEST_GUILESS_MAIN(TestPlatformStates)
#include "tst_platform_states.moc"
