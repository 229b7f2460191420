#pragma once

#include <QStringList>

class QWidget;

namespace lumavo::test {

// The visible widgets inside `root` (itself included) whose layout needs more height for their width than
// they were given, one "Class objectName: given < needed" line each. A squeezed widget draws its parts
// over each other, which no other check notices.
QStringList squeezedWidgets(const QWidget* root);

} // namespace lumavo::test
