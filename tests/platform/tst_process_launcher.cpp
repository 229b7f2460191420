// The system launcher on a real process: what it starts it can end.
#include "platform/process_launcher.h"

#include <QFile>
#include <QTest>

#include <csignal>
#include <sys/types.h>

using namespace lumavo;

namespace {

// Gone, or a zombie left for a parent that does not reap it.
bool gone(qint64 pid) {
    if (::kill(pid_t(pid), 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    return close >= 0 && line.mid(close + 2, 1) == "Z";
}

} // namespace

class TestProcessLauncher : public QObject {
    Q_OBJECT
private slots:
    void endsWhatItStarted() {
        SystemProcessLauncher launcher;
        qint64 pid = 0;
        QVERIFY(launcher.startDetached(QStringLiteral("sleep"), {QStringLiteral("300")}, &pid));
        QVERIFY(pid > 0);
        QVERIFY(!gone(pid));
        QVERIFY(launcher.endProcess(pid));
        QVERIFY(QTest::qWaitFor([pid] { return gone(pid); }, 20000));
        QVERIFY(!launcher.endProcess(0));
        QVERIFY(!launcher.endProcess(-1));
    }
};

QTEST_GUILESS_MAIN(TestProcessLauncher)
#include "tst_process_launcher.moc"
