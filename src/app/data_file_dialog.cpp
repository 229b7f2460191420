/*
 * Builds the start-up dialog for an unusable data file and turns its outcome into a
 * DataFileChoice. Each button ends the dialog with kChoiceBase plus its choice. ask awaits the
 * finished signal and maps the result back, so any other result, Rejected included, becomes Quit.
 * The fresh-file button and its help line appear only when something is at the path. The reason
 * line comes from reasonText, one fixed sentence for each StoreOpenError problem.
 */
#include "app/data_file_dialog.h"

#include "platform/sqlite_preferences_store.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <qcoro/qcorosignal.h>

namespace lumavo {

namespace {
// Dialog results above QDialog's own: Rejected (Escape, the close button) is 0 and means quitting.
constexpr int kChoiceBase = 10;

// Plain text and word wrap mean that a path or detail containing markup shows literally, and a
// long one wraps instead of widening the dialog.
QLabel* textLabel(QWidget* parent, const QString& name, const QString& text) {
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText); // a path is shown as it is
    label->setWordWrap(true);
    label->setText(text);
    return label;
}
} // namespace

QString DataFileDialog::reasonText(const StoreOpenError& error) {
    using P = StoreOpenError::Problem;
    switch (error.problem()) {
    case P::CannotCreate:
        return QStringLiteral("无法在这个位置创建或移动数据文件。");
    case P::NotWritable:
        return QStringLiteral("文件是只读的，改动无法写入。");
    case P::Unreadable:
        return QStringLiteral("没有权限读取这个文件，或读取时出错。");
    case P::Damaged:
        return QStringLiteral("文件已损坏，无法完整读取。");
    case P::Foreign:
        return QStringLiteral("这个文件不是本应用的数据文件，可能属于其他程序。");
    case P::Busy:
        return QStringLiteral("文件正被其他程序占用。");
    }
    // A problem value outside the listed cases gives an empty reason.
    return {};
}

DataFileDialog::DataFileDialog(const StoreOpenError& error, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("dataFileDialog"));
    setWindowTitle(QStringLiteral("无法打开数据文件"));
    // Shown before the main window: closing it must not end the application on its own.
    setAttribute(Qt::WA_QuitOnClose, false);
    // The app's family (mapped to a Simplified Chinese face); the window's theme is not set up yet.
    QFont base = font();
    base.setFamilies({QStringLiteral("SimHei")});
    setFont(base);

    // A dangling symlink counts as present, the same test openPreferences makes before moving a
    // file aside, so FreshFile is offered exactly when a move will be tried.
    const bool fileExists = QFileInfo::exists(error.path()) || QFileInfo(error.path()).isSymLink();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(10);

    auto* title = textLabel(this, QStringLiteral("dataFileTitle"), QStringLiteral("无法打开数据文件"));
    QFont titleFont = title->font();
    // The title is a quarter larger than the base font: 10 pt becomes 12.5 pt.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.25);
    titleFont.setBold(true);
    title->setFont(titleFont);
    layout->addWidget(title);

    layout->addWidget(textLabel(this, QStringLiteral("dataFileReason"), reasonText(error)));
    auto* path = textLabel(this, QStringLiteral("dataFilePath"), QDir::toNativeSeparators(error.path()));
    path->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(path);
    if (!error.detail().isEmpty()) {
        auto* detail = textLabel(this, QStringLiteral("dataFileDetail"), error.detail());
        detail->setTextInteractionFlags(Qt::TextSelectableByMouse);
        detail->setEnabled(false); // greyed: for the curious, not the reason itself
        layout->addWidget(detail);
    }

    QString help = QStringLiteral("以只读方式继续：可以查看能读出的内容，这次的改动都不会保存。");
    if (fileExists)
        help += QStringLiteral("\n改用新的数据文件：原文件改名后留在同一文件夹，不会删除；应用从空白开始。");
    layout->addSpacing(6);
    layout->addWidget(textLabel(this, QStringLiteral("dataFileHelp"), help));
    layout->addSpacing(6);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto addButton = [&](const QString& name, const QString& text, DataFileChoice choice) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(name);
        // Following the enum's order, ReadOnly ends the dialog with 10, FreshFile with 11 and Quit
        // with 12. None of these collides with Rejected 0 or Accepted 1.
        connect(b, &QPushButton::clicked, this, [this, choice] { done(kChoiceBase + int(choice)); });
        buttons->addWidget(b);
        return b;
    };
    // After the stretch the buttons run left to right: quit, fresh file when offered, then
    // read-only at the right end.
    addButton(QStringLiteral("dataFileQuit"), QStringLiteral("退出"), DataFileChoice::Quit);
    if (fileExists)
        addButton(QStringLiteral("dataFileFresh"), QStringLiteral("改用新的数据文件"),
                  DataFileChoice::FreshFile);
    auto* readOnly = addButton(QStringLiteral("dataFileReadOnly"), QStringLiteral("以只读方式继续"),
                               DataFileChoice::ReadOnly);
    readOnly->setDefault(true); // the way that changes nothing
    // Enter presses the button that has the focus, which would otherwise be the first one: quitting.
    readOnly->setFocus();
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

QCoro::Task<DataFileChoice> DataFileDialog::ask(StoreOpenError error) {
    // Has no parent, so it is a top-level window of its own; the QPointer turns null if the dialog
    // is deleted while being awaited.
    QPointer<DataFileDialog> dialog = new DataFileDialog(error);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    // Waits on finished instead of exec(), so no nested event loop runs. The value is the code
    // given to done, or 0 on rejection.
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    // deleteLater keeps the object alive until control returns to the event loop.
    if (dialog)
        dialog->deleteLater();
    // Subtracting the base, a result of 11 gives 1, which is FreshFile. Rejected gives -10 and
    // falls to Quit.
    switch (result - kChoiceBase) {
    case int(DataFileChoice::ReadOnly):
        co_return DataFileChoice::ReadOnly;
    case int(DataFileChoice::FreshFile):
        co_return DataFileChoice::FreshFile;
    default:
        co_return DataFileChoice::Quit;
    }
}

} // namespace lumavo
