#pragma once

#include "core/json_util.h"
#include "platform/http_client.h"

#include <optional>

namespace lumavo {

// Requests as every online call builds them: JSON bodies as UTF-8 with "Content-Type: application/json",
// "Authorization: Bearer <token>" only when a token is given (and then only same-origin redirects), and the
// call's own time limit.
class ApiRequest {
public:
    ApiRequest() = delete;
    static HttpRequest get(const QString& url, const QString& token, std::chrono::milliseconds limit);
    // A body of nullopt sends no body (the header is still set).
    static HttpRequest post(const QString& url, const std::optional<Json>& body, const QString& token,
                            std::chrono::milliseconds limit);
    // The request, following redirects only within its own origin: for every call whose body or headers
    // carry the device id or a token (a token sets it by itself).
    static HttpRequest sameOriginOnly(HttpRequest request);
    // A query value percent-encoded for appending to a path ("+" included).
    static QString queryValue(const QString& value);
};

} // namespace lumavo
