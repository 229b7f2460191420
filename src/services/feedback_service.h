#pragma once

#include "core/json_util.h"
#include "services/feedback_kind.h"
#include "services/feedback_result.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Sends content reports to the service and keeps the ones it could not deliver in an offline queue,
// sent again at start-up and after every accepted report.
class FeedbackService {
public:
    FeedbackService() = delete;

    static constexpr std::chrono::milliseconds kSubmitLimit{20000};
    static constexpr std::chrono::milliseconds kFlushLimit{15000};
    static constexpr int kMaxQueued = 50;
    static constexpr int kMinDetailLength = 4; // UTF-16 units, after trimming
    static QString queueKey();                 // "lmv_feedback_pending"

    // Never throws: every outcome, failures included, is a result for the snack bar.
    static QCoro::Task<FeedbackResult> submit(QString detail, FeedbackKind kind, QString sectionId,
                                              QString stageId);
    // Sends the queued reports and returns how many were delivered. One pass runs at a time: a call made
    // during a pass waits for it, then sends what is still queued. Never throws.
    static QCoro::Task<int> flushPending();
    // Appends one report to the queue, keeping the newest kMaxQueued. Throws StoreError.
    static void _queue(FeedbackKind kind, QString detail, QString stageId, QString sectionId);

    // The wire body: kind, detail, stageId, sectionId, quote, in this order.
    static Json body(const QString& kind, const QString& detail, const QString& stageId,
                     const QString& sectionId, const QString& quote = QString());
    // The body of a stored queue entry, or nullopt when the entry is not a JSON object.
    static std::optional<Json> bodyOfEntry(const QString& entry);
    // The queue as stored; a lone text under the key is kept as one entry. Throws StoreError.
    static QStringList readQueue();

private:
    static QCoro::Task<int> flushOnce();
};

} // namespace lumavo
