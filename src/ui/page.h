#pragma once

#include "ui/leave_guard.h"

#include <QWidget>

class QVBoxLayout;

namespace lumavo {

class AppBar;
class NavigationStack;

// A page of the navigation stack: an app bar over a body, on the theme's page background. The back
// button pops the page when it is the top one; override confirmLeave() for pages that ask first.
//
//     class PrivacyPage : public Page {
//     public:
//         PrivacyPage() : Page("隐私政策") { auto* l = new QVBoxLayout(body()); ... }
//     };
//     co_await NavigationStack::of(this)->push(new PrivacyPage);
class Page : public QWidget, public LeaveGuard {
    Q_OBJECT
public:
    explicit Page(const QString& title = {}, QWidget* parent = nullptr);

    AppBar* appBar() const { return m_appBar; }
    void setAppBarVisible(bool visible);
    // The area under the app bar. setBody() replaces it (the old one is deleted).
    QWidget* body() const { return m_body; }
    void setBody(QWidget* body);

    // The stack holding this page, or null.
    NavigationStack* stack();
    // What the back button does: pop this page when it is on top (asking confirmLeave() first).
    virtual void back();
    // Whether the page may leave now; the stack asks before it pops. Yes by default; a page holding
    // unsaved work asks the user here.
    QCoro::Task<bool> confirmLeave() override;

protected:
    void showEvent(QShowEvent* e) override;

private:
    QVBoxLayout* m_layout;
    AppBar* m_appBar;
    QWidget* m_body;
};

} // namespace lumavo
