#pragma once

#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QString>
#include <QWidget>

namespace lumavo::test {

// Puts `text` into the focused `w` as an input method commits it: Chinese never arrives as key presses.
inline void commitText(QWidget* w, const QString& text) {
    w->setFocus();
    QInputMethodEvent commit;
    commit.setCommitString(text);
    QCoreApplication::sendEvent(w, &commit);
}

} // namespace lumavo::test
