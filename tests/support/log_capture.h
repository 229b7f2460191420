#pragma once

#include <QMutex>
#include <QStringList>
#include <QtGlobal>

namespace lumavo::test {

// Every line the process logs while it lives (the web engine logs from threads of its own).
class LogCapture {
public:
    LogCapture() {
        s_lines = &m_lines;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        qInstallMessageHandler(m_previous);
        QMutexLocker lock(&s_mutex);
        s_lines = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    QStringList lines() const {
        QMutexLocker lock(&s_mutex);
        return m_lines;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext&, const QString& text) {
        QMutexLocker lock(&s_mutex);
        if (s_lines)
            s_lines->append(text);
    }
    static inline QMutex s_mutex;
    static inline QStringList* s_lines = nullptr;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

} // namespace lumavo::test
