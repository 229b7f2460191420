#pragma once

#include "platform/http_client.h"

class QNetworkAccessManager;

#include "platform/clock.h"

namespace lumavo {

// HttpClient over one QNetworkAccessManager owned by the process.
class QtHttpClient : public HttpClient {
public:
    // The time limits run on `clock`, so a test can move them on without waiting.
    QtHttpClient(QNetworkAccessManager* manager, Clock& clock);
    QCoro::Task<HttpResponse> send(HttpRequest request) override;

private:
    QNetworkAccessManager* m_manager;
    Clock& m_clock;
};

} // namespace lumavo
