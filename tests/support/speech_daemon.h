#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

namespace lumavo::test {

// A speech-dispatcher of one test alone: its own config, runtime and socket folder, audio to ALSA's null
// device (no sound card), ended by its pid (terminated, then killed after a bounded wait).
//
//     SpeechDaemon daemon;
//     if (!daemon.start()) QFAIL(...);
//     qputenv("SPEECHD_ADDRESS", daemon.address());
class SpeechDaemon {
public:
    SpeechDaemon() = default;
    ~SpeechDaemon();
    SpeechDaemon(const SpeechDaemon&) = delete;
    SpeechDaemon& operator=(const SpeechDaemon&) = delete;

    // False when speech-dispatcher is not installed or did not open its socket.
    bool start();
    QString socket() const { return m_dir.filePath(QStringLiteral("run/sock")); }
    // What SPEECHD_ADDRESS takes.
    QByteArray address() const { return "unix_socket:" + socket().toUtf8(); }
    // Stops the daemon where it is (SIGSTOP), as a daemon that no longer answers, and lets it go on
    // (SIGCONT). False where there are no such signals.
    bool suspend();
    bool resume();

private:
    qint64 pid() const;
    bool m_suspended = false;
    QTemporaryDir m_dir;
    QProcess m_process;
};

} // namespace lumavo::test
