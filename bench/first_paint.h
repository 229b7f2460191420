#pragma once

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWidget>

namespace bench {

// Installed on the application, notes the first paint of anything inside the armed widget.
class FirstPaint : public QObject {
public:
    void arm(QWidget* root) {
        m_root = root;
        painted = false;
    }
    // Runs the event loop until the armed widget has painted and the frame it belongs to is done.
    void waitForPaint() {
        while (!painted)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && m_root && !painted && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w == m_root || m_root->isAncestorOf(w))
                painted = true;
        }
        return false;
    }

private:
    QWidget* m_root = nullptr;
};

} // namespace bench
