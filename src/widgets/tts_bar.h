#pragma once

#include "core/tts_status.h"

#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace lumavo {

class ElidedLabel;

// The dark bar along the bottom of a reading page while a read-aloud runs: what is read, how far, pause or
// continue, stop, and the read-aloud settings.
class TtsBar : public QWidget {
    Q_OBJECT
public:
    explicit TtsBar(QWidget* parent = nullptr);

    void setStatus(const TtsStatus& status);
    const TtsStatus& status() const { return m_status; }
    // A start of this page that is still getting the engine ready: "准备朗读…" in place of the status, as for
    // a reading the engine has not begun to speak.
    void setPreparing(bool preparing);
    bool isPreparing() const { return m_preparing; }

    // "朗读已暂停，可以从这里接着听", "正在朗读这一里…" or "正在朗读：第 n / m 屏".
    static QString statusText(const TtsStatus& status);
    // "read / total" from two pieces on; empty otherwise.
    static QString counterText(const TtsStatus& status);

signals:
    void pauseResumeClicked();
    void stopClicked();

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void refresh();

    TtsStatus m_status;
    bool m_preparing = false;
    QLabel* m_icon;
    ElidedLabel* m_text;
    QLabel* m_counter;
    QToolButton* m_settings;
    QPushButton* m_pauseResume;
    QPushButton* m_stop;
};

} // namespace lumavo
