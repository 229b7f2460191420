#pragma once

#include "core/async.h"
#include "core/live_class_info.h"
#include "ui/page.h"

#include <QList>

class QVBoxLayout;
#include <qcoro/qcorotask.h>

namespace lumavo {

// "直播课堂": the classes the service announces, the cached list first, one card per class leading to the
// live room or the recording. Loads when it opens and on the refresh action or "重试".
class LiveClassScreen : public Page {
    Q_OBJECT
public:
    // How long after it shows a class to join the page has the room backend get ready.
    static constexpr int kWarmUpDelayMs = 300;

    explicit LiveClassScreen(QWidget* parent = nullptr);
    ~LiveClassScreen() override;

    // Starts a load; a load still running is overtaken and its result ignored.
    void reload();

    const QList<LiveClassInfo>& classes() const { return m_classes; }
    bool isLoading() const { return m_loading; }
    bool hasFailed() const { return m_failed; }
    // Cards of the shown list still to be added (they come a few at a time after the first frame).
    bool cardsPending() const { return m_cardsPending; }

signals:
    // Each time a load has ended and its result is shown.
    void loadFinished();

private:
    QCoro::Task<void> _loadClasses();
    void _render();
    QWidget* _buildList(const QDateTime& now);
    void _addCards(QVBoxLayout* column, const QDateTime& now, int from, int generation, int render);
    QWidget* _buildCard(const LiveClassInfo& info, const QDateTime& now, int index);
    QWidget* _buildAction(const LiveClassInfo& info, const QDateTime& now);
    void _openRoom(const LiveClassInfo& info);
    void _warmUpRooms();
    void _restyle();

    QList<LiveClassInfo> m_classes;
    bool m_loading = true;
    bool m_failed = false;
    static constexpr int kFirstCards = 6;
    static constexpr int kMoreCards = 10;
    int m_generation = 0; // of the latest load; an earlier one's result is ignored
    int m_renders = 0;    // cards still to come belong to the body of this render only
    bool m_cardsPending = false;
    bool m_warmUpAsked = false;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
