/*
 * Fetches the live-class list from the service, keeps a copy of it in preferences as JSON text,
 * and opens recording addresses in the browser. fetchLiveClasses asks the service and parses the
 * reply with _parseRooms. readClasses serves both that parse and getCachedClasses, so either one
 * rejects the whole list when a single item cannot be read. The Fetch flags let a caller decide
 * whether a fetched list may go to cacheClasses.
 */
#include "services/live_class_service.h"

#include "core/json.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "platform/url_opener.h"
#include "services/access_service.h"
#include "services/api_request.h"
#include "services/local_data_wipe.h"

#include <QUrl>

namespace lumavo {

namespace {

std::optional<QList<LiveClassInfo>> readClasses(const Json& array) {
    if (!array.is_array())
        return std::nullopt;
    QList<LiveClassInfo> out;
    out.reserve(qsizetype(array.size()));
    for (const Json& item : array) {
        auto info = LiveClassInfo::fromJson(item);
        if (!info)
            return std::nullopt;
        out.append(std::move(*info));
    }
    return out;
}

} // namespace

QCoro::Task<LiveClassService::Fetch> LiveClassService::fetchLiveClasses() {
    Fetch result;
    // Taken before the first await: if a wipe of local data changes the generation while the
    // request is out, the answer is dropped instead of returned.
    const quint64 generation = LocalDataWipe::generation();
    try {
        const QString origin = co_await AccessService::getApiBase();
        if (origin.isEmpty()) {
            // With no origin the result is an empty list and fromService stays false, which is not
            // a failed fetch.
            result.classes = QList<LiveClassInfo>();
            co_return result;
        }
        // Set before the token and the request, so a later failure still reports that the service
        // was asked.
        result.fromService = true;
        const QString token = co_await AccessService::getToken();
        const HttpResponse r = co_await Platform::http().send(
            ApiRequest::get(origin + QStringLiteral("/api/v1/live/rooms"), token, kLimit));
        if (LocalDataWipe::generation() != generation) {
            result.dropped = true;
            co_return result;
        }
        // A status that is not OK, or a body that cannot be parsed, leaves classes unset, which
        // means a failed fetch.
        if (r.isOk())
            result.classes = _parseRooms(r.body);
    } catch (const std::exception&) {
        // Any thrown error also reports a failed fetch. fromService keeps the value it had when
        // the error was thrown.
        result.classes.reset();
    }
    co_return result;
}

QCoro::Task<std::optional<QList<LiveClassInfo>>> LiveClassService::getLiveClasses() {
    const Fetch fetch = co_await fetchLiveClasses();
    co_return fetch.classes;
}

std::optional<QList<LiveClassInfo>> LiveClassService::_parseRooms(const QByteArray& body) {
    const auto reply = parseJsonObject(body);
    if (!reply)
        return std::nullopt;
    auto rooms = reply->find("rooms");
    // A missing or null "rooms" is an empty list, but any other value that is not an array fails
    // in readClasses.
    if (rooms == reply->end() || rooms->is_null())
        return QList<LiveClassInfo>();
    return readClasses(*rooms);
}

void LiveClassService::cacheClasses(const QList<LiveClassInfo>& classes) {
    Json array = Json::array();
    for (const LiveClassInfo& c : classes)
        array.push_back(c.toJson());
    try {
        Platform::prefs().setString(kCacheKey, QString::fromUtf8(dumpCompact(array)));
    } catch (const std::exception&) {
        // The next fetch writes it again.
    }
}

QList<LiveClassInfo> LiveClassService::getCachedClasses() {
    std::optional<QString> text;
    try {
        text = Platform::prefs().getString(kCacheKey);
    } catch (const std::exception&) {
        return {};
    }
    if (!text)
        return {};
    const auto array = parseJson(text->toUtf8());
    if (!array)
        return {};
    // A cached array with even one unreadable item yields an empty list.
    return readClasses(*array).value_or(QList<LiveClassInfo>());
}

bool LiveClassService::openRecording(const QString& url) {
    // StrictMode rejects loosely formed text. An address with no host, such as "https:foo", fails
    // the host check.
    const QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.host().isEmpty())
        return false;
    const QString scheme = parsed.scheme().toLower();
    if (scheme != u"http" && scheme != u"https")
        return false;
    return Platform::urlOpener().open(parsed);
}

} // namespace lumavo
