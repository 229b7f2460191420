#pragma once

#include "ui/buttons.h"
#include "ui/overlay.h"

#include <QList>
#include <QString>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lumavo {

struct AlertAction {
    QString text;
    ButtonRole role = ButtonRole::Text;
    // Pressing it closes the dialog with its index; otherwise it only emits actionTriggered().
    bool closes = true;
    // It deletes, erases or wipes something: never the default, so that a dialog holding one opens on, and
    // Enter presses, an action that keeps (取消). An action in ButtonRole::Destructive is one too.
    bool destructive = false;
};

struct AlertDialogOptions {
    // A tap beside the dialog or Esc closes it with -1.
    bool dismissible = true;
    qreal radius = 20;
    int maxWidth = 560;
};

// An alert dialog over the window: a title, a text or any content widget, and a row of actions.
//
//     const int i = co_await AlertDialog::show(
//         this, "删除祷告", "确定删除「…」吗？删除后不可恢复。",
//         {{"取消"}, {.text = "删除", .role = ButtonRole::Raised, .destructive = true}});
//     if (i == 1) ...   // -1 when dismissed
//
// Content widgets may close it themselves: AlertDialog::close(contentOrChild, result). open() gives the
// dialog without waiting, for dialogs that change while shown (setTitle, setActions).
class AlertDialog : public Overlay {
    Q_OBJECT
public:
    static QCoro::Task<int> show(QWidget* anyWidgetInWindow, QString title, QString text,
                                 QList<AlertAction> actions, AlertDialogOptions options = {});
    static QCoro::Task<int> show(QWidget* anyWidgetInWindow, QString title, QWidget* content,
                                 QList<AlertAction> actions, AlertDialogOptions options = {});
    static AlertDialog* open(QWidget* anyWidgetInWindow, const QString& title, QWidget* content,
                             const QList<AlertAction>& actions, AlertDialogOptions options = {});
    // Plain text content (never read as HTML).
    static QLabel* textLabel(const QString& text);
    static bool close(QWidget* contentOrChild, int result);
    using Overlay::close;
    static AlertDialog* of(QWidget* w);

    void setTitle(const QString& title);
    QString title() const;
    void setActions(const QList<AlertAction>& actions);
    QPushButton* actionButton(int index) const;
    // What Enter presses when the focus is on no action: the last raised action, else the last one,
    // leaving the destructive ones out (none when every action is one). The dialog opens with the focus on
    // it unless its content takes the focus.
    QPushButton* defaultButton() const;
    int actionCount() const { return int(m_buttons.size()); }
    QWidget* content() const { return m_content; }

signals:
    void actionTriggered(int index);

protected:
    void layoutContent() override;
    QRect panelRect() const override;
    void paintEvent(QPaintEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    AlertDialog(QWidget* anyWidgetInWindow, const QString& title, QWidget* content,
                AlertDialogOptions options);

    AlertDialogOptions m_options;
    QWidget* m_panel;
    QLabel* m_title;
    QScrollArea* m_scroll;
    QWidget* m_content;
    QWidget* m_actionRow;
    QHBoxLayout* m_actionLayout;
    QList<QPushButton*> m_buttons;
    int m_default = -1;
};

} // namespace lumavo
