#pragma once

#include "core/async.h"
#include "core/json_util.h"
#include "core/read_map.h"
#include "services/content_service.h"
#include "ui/page.h"

#include <QColor>
#include <QList>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lumavo {

class RatioGridLayout;
class ElidedLabel;
class GradientCard;

// What the progress banner shows.
struct HomeProgress {
    qint64 currentStage = 0; // the highest stage number among the read keys
    int streak = 0;          // consecutive app-open days
    QString verse;           // the saying of the day
    bool operator==(const HomeProgress&) const = default;
};

// The first tab: the progress banner, the version, the guide cards, the grid of the course's stages from
// the course index, and the conclusion card. The index is loaded once per page; the banner reloads on every
// change of homeRefresh() and keeps the previous record while a new one loads.
class HomePageNew : public Page {
    Q_OBJECT
public:
    explicit HomePageNew(QWidget* parent = nullptr);
    ~HomePageNew() override;

    // The decoded course index; an empty object on any failure.
    static QCoro::Task<ContentService::Object> _loadIndexData();
    // The banner's record; records today as an app-open day. Never fails: a part that cannot be had
    // counts as 0.
    static QCoro::Task<HomeProgress> _loadProgress();

    // For tests: the last record shown; none before the first one.
    const std::optional<HomeProgress>& progress() const { return m_progress; }
    // The stage cards in grid order.
    QList<GradientCard*> stageCards() const { return m_stageCards; }
    RatioGridLayout* stageGrid() const { return m_grid; }

signals:
    // Each time a progress record reached the banner.
    void progressShown();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    QCoro::Task<void> _startIndex();
    QCoro::Task<void> _reloadProgress();
    void _showProgress(const HomeProgress& progress);
    void _buildBody(const Json& index);
    void _showFailure(const QString& message);
    void _restyle();
    void _applyShape();
    void _open(QWidget* page);

    QWidget* _buildProgressBanner();
    QWidget* _buildVersionPill();
    QWidget* _buildPrefaceCard();
    QWidget* _buildGuideRow();
    GradientCard* _buildGuideCard(const QColor& from, const QColor& to, const QString& icon,
                                  const QString& title, const QString& subtitle,
                                  std::function<QWidget*()> opens);
    QWidget* _buildLiveClassCard();
    GradientCard* _buildStageCard(const Json& entry, int k);
    QWidget* _buildConclusionCard();

    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    RatioGridLayout* m_grid = nullptr;
    QList<GradientCard*> m_stageCards;
    int m_stageCount = 0;
    QLabel* m_heading = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_tagline = nullptr;
    QLabel* m_version = nullptr;
    GradientCard* m_banner = nullptr;
    QLabel* m_bannerStage = nullptr;
    QLabel* m_bannerHint = nullptr;
    QLabel* m_bannerStreak = nullptr;
    ElidedLabel* m_bannerVerse = nullptr;
    std::optional<HomeProgress> m_progress;
    int m_progressLoads = 0;
    int m_shownLoad = 0;
    ContentService::Object m_index;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
