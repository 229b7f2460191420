#pragma once

#include "platform/http_client.h"

#include <memory>

class QNetworkAccessManager;

#include "platform/clock.h"

namespace lumavo {

// HttpClient over one QNetworkAccessManager owned by the process.
class QtHttpClient : public HttpClient {
public:
    // The time limits run on `clock`, so a test can move them on without waiting.
    QtHttpClient(QNetworkAccessManager* manager, Clock& clock);
    QCoro::Task<HttpResponse> send(HttpRequest request) override;
    QCoro::Task<DownloadResult> download(DownloadRequest request) override;
    // Calls started and not yet finished.
    int inFlight() const { return *m_inFlight; }

private:
    QNetworkAccessManager* m_manager;
    Clock& m_clock;
    std::shared_ptr<int> m_inFlight = std::make_shared<int>(0);
};

} // namespace lumavo
