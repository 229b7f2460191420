#include "support/speech_daemon.h"

#include "support/test_platform.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace lumavo::test {

bool SpeechDaemon::start() {
    const QString binary = QStandardPaths::findExecutable(QStringLiteral("speech-dispatcher"));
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
    return TestPlatform::spinUntil([this] { return QFile::exists(socket()); }, 15000);
}

SpeechDaemon::~SpeechDaemon() {
    if (m_process.state() == QProcess::NotRunning)
        return;
    m_process.terminate();
    if (!m_process.waitForFinished(3000)) {
        m_process.kill();
        m_process.waitForFinished(3000);
    }
}

} // namespace lumavo::test
