#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

class QWidget;

namespace lumavo {

class Overlay;

// Keeps a sheet or dialog that holds text not yet saved from closing on Esc or a tap beside it without a
// word: while it holds, such a dismissal first runs `retry` (when set; true when the text could be saved
// after all, and the overlay closes as asked) and otherwise asks whether to drop the text. Dropping closes
// the overlay with -1, keeping it leaves it open. The overlay's own buttons are the content's business.
//
//     m_guard = new DiscardGuard(this, {u"改动还没有保存"_s, u"…"_s, u"放弃改动"_s});
//     m_guard->setHolding(!saved);   // once the content is inside its overlay
class DiscardGuard : public QObject {
    Q_OBJECT
public:
    struct Ask {
        QString title;
        QString text;
        QString discard;
        QString keep = QStringLiteral("继续编辑");
    };

    // `content` is the overlay's content (or inside it); the guard is its child.
    DiscardGuard(QWidget* content, Ask ask);

    // Holding makes the enclosing overlay refuse a plain dismissal; the overlay is looked up now.
    void setHolding(bool holding);
    bool isHolding() const { return m_holding; }

    std::function<bool()> retry;

signals:
    // After the question was answered: true when the text was dropped.
    void answered(bool dropped);

private:
    void attach();
    QCoro::Task<void> ask();

    QPointer<QWidget> m_content;
    QPointer<Overlay> m_overlay;
    Ask m_ask;
    bool m_holding = false;
    bool m_asking = false;
};

} // namespace lumavo
