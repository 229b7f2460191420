#pragma once

#include "ui/page.h"

namespace lumavo {

// "写下的都只属于你": in plain words, what the user writes stays on this computer. Fixed content.
class PrivacyNoteScreen : public Page {
    Q_OBJECT
public:
    explicit PrivacyNoteScreen(QWidget* parent = nullptr);

    struct Point {
        QString emoji, title, body;
    };
    // The five cards, in order.
    static const QList<Point>& points();

protected:
    void showEvent(QShowEvent* e) override;

private:
    // Its own light page, whatever the app's look.
    void restyle();
};

} // namespace lumavo
