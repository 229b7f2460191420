#pragma once

#include "core/async.h"
#include "services/update_service.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QProgressBar;
class QStackedWidget;

namespace lumavo {

class AlertDialog;

// The dialog "更新" that runs one download-and-install attempt after another: a spinner while it runs, then a
// check or an error mark, a bar and the status line. Before the end nothing closes it; after a success
// "关闭", after a failure "重试"; Esc closes it once an attempt has ended.
class UpdateProgressDialog : public QWidget {
    Q_OBJECT
public:
    // Opens the dialog and completes when it is closed: true when the last attempt succeeded.
    static QCoro::Task<bool> run(QWidget* anyWidgetInWindow, UpdateInfo info);

    explicit UpdateProgressDialog(UpdateInfo info, QWidget* parent = nullptr);
    ~UpdateProgressDialog() override;

    double progress() const { return m_progress; }
    QString status() const { return m_status; }
    bool done() const { return m_done; }
    bool ok() const { return m_ok; }

    QCoro::Task<void> _run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display(double progress, const QString& status);
    void onProgress(double p);

    UpdateInfo m_info;
    double m_progress = 0;
    QString m_status = QStringLiteral("准备下载...");
    bool m_done = false;
    bool m_ok = false;
    QStackedWidget* m_mark;
    QLabel* m_doneIcon;
    QProgressBar* m_bar;
    QLabel* m_statusLabel;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
