/*
 * Builds the HttpRequest values the online calls send. get and post fill in the method, URL and
 * time limit, and post also adds the JSON content type and a compact body. addToken then attaches
 * the bearer header and limits redirects to the same origin whenever a token is given.
 */
#include "services/api_request.h"

#include "core/json.h"

#include <QUrl>

namespace lumavo {

namespace {
void addToken(HttpRequest& req, const QString& token) {
    // An empty token adds nothing, so an anonymous call keeps whatever redirect setting the
    // request already had.
    if (token.isEmpty())
        return;
    req.headers.append(std::pair<QByteArray, QByteArray>("Authorization", "Bearer " + token.toUtf8()));
    req.sameOriginRedirectsOnly = true;
}
} // namespace

HttpRequest ApiRequest::get(const QString& url, const QString& token, std::chrono::milliseconds limit) {
    HttpRequest req;
    req.method = "GET";
    req.url = url;
    req.timeout = limit;
    addToken(req, token);
    return req;
}

HttpRequest ApiRequest::post(const QString& url, const std::optional<Json>& body, const QString& token,
                             std::chrono::milliseconds limit) {
    HttpRequest req;
    req.method = "POST";
    req.url = url;
    req.timeout = limit;
    req.headers.append(std::pair<QByteArray, QByteArray>("Content-Type", "application/json"));
    if (body)
        req.body = dumpCompact(*body);
    addToken(req, token);
    return req;
}

HttpRequest ApiRequest::sameOriginOnly(HttpRequest request) {
    request.sameOriginRedirectsOnly = true;
    return request;
}

QString ApiRequest::queryValue(const QString& value) {
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

} // namespace lumavo
