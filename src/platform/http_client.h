#pragma once

#include "platform/http_download.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <functional>
#include <qcoro/qcorotask.h>

namespace lumavo {

struct HttpRequest {
    QByteArray method = "GET";
    QString url;
    QList<std::pair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // The whole call, connection to last byte; past it the call fails with TimedOut.
    std::chrono::milliseconds timeout{30000};
    // Calls that carry a token follow only redirects to the same origin.
    bool sameOriginRedirectsOnly = false;
};

struct HttpResponse {
    enum class Failure { None, TimedOut, Network };
    Failure failure = Failure::None;
    int status = 0; // 0 when no answer arrived
    QByteArray body;
    QString errorText;

    bool answered() const { return failure == Failure::None && status > 0; }
    bool isOk() const { return answered() && status == 200; }
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // Never throws for network trouble: the failure is in the response.
    virtual QCoro::Task<HttpResponse> send(HttpRequest request) = 0;
    // Streams the body to a file (see DownloadRequest); never throws, the failure is in the result.
    virtual QCoro::Task<DownloadResult> download(DownloadRequest request) = 0;
};

} // namespace lumavo
