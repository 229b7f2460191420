#pragma once

#include "ui/page.h"

class QLabel;

namespace lumavo {

// "联系我们": the support e-mail address and the WeChat official account, both build settings, shown as
// plain text (no links).
class ContactScreen : public Page {
    Q_OBJECT
public:
    explicit ContactScreen(QWidget* parent = nullptr);

    // What a build without the setting shows in its place.
    static QString notSetText();

    QLabel* emailLabel() const { return m_email; }
    QLabel* wechatLabel() const { return m_wechat; }

private:
    QLabel* m_email = nullptr;
    QLabel* m_wechat = nullptr;
};

} // namespace lumavo
