/*
 * Checks that a SingleInstance claim admits one holder per folder. A later claim on the same
 * folder fails and makes the holder emit activationRequested, while claims on different folders do
 * not meet. A folder is free again once its holder object is destroyed or its holder process is
 * killed. The binary is also its own child process: main runs childMain instead of the tests when
 * LUMAVO_INSTANCE_CHILD names a folder, and the parent follows the child through the lines it
 * prints.
 */
#include "platform/single_instance.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <iostream>

using namespace lumavo;

class TestSingleInstance : public QObject {
    Q_OBJECT
private slots:
    void secondStartRaisesTheFirstAndStandsDown();
    void folderIsFreeOnceTheFirstEnds();
    void copiesOfOtherFoldersRunSideBySide();
    void anotherProcessHoldsTheFolderUntilItIsKilled();
};

void TestSingleInstance::secondStartRaisesTheFirstAndStandsDown() {
    QTemporaryDir dir;
    SingleInstance first(dir.path());
    QSignalSpy raised(&first, &SingleInstance::activationRequested);
    QVERIFY(first.claim());
    QVERIFY(first.claim()); // asking again changes nothing

    SingleInstance second(dir.path());
    QVERIFY(!second.claim());
    // Each refused claim raises the holder once, so the spy count goes from 1 to 2.
    QVERIFY(raised.wait(10000));
    QCOMPARE(raised.size(), 1);

    SingleInstance third(dir.path());
    QVERIFY(!third.claim());
    QVERIFY(raised.wait(10000));
    QCOMPARE(raised.size(), 2);
}

void TestSingleInstance::folderIsFreeOnceTheFirstEnds() {
    QTemporaryDir dir;
    {
        SingleInstance first(dir.path());
        QVERIFY(first.claim());
    }
    SingleInstance next(dir.path());
    QSignalSpy raised(&next, &SingleInstance::activationRequested);
    QVERIFY(next.claim());
    SingleInstance later(dir.path());
    QVERIFY(!later.claim());
    QVERIFY(raised.wait(10000)); // the new holder listens on the name the old one left
}

void TestSingleInstance::copiesOfOtherFoldersRunSideBySide() {
    QTemporaryDir a;
    QTemporaryDir b;
    SingleInstance first(a.path());
    SingleInstance second(b.path());
    QVERIFY(first.claim());
    QVERIFY(second.claim());
}

namespace {
// Gathers the child's stdout until the line shows up or the child stops running, then returns all
// of it. The caller checks the result, since a child that exits early ends the loop without the
// line.
QByteArray readUntil(QProcess& child, const QByteArray& line) {
    QByteArray out;
    while (!out.contains(line) && child.state() == QProcess::Running) {
        child.waitForReadyRead(10000);
        out += child.readAllStandardOutput();
    }
    return out;
}
} // namespace

// The child claims the folder and reports; a start here is turned away and raises it. Killed, it leaves
// its lock file and socket behind, and the next start takes them over.
void TestSingleInstance::anotherProcessHoldsTheFolderUntilItIsKilled() {
    QTemporaryDir dir;
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LUMAVO_INSTANCE_CHILD", dir.path());
    child.setProcessEnvironment(env);
    // Starts this same test binary; the inserted variable makes its main take childMain.
    child.start(QCoreApplication::applicationFilePath(), {});
    QVERIFY(child.waitForStarted());
    QByteArray out = readUntil(child, "claimed\n");
    QVERIFY2(out.contains("claimed\n"), out.constData());

    SingleInstance here(dir.path());
    QVERIFY(!here.claim());
    out += readUntil(child, "raised\n");
    QVERIFY2(out.contains("raised\n"), out.constData());

    ::kill(pid_t(child.processId()), SIGKILL);
    QVERIFY(child.waitForFinished(10000));
    QVERIFY(here.claim());
    QSignalSpy raised(&here, &SingleInstance::activationRequested);
    SingleInstance later(dir.path());
    QVERIFY(!later.claim());
    QVERIFY(raised.wait(10000));
}

static int childMain(const QString& dir) {
    SingleInstance instance(dir);
    // Exit code 1 means the folder was already held, and "claimed" is never printed.
    if (!instance.claim())
        return 1;
    QObject::connect(&instance, &SingleInstance::activationRequested,
                     [] { std::cout << "raised" << std::endl; });
    std::cout << "claimed" << std::endl;
    return QCoreApplication::exec(); // until the kill
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("LUMAVO_INSTANCE_CHILD"))
        return childMain(qEnvironmentVariable("LUMAVO_INSTANCE_CHILD"));
    TestSingleInstance t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_single_instance.moc"
