#pragma once

#include "ui/page.h"

namespace lumavo {

// Stands in for a page that is not built yet and says which one it is.
class PlaceholderPage : public Page {
    Q_OBJECT
public:
    // `title` shows in the app bar unless `withAppBar` is false (a tab page).
    explicit PlaceholderPage(const QString& title, bool withAppBar = true, QWidget* parent = nullptr);
    QString standsFor() const { return m_title; }

private:
    QString m_title;
};

} // namespace lumavo
