#pragma once

#include "core/async.h"
#include "services/devotional_service.h"
#include "ui/page.h"

#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

class ElidedLabel;
class GradientCard;

// The "路灯" tab: today's daily verse as a card that opens the detail screen, and a card that explains
// where the verses come from. The entry is asked for once per page; the main screen builds the page anew
// on every visit to the tab.
class DevotionalPage : public Page {
    Q_OBJECT
public:
    explicit DevotionalPage(QWidget* parent = nullptr);
    ~DevotionalPage() override;

    // The tab card's verse: at most this many UTF-16 units, then "…".
    static constexpr int kVerseCut = 80;

    bool isLoaded() const { return m_loaded; }
    // Today's entry; none before it has loaded and when it failed.
    const std::optional<DevotionalEntry>& entry() const { return m_entry; }
    // The today card (null before loading ends and when the entry failed).
    GradientCard* todayCard() const { return m_todayCard; }

signals:
    // The body shows the cards.
    void loaded();

private:
    QCoro::Task<void> _load();
    void _showCards();
    QWidget* _buildTodayCard();
    QWidget* _buildFailureCard();
    QWidget* _buildNoteCard();
    void _openDetail();

    std::optional<DevotionalEntry> m_entry;
    bool m_loaded = false;
    GradientCard* m_todayCard = nullptr;
    LifeToken m_life;
};

} // namespace lumavo
