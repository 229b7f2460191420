/*
 * Links a content widget to the overlay that encloses it. setHolding makes that overlay refuse
 * plain dismissals, and attach routes each refusal to ask. ask tries retry first and otherwise
 * shows a two-action alert. Choosing the first (discard) action closes the overlay with -1, and
 * either answer is reported through answered.
 */
#include "ui/discard_guard.h"

#include "core/async.h"
#include "ui/alert_dialog.h"
#include "ui/overlay.h"

#include <QWidget>

namespace lumavo {

DiscardGuard::DiscardGuard(QWidget* content, Ask ask)
    : QObject(content), m_content(content), m_ask(std::move(ask)) {}

void DiscardGuard::attach() {
    // attach runs on every setHolding, so if the content now sits in another overlay, the old
    // connection is dropped before the new one is made.
    Overlay* overlay = m_content ? Overlay::enclosing(m_content) : nullptr;
    if (overlay == m_overlay)
        return;
    if (m_overlay)
        disconnect(m_overlay, nullptr, this, nullptr);
    m_overlay = overlay;
    if (m_overlay)
        connect(m_overlay, &Overlay::dismissRefused, this, [this] { detach(ask(), "discard question"); });
}

void DiscardGuard::setHolding(bool holding) {
    m_holding = holding;
    attach();
    if (m_overlay)
        m_overlay->setDismissible(!holding);
}

QCoro::Task<void> DiscardGuard::ask() {
    // Re-entry while the alert is open is ignored, so repeated Esc presses never stack questions.
    if (!m_holding || m_asking || !m_overlay || m_overlay->isClosed())
        co_return;
    if (retry && retry()) {
        // retry() may have let go already; the dismissal stands either way.
        if (m_overlay)
            m_overlay->close(-1);
        co_return;
    }
    m_asking = true;
    const QPointer<DiscardGuard> self(this);
    const QList<AlertAction> actions{AlertAction{m_ask.discard}, AlertAction{m_ask.keep, ButtonRole::Raised}};
    const int choice = co_await AlertDialog::show(m_content, m_ask.title, m_ask.text, actions);
    // The guard is the content's child and may be deleted while the alert is open; returning here
    // avoids touching its members.
    if (!self)
        co_return;
    m_asking = false;
    const bool dropped = choice == 0;
    if (dropped && m_overlay)
        m_overlay->close(-1);
    emit answered(dropped);
}

} // namespace lumavo
