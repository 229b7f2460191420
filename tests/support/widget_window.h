#pragma once

#include "support/test_platform.h"

#include <QSize>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

namespace lumavo::test {

// A window over a fresh platform, with a column for the widgets under test. The window goes first when the
// fixture ends, and what it left to deleteLater() with it, so no widget outlives the stores it reads.
class WidgetWindow {
public:
    explicit WidgetWindow(QSize size);
    ~WidgetWindow();
    WidgetWindow(const WidgetWindow&) = delete;
    WidgetWindow& operator=(const WidgetWindow&) = delete;

    // The text of the snack bar the window shows; empty when it shows none.
    QString snack() const;

    TestPlatform p;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QVBoxLayout* layout;
};

} // namespace lumavo::test
