#pragma once

#include <QObject>

namespace lumavo {

// A counter that pages listen to: a writer calls bump(), listeners reload and ignore the number.
class RefreshNotifier : public QObject {
    Q_OBJECT
public:
    int value() const { return m_value; }
    void setValue(int v);
    void bump() { setValue(m_value + 1); }

signals:
    void changed(int value);

private:
    int m_value = 0;
};

// The profile page listens; the main screen, log-out, the prayer list and note saves bump it.
RefreshNotifier& profileRefresh();
// The home page listens; the main screen bumps it on the home tab and on return to the foreground.
RefreshNotifier& homeRefresh();

} // namespace lumavo
