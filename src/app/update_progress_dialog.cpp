/*
 * Builds the content of the "更新" alert dialog and drives download-and-install attempts through
 * UpdateService. The static run opens the dialog around a new instance, starts the first _run and
 * starts another one whenever the retry action is pressed after a failure, then completes when the
 * dialog returns a result. Each _run clears the outcome, empties the dialog's actions, may fetch
 * the offer again, then awaits performUpdate with callbacks that feed display. finish records the
 * outcome, swaps the spinner for an icon and sets the closing or retry actions. The life token is
 * checked after every await, so an attempt that outlives the widget stops.
 */
#include "app/update_progress_dialog.h"

#include "ui/alert_dialog.h"
#include "ui/icons.h"
#include "ui/progress_ring.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <cmath>

namespace lumavo {

namespace {
// The fraction is scaled to 0..1000 so the bar moves in tenths of a percent: 0.4567 becomes
// lround(456.7) = 457.
constexpr int kBarSteps = 1000;
const QColor kOkColor(0xFF4CAF50);
const QColor kErrorColor(0xFFF44336);
} // namespace

// m_forced reads m_info after it has been moved in, because m_info is declared first. It keeps the
// first offer's flag even when a later attempt replaces m_info.
UpdateProgressDialog::UpdateProgressDialog(UpdateInfo info, QWidget* parent)
    : QWidget(parent), m_info(std::move(info)), m_forced(m_info.force), m_mark(new QStackedWidget),
      m_doneIcon(new QLabel), m_bar(new QProgressBar), m_statusLabel(new QLabel) {
    setObjectName(QStringLiteral("updateProgress"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    auto* spinner = new ProgressRing(24, 3);
    spinner->setObjectName(QStringLiteral("updateSpinner"));
    m_doneIcon->setObjectName(QStringLiteral("updateDoneIcon"));
    m_doneIcon->setAlignment(Qt::AlignCenter);
    // Page 0 of the stack is the spinner and page 1 is the result icon; display picks between them
    // from m_done.
    m_mark->addWidget(spinner);
    m_mark->addWidget(m_doneIcon);
    m_mark->setFixedHeight(56);
    layout->addWidget(m_mark, 0, Qt::AlignHCenter);
    m_bar->setObjectName(QStringLiteral("updateBar"));
    m_bar->setRange(0, kBarSteps);
    m_bar->setTextVisible(false);
    m_bar->setFixedHeight(6);
    layout->addWidget(m_bar);
    m_statusLabel->setObjectName(QStringLiteral("updateStatus"));
    // Status text from update results is shown as plain text, never as markup.
    m_statusLabel->setTextFormat(Qt::PlainText);
    m_statusLabel->setAlignment(Qt::AlignCenter);
    m_statusLabel->setWordWrap(true);
    layout->addWidget(m_statusLabel);
    // Starts with the default status, an empty bar and the spinner, since m_done is still false.
    display(0, m_status);
}

UpdateProgressDialog::~UpdateProgressDialog() {
    // A coroutine resumed while the widget is being destroyed then sees alive() false and leaves
    // the widgets alone.
    m_life.reset();
}

void UpdateProgressDialog::display(double progress, const QString& status) {
    m_progress = progress;
    m_status = status;
    // The bar is clamped and the stored value is not: p = 1.2 fills the bar to 1000.
    m_bar->setValue(int(std::lround(std::clamp(progress, 0.0, 1.0) * kBarSteps)));
    m_statusLabel->setText(status);
    m_mark->setCurrentIndex(m_done ? 1 : 0);
}

void UpdateProgressDialog::onProgress(double p) {
    // For example, p = 0.375 gives lround(37.5) = 38, so the label reads "下载中 38%".
    display(p, QStringLiteral("下载中 ") + QString::number(std::lround(p * 100)) + u'%');
}

QCoro::Task<void> UpdateProgressDialog::_run() {
    const LifeToken::Watch life = m_life.watch();
    // These are cleared before any await, so the retry slot ignores presses while the attempt runs
    // and the spinner shows again.
    m_done = false;
    m_ok = false;
    m_retryIndex = -1;
    if (AlertDialog* dialog = AlertDialog::of(this))
        dialog->setActions({});
    // A package is never installed unchecked: without a digest the offer is asked for again first.
    if (!UpdateService::hasUsableDigest(m_info.sha256)) {
        display(0, QStringLiteral("准备下载..."));
        const std::optional<UpdateInfo> offer = co_await UpdateService::offerToInstall(m_info);
        if (!life.alive())
            co_return;
        if (!offer) {
            finish({false, UpdateService::kDownloadFailedText});
            co_return;
        }
        // A retry then uses the fetched offer and does not fetch again if that offer carries a
        // usable digest.
        m_info = *offer;
    }
    display(0, QStringLiteral("正在下载..."));
    // Named first: g++ 12 destroys a closure temporary of an awaited call twice.
    UpdateService::Progress progress = [this, life](double p) {
        if (life.alive())
            onProgress(p);
    };
    // The package is whole: a bar that followed its size is full; one that never knew it stays still.
    std::function<void()> starting = [this, life] {
        if (life.alive())
            display(m_progress > 0 ? 1.0 : 0.0, QStringLiteral("正在启动更新…"));
    };
    const UpdateResult result =
        co_await UpdateService::performUpdate(m_info, std::move(progress), std::move(starting));
    if (!life.alive())
        co_return;
    // The outcome is only reached if the widget still lives after the await.
    finish(result);
}

void UpdateProgressDialog::finish(const UpdateResult& result) {
    // m_done is set before display so the mark switches to the icon.
    m_done = true;
    m_ok = result.first;
    m_doneIcon->setPixmap(Icons::pixmap(m_ok ? u"check_circle" : u"error", 48, m_ok ? kOkColor : kErrorColor,
                                        devicePixelRatioF()));
    // A failure keeps the bar where the download stopped.
    display(m_ok ? 1.0 : m_progress, result.second);
    if (AlertDialog* dialog = AlertDialog::of(this)) {
        QList<AlertAction> actions;
        // A forced update has no way round it but another attempt.
        if (m_ok || !m_forced)
            actions.append({QStringLiteral("关闭"), ButtonRole::Text});
        if (!m_ok) {
            // The retry index is the position the action takes: a failure that is not forced gives
            // 关闭 at 0 and 重试 at 1, and a forced one gives 重试 at 0.
            m_retryIndex = int(actions.size());
            actions.append({QStringLiteral("重试"), ButtonRole::Text, false});
        }
        dialog->setActions(actions);
    }
}

bool UpdateProgressDialog::eventFilter(QObject* watched, QEvent* event) {
    // The back key closes the dialog only once an attempt has ended; a tap beside it never does.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // -1 is passed as the result when Esc closes the dialog.
        if (m_done)
            AlertDialog::close(this, -1);
        // Esc is consumed in both cases, so the dialog's own key handling never closes it during
        // an attempt.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QCoro::Task<bool> UpdateProgressDialog::run(QWidget* anyWidgetInWindow, UpdateInfo info) {
    auto* content = new UpdateProgressDialog(std::move(info));
    AlertDialogOptions options;
    options.dismissible = false;
    AlertDialog* dialog = AlertDialog::open(anyWidgetInWindow, QStringLiteral("更新"), content, {}, options);
    // Esc sent to the dialog reaches this widget's eventFilter.
    dialog->installEventFilter(content);
    QPointer<UpdateProgressDialog> watched(content);
    // Queued: the new attempt replaces the button that was just pressed.
    connect(
        dialog, &AlertDialog::actionTriggered, content,
        [watched](int index) {
            // Only a press on the current retry action after a failed attempt starts a new one;
            // presses on 关闭 or on stale indices do nothing here.
            if (watched && watched->done() && !watched->ok() && index == watched->retryIndex())
                detach(watched->_run(), "update attempt");
        },
        Qt::QueuedConnection);
    detach(content->_run(), "update attempt");
    co_await dialog->result();
    // The content is deleted only after this resumes.
    co_return watched && watched->ok();
}

} // namespace lumavo
