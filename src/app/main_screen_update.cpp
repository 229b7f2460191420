// The main screen's update check at start and its prompts.
#include "app/main_screen.h"
#include "app/update_progress_dialog.h"
#include "ui/alert_dialog.h"
#include "ui/text_look.h"

#include <QLabel>
#include <QVBoxLayout>

namespace lumavo {

namespace {

// Colour of the line that marks a forced update.
const QColor kForcedColor(0xFFF44336);

// Wraps the dialog's text label and gives it an object name taken from a Latin-1 C string.
QLabel* line(const QString& text, const char* name) {
    QLabel* label = AlertDialog::textLabel(text);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Builds a new content widget for every showing of the prompt, because the loop in
// _showUpdateDialog shows the dialog again after a failed forced install.
QWidget* promptContent(const UpdateInfo& info) {
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("updatePromptContent"));
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // Absent notes and empty notes are treated alike and both fall back to the general advice
    // line.
    const QString notes = info.releaseNotes.value_or(QString());
    if (!notes.isEmpty()) {
        QLabel* heading = line(QStringLiteral("更新内容："), "updateNotesHeading");
        QFont bold = heading->font();
        bold.setBold(true);
        heading->setFont(bold);
        layout->addWidget(heading);
        layout->addWidget(line(notes, "updateNotes"));
    } else {
        layout->addWidget(line(QStringLiteral("有新版本可用，建议尽快更新。"), "updateNotes"));
    }
    if (info.force) {
        QLabel* forced = line(QStringLiteral("此版本为强制更新"), "updateForcedLine");
        TextLook::setColor(forced, kForcedColor);
        layout->addWidget(forced);
    }
    return content;
}

} // namespace

QCoro::Task<void> MainScreen::_checkForUpdate() {
    const LifeToken::Watch life = m_life.watch();
    const UpdateInfo info = co_await UpdateService::checkForUpdate();
    // The screen may be gone once the check returns, so nothing is shown then.
    if (!life.alive())
        co_return;
    if (info.available)
        co_await _showUpdateDialog(info);
    else if (UpdateService::gatePending())
        co_await _showUpdateDialog(UpdateService::gateInfo());
}

QCoro::Task<void> MainScreen::_showUpdateDialog(UpdateInfo info) {
    const LifeToken::Watch life = m_life.watch();
    const QString name = info.versionName.value_or(QString());
    const QString title = info.force ? QStringLiteral("⚠️ 必须更新到 v") + name
                                     : QStringLiteral("发现新版本 v") + name;
    AlertDialogOptions options;
    options.dismissible = !info.force;
    QList<AlertAction> actions;
    if (!info.force)
        actions.append({QStringLiteral("以后再说"), ButtonRole::Text});
    actions.append({QStringLiteral("立即更新"), ButtonRole::Raised});
    // now is the index of "立即更新", the last action: 1 when "以后再说" precedes it, 0 for a forced
    // update.
    const int now = int(actions.size()) - 1;
    for (;;) {
        const int choice = co_await AlertDialog::show(this, title, promptContent(info), actions, options);
        // Any other answer, whether "以后再说" or a dismissal (allowed only when not forced), ends the
        // prompt.
        if (!life.alive() || choice != now)
            co_return;
        const bool installed = co_await _startUpdate(info);
        // A forced update has no way round it: the prompt returns until one goes through.
        if (!life.alive() || installed || !info.force)
            co_return;
    }
}

QCoro::Task<bool> MainScreen::_startUpdate(UpdateInfo info) {
    // Opens at once: an offer without a digest is completed inside the dialog, on every attempt.
    co_return co_await UpdateProgressDialog::run(this, info);
}

} // namespace lumavo
