#include "services/feedback_service.h"

#include "core/json.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/api_request.h"

#include <QObject>
#include <QPointer>
#include <qcoro/qcorosignal.h>

namespace lumavo {

namespace {

const QString kFeedbackPath = QStringLiteral("/api/v1/feedback");

bool accepted(const HttpResponse& r) {
    return r.answered() && (r.status == 200 || r.status == 201);
}

// A member of a stored entry as the wire's text; missing or null gives `fallback`.
QString entryText(const Json& entry, const char* key, const QString& fallback = QString()) {
    auto it = entry.find(key);
    if (it == entry.end() || it->is_null())
        return fallback;
    return jsonValueText(*it);
}

} // namespace

// Lets one queue pass run at a time; the others wait for `passEnded`, which arrives through the event loop.
class FeedbackFlushGate : public QObject {
    Q_OBJECT
public:
    bool running = false;
signals:
    void passEnded();
};

QString FeedbackService::queueKey() {
    return QStringLiteral("lmv_feedback_pending");
}

Json FeedbackService::body(const QString& kind, const QString& detail, const QString& stageId,
                           const QString& sectionId, const QString& quote) {
    Json b = Json::object();
    b["kind"] = toStd(kind);
    b["detail"] = toStd(detail);
    b["stageId"] = toStd(stageId);
    b["sectionId"] = toStd(sectionId);
    b["quote"] = toStd(quote);
    return b;
}

std::optional<Json> FeedbackService::bodyOfEntry(const QString& entry) {
    auto obj = parseJsonObject(entry.toUtf8());
    if (!obj)
        return std::nullopt;
    return body(entryText(*obj, "kind", QStringLiteral("other")), entryText(*obj, "detail"),
                entryText(*obj, "stageId"), entryText(*obj, "sectionId"), entryText(*obj, "quote"));
}

QStringList FeedbackService::readQueue() {
    auto& prefs = Platform::prefs();
    if (auto list = prefs.getStringList(queueKey()))
        return *list;
    // Not ours to throw away: a lone text may still be a report.
    if (auto single = prefs.getString(queueKey()))
        return QStringList{*single};
    return {};
}

void FeedbackService::_queue(FeedbackKind kind, QString detail, QString stageId, QString sectionId) {
    Json entry = body(kind.wire(), text::trimmed(detail), stageId, sectionId);
    entry["at"] = toStd(Platform::clock().now().toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz")));
    QStringList queue = readQueue();
    queue.append(QString::fromUtf8(dumpCompact(entry)));
    if (queue.size() > kMaxQueued)
        queue.erase(queue.begin(), queue.end() - kMaxQueued);
    Platform::prefs().setStringList(queueKey(), queue);
}

QCoro::Task<FeedbackResult> FeedbackService::submit(QString detail, FeedbackKind kind, QString sectionId,
                                                    QString stageId) {
    const QString trimmedDetail = text::trimmed(detail);
    if (trimmedDetail.size() < kMinDetailLength)
        co_return FeedbackResult{false, QStringLiteral("请写得再具体一点（至少 4 个字）")};

    // Queues the report; the message promises a saved copy, so a failed save says so instead.
    auto queueAndSay = [&](const QString& message) {
        try {
            _queue(kind, trimmedDetail, stageId, sectionId);
            return FeedbackResult{false, message};
        } catch (const std::exception&) {
            return FeedbackResult{false, QStringLiteral("反馈未能送出，也未能存到本地，请稍后再试")};
        }
    };
    const QString offline = QStringLiteral("网络不通，反馈已暂存本地，联网后自动提交");

    QString origin;
    try {
        origin = co_await AccessService::getApiBase();
    } catch (const std::exception&) {
        co_return queueAndSay(offline);
    }
    if (origin.isEmpty())
        co_return queueAndSay(QStringLiteral("当前未连接服务器，已存到本地，联网后会自动提交"));

    HttpResponse r;
    try {
        const QString token = co_await AccessService::getToken();
        r = co_await Platform::http().send(
            ApiRequest::post(origin + kFeedbackPath, body(kind.wire(), trimmedDetail, stageId, sectionId),
                             token, kSubmitLimit));
    } catch (const std::exception&) {
        co_return queueAndSay(offline);
    }
    if (!r.answered())
        co_return queueAndSay(offline);

    if (accepted(r)) {
        // The report is delivered whatever the queue pass does, so nothing after this queues it again.
        co_await flushPending();
        co_return FeedbackResult{true, QStringLiteral("已收到！")};
    }
    if (r.status == 401)
        co_return queueAndSay(QStringLiteral("登录状态失效，反馈已暂存，下次打开会自动提交"));

    auto reply = parseJsonObject(r.body);
    if (!reply)
        co_return queueAndSay(offline);
    if (auto it = reply->find("error"); it != reply->end() && !it->is_null()) {
        const QString error = jsonValueText(*it);
        // An empty snack bar tells the user nothing: fall back to the status message.
        if (!text::isBlank(error))
            co_return FeedbackResult{false, error};
    }
    co_return FeedbackResult{false, QStringLiteral("提交失败（%1），请稍后再试").arg(r.status)};
}

QCoro::Task<int> FeedbackService::flushPending() {
    // The gate belongs to the installed platform; a new one (a test's next platform) ends its use here.
    QPointer<FeedbackFlushGate> gate = &Platform::state<FeedbackFlushGate>();
    while (gate && gate->running)
        co_await qCoro(gate.data(), &FeedbackFlushGate::passEnded);
    if (!gate)
        co_return 0;
    gate->running = true;
    int sent = 0;
    try {
        sent = co_await flushOnce();
    } catch (const std::exception&) {
        sent = 0;
    }
    if (gate) {
        gate->running = false;
        emit gate->passEnded();
    }
    co_return sent;
}

QCoro::Task<int> FeedbackService::flushOnce() {
    const QStringList snapshot = readQueue();
    if (snapshot.isEmpty())
        co_return 0;
    const QString origin = co_await AccessService::getApiBase();
    if (origin.isEmpty())
        co_return 0;
    const QString token = co_await AccessService::getToken();

    QStringList delivered;
    for (const QString& entry : snapshot) {
        auto b = bodyOfEntry(entry);
        if (!b)
            continue;
        const HttpResponse r =
            co_await Platform::http().send(ApiRequest::post(origin + kFeedbackPath, *b, token, kFlushLimit));
        if (accepted(r))
            delivered.append(entry);
    }
    if (delivered.isEmpty())
        co_return 0;

    // Reports may have been queued (or pushed out) while this pass was sending: take the queue as it is
    // now and remove only what was delivered, one stored copy per delivery.
    QStringList queue = readQueue();
    for (const QString& entry : delivered)
        queue.removeOne(entry);
    Platform::prefs().setStringList(queueKey(), queue);
    co_return int(delivered.size());
}

} // namespace lumavo

#include "feedback_service.moc"
