/*
 * Runs a private speech-dispatcher inside a temporary folder and controls it by signals. start
 * writes a config and launches the binary with its config, socket, pid file and log all in that
 * folder, then waits for the socket. pid prefers the id the daemon writes to its pid file. suspend
 * and resume send SIGSTOP and SIGCONT and record the stopped state the destructor needs.
 */
#include "support/speech_daemon.h"

#include "support/test_platform.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#ifdef Q_OS_UNIX
#include <csignal>
#include <sys/types.h>
#endif

namespace lumavo::test {

bool SpeechDaemon::start() {
    const QString binary = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
    // Without the binary or a usable temporary folder nothing is started.
    if (binary.isEmpty() || !m_dir.isValid())
        return false;
    const QDir dir(m_dir.path());
    dir.mkpath(QStringLiteral("conf/modules"));
    dir.mkpath(QStringLiteral("run"));
    dir.mkpath(QStringLiteral("log"));
    QFile conf(m_dir.filePath(QStringLiteral("conf/speechd.conf")));
    if (!conf.open(QIODevice::WriteOnly))
        return false;
    conf.write("AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
               "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\nDefaultModule espeak-ng\n");
    conf.close();
    // The espeak-ng module config is copied from the system, so the module named in speechd.conf
    // finds its settings in the private config folder.
    QFile::copy(QStringLiteral("/etc/speech-dispatcher/modules/espeak-ng.conf"),
                m_dir.filePath(QStringLiteral("conf/modules/espeak-ng.conf")));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_dir.filePath(QStringLiteral("run")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), m_dir.filePath(QStringLiteral("conf")));
    m_process.setProcessEnvironment(env);
    m_process.setProgram(binary);
    m_process.setArguments({QStringLiteral("-s"), QStringLiteral("-t"), QStringLiteral("0"),
                            QStringLiteral("-C"), m_dir.filePath(QStringLiteral("conf")),
                            QStringLiteral("-S"), socket(), QStringLiteral("-P"),
                            m_dir.filePath(QStringLiteral("run/pid")), QStringLiteral("-L"),
                            m_dir.filePath(QStringLiteral("log"))});
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.setStandardErrorFile(QProcess::nullDevice());
    m_process.start();
    if (!m_process.waitForStarted(5000))
        return false;
    // A started process is not yet ready: this waits up to 15 s more for the socket file that
    // clients connect to.
    return TestPlatform::spinUntil([this] { return QFile::exists(socket()); }, 15000);
}

qint64 SpeechDaemon::pid() const {
    QFile file(m_dir.filePath(QStringLiteral("run/pid")));
    bool ok = false;
    qint64 pid = 0;
    if (file.open(QIODevice::ReadOnly))
        pid = QString::fromLatin1(file.readAll()).trimmed().toLongLong(&ok);
    // A missing or unreadable pid file, or one without a positive number, falls back to the id of
    // the launched process.
    return ok && pid > 0 ? pid : m_process.processId();
}

bool SpeechDaemon::suspend() {
#ifdef Q_OS_UNIX
    const qint64 id = pid();
    if (id <= 0 || ::kill(pid_t(id), SIGSTOP) != 0)
        return false;
    m_suspended = true;
    return true;
#else
    return false;
#endif
}

bool SpeechDaemon::resume() {
#ifdef Q_OS_UNIX
    const qint64 id = pid();
    if (id <= 0 || ::kill(pid_t(id), SIGCONT) != 0)
        return false;
    m_suspended = false;
    return true;
#else
    return false;
#endif
}

SpeechDaemon::~SpeechDaemon() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    if (m_suspended)
        resume(); // a stopped process does not act on the end signal
    // The gentle end comes first and the kill follows after 3 s; each wait is bounded, so the
    // destructor waits about 6 s at most.
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

} // namespace lumavo::test
