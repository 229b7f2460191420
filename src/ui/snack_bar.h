#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QTimer;

namespace lumavo {

struct SnackBarOptions {
    // Invalid: the usual dark grey.
    QColor background;
    QColor textColor = Qt::white;
    qreal radius = 4;
    // Floating: inset from the window's edges with a margin; otherwise across the bottom edge.
    bool floating = false;
};

// A one-line (or wrapped) message at the bottom of the window that goes away by itself.
//
//     SnackBar::show(this, "缓存已清除");           // 4 s
//     SnackBar::show(this, text, 6000);
//
// One at a time per window: a new one replaces the one shown. The text is always plain text.
class SnackBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultMs = 4000;

    static SnackBar* show(QWidget* anyWidgetInWindow, const QString& text, int ms = kDefaultMs,
                          SnackBarOptions options = {});
    // The one shown in the window of `anyWidgetInWindow`, or null.
    static SnackBar* current(QWidget* anyWidgetInWindow);

    QString text() const;
    int duration() const { return m_ms; }
    void dismiss();

protected:
    void paintEvent(QPaintEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SnackBar(QWidget* window, const QString& text, int ms, SnackBarOptions options);
    void place();

    QPointer<QWidget> m_window;
    SnackBarOptions m_options;
    QLabel* m_label;
    QTimer* m_timer;
    int m_ms;
};

} // namespace lumavo
