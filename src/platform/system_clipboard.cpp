/*
 * Reads and replaces the system clipboard's text through the running Qt GUI application's
 * clipboard.
 */
#include "platform/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

namespace lumavo {

QString SystemClipboard::text() const {
    return QGuiApplication::clipboard()->text();
}
void SystemClipboard::setText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

} // namespace lumavo
