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
// check or an error mark, a bar and the status line. An offer without a digest (the stored gate's) is asked
// for again at the start of every attempt, with the dialog already showing. Before the end nothing closes
// it; after a success "关闭", after a failure "重试", with "关闭" beside it unless the update is forced; Esc
// closes it once an attempt has ended.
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
    // The action that starts the next attempt; -1 while there is none.
    int retryIndex() const { return m_retryIndex; }

    QCoro::Task<void> _run();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void display(double progress, const QString& status);
    void onProgress(double p);
    void finish(const UpdateResult& result);

    UpdateInfo m_info;
    double m_progress = 0;
    QString m_status = QStringLiteral("准备下载...");
    bool m_done = false;
    bool m_ok = false;
    bool m_forced;
    int m_retryIndex = -1;
    QStackedWidget* m_mark;
    QLabel* m_doneIcon;
    QProgressBar* m_bar;
    QLabel* m_statusLabel;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
