#include "platform/qt_http_client.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <qcoro/qcoronetworkreply.h>

namespace lumavo {

QtHttpClient::QtHttpClient(QNetworkAccessManager* manager, Clock& clock)
    : m_manager(manager), m_clock(clock) {}

QCoro::Task<HttpResponse> QtHttpClient::send(HttpRequest request) {
    struct InFlight {
        std::shared_ptr<int> count;
        explicit InFlight(std::shared_ptr<int> c) : count(std::move(c)) { ++*count; }
        ~InFlight() { --*count; }
    } inFlight(m_inFlight);
    HttpResponse out;
    const QUrl url(request.url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        out.failure = HttpResponse::Failure::Network;
        out.errorText = QStringLiteral("invalid URL");
        co_return out;
    }
    QNetworkRequest req(url);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.sameOriginRedirectsOnly ? QNetworkRequest::SameOriginRedirectPolicy
                                                     : QNetworkRequest::NoLessSafeRedirectPolicy);

    QNetworkReply* raw = m_manager->sendCustomRequest(req, request.method, request.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(
        raw, [](QNetworkReply* r) { r->deleteLater(); });
    // An abort and a transfer time-out both report OperationCanceledError: keep our own flag.
    auto timedOut = std::make_shared<bool>(false);
    m_clock.callAfter(raw, int(request.timeout.count()), [raw, timedOut] {
        *timedOut = true;
        if (raw->isRunning())
            raw->abort();
    });
    co_await qCoro(raw).waitForFinished(std::chrono::milliseconds(-1));

    if (*timedOut) {
        out.failure = HttpResponse::Failure::TimedOut;
        out.errorText = QStringLiteral("timed out");
        co_return out;
    }
    const QVariant status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid())
        out.status = status.toInt();
    const auto err = raw->error();
    // HTTP error statuses are answers; anything else at transport level is a failure.
    const bool contentOrServer =
        (err >= QNetworkReply::ContentAccessDenied && err <= QNetworkReply::UnknownContentError) ||
        (err >= QNetworkReply::InternalServerError && err <= QNetworkReply::UnknownServerError) ||
        // Qt reports a 400 answer as a protocol error; with a status it is still an answer.
        (err == QNetworkReply::ProtocolInvalidOperationError && status.isValid());
    const bool transport = err != QNetworkReply::NoError && !contentOrServer;
    if (transport || out.status == 0) {
        out.failure = HttpResponse::Failure::Network;
        out.errorText = raw->errorString();
        out.status = 0;
        co_return out;
    }
    out.body = raw->readAll();
    co_return out;
}

} // namespace lumavo
