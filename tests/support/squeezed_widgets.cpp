/*
 * Lists the widgets under a root whose given height is below what their height-for-width layout
 * needs at their current width.
 */
#include "support/squeezed_widgets.h"

#include <QLayout>
#include <QWidget>

namespace lumavo::test {

QStringList squeezedWidgets(const QWidget* root) {
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(const_cast<QWidget*>(root));
    QStringList out;
    for (const QWidget* w : std::as_const(all)) {
        QLayout* l = w->layout();
        if (!w->isVisible() || !l || !l->hasHeightForWidth())
            continue;
        // For example, a widget at width 200 whose layout needs 48 but that was given 30 is
        // reported as "... 30 < 48".
        const int needed = l->totalHeightForWidth(w->width());
        if (w->height() < needed)
            out << QStringLiteral("%1 %2: %3 < %4")
                       .arg(QString::fromLatin1(w->metaObject()->className()), w->objectName())
                       .arg(w->height())
                       .arg(needed);
    }
    return out;
}

} // namespace lumavo::test
