#pragma once

#include "core/async.h"

#include <QWidget>
#include <qcoro/qcorotask.h>

namespace lumavo {

class NavigationStack;
class ThemeController;

// The root of the user interface: owns the dark-mode flag and the themes, and holds the navigation stack
// whose first page is the splash gate. Its toggle is published in appDarkModeToggle().
class LumavoApp : public QWidget {
    Q_OBJECT
public:
    explicit LumavoApp(bool isDarkMode, QWidget* parent = nullptr);
    ~LumavoApp() override;

    // The root that holds `w`, or null.
    static LumavoApp* of(QWidget* w);

    bool isDarkMode() const { return m_isDarkMode; }
    // Stores "true"/"false" under "dark_mode", then switches the theme. A failed write reaches the caller
    // and leaves the theme as it was; so does a write that ends after a later switch was asked for.
    QCoro::Task<void> toggleDarkMode(bool dark);

    NavigationStack* navigation() const { return m_stack; }
    ThemeController* themes() const { return m_themes; }

private:
    bool m_isDarkMode;
    quint64 m_toggles = 0; // switches asked for; only the last one's write switches the theme
    ThemeController* m_themes;
    NavigationStack* m_stack;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
