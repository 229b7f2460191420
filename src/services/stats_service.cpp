/*
 * Keeps the two community counts in per-platform state. init() loads them from preferences,
 * summary() answers from today's cache or runs one fetch(), and fetch() writes new counts to
 * memory and then to preferences. A peer count is tied to the day it was fetched, while the li
 * count has no day. While a fetch is running, other summary() calls get the cached or fixed counts
 * instead of fetching again.
 */
#include "services/stats_service.h"

#include "core/json.h"
#include "core/text_util.h"
#include "platform/clock.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/api_request.h"
#include "services/local_data_wipe.h"
#include "services/usage_tracker.h"

namespace lumavo {

namespace {

const QString kPeersKey = QStringLiteral("peers_count");
const QString kPeersDayKey = QStringLiteral("peers_count_day");
const QString kLiKey = QStringLiteral("li_count");

// A missing or null member gives none. Otherwise the member's text goes to text::wholeNumber,
// which decides whether it parses.
std::optional<qint64> countOf(const Json& reply, const char* key) {
    auto it = reply.find(key);
    if (it == reply.end() || it->is_null())
        return std::nullopt;
    return text::wholeNumber(jsonValueText(*it));
}

} // namespace

std::optional<qint64> StatsService::cachedPeers() {
    return Platform::state<Cache>().cachedPeers;
}

std::optional<QString> StatsService::cachedPeersDay() {
    return Platform::state<Cache>().cachedPeersDay;
}

std::optional<qint64> StatsService::cachedLi() {
    return Platform::state<Cache>().cachedLi;
}

StatsService::Counts StatsService::cachedOrFallback() {
    const Cache& c = Platform::state<Cache>();
    // Each count falls back on its own: cached peers 500 with no cached li gives (500, 2148).
    return {c.cachedPeers.value_or(kFallbackPeers), c.cachedLi.value_or(kFallbackLi)};
}

QString StatsService::_today() {
    return UsageTracker::_fmt(Platform::clock().now().date());
}

QString StatsService::_fmt(qint64 n) {
    QString digits = QString::number(n);
    QString sign;
    if (digits.startsWith(u'-')) {
        sign = QStringLiteral("-");
        digits.remove(0, 1);
    }
    // For -1234567, the digits are 1234567 (size 7). A comma goes before i=1 and i=4, where
    // (7-i)%3 is 0, giving -1,234,567.
    if (digits.size() < 4)
        return sign + digits;
    QString out = sign;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

QCoro::Task<void> StatsService::init() {
    Cache fresh;
    try {
        auto& prefs = Platform::prefs();
        // Only counts the service could have given are taken: a stored peer count is always above 0.
        if (auto peers = prefs.getInt(kPeersKey); peers && *peers > 0)
            fresh.cachedPeers = peers;
        // The day is taken whatever the peer count was.
        fresh.cachedPeersDay = prefs.getString(kPeersDayKey);
        if (auto li = prefs.getInt(kLiKey); li && *li >= 0)
            fresh.cachedLi = li;
    } catch (const std::exception&) {
        // Any failure drops everything read, so the cache holds either this whole read or nothing.
        fresh = Cache();
    }
    // Assigned field by field, so loading keeps its current value.
    Cache& c = Platform::state<Cache>();
    c.cachedPeers = fresh.cachedPeers;
    c.cachedPeersDay = fresh.cachedPeersDay;
    c.cachedLi = fresh.cachedLi;
    co_return;
}

QCoro::Task<StatsService::Counts> StatsService::summary() {
    const QString today = _today();
    {
        const Cache& c = Platform::state<Cache>();
        // A cached answer needs peers, today's day and li together; a cached li with yesterday's
        // peers still fetches.
        if (c.cachedPeers && c.cachedPeersDay == today && c.cachedLi)
            co_return Counts{*c.cachedPeers, *c.cachedLi};
        if (c.loading)
            co_return cachedOrFallback();
    }
    // Set before the await, so summary() calls made while fetching take the fallback path.
    Platform::state<Cache>().loading = true;
    try {
        co_await fetch(today);
    } catch (const std::exception&) {
        // The cached or fixed counts stand in.
    }
    // Cleared even when fetch() throws, since the catch comes first.
    Platform::state<Cache>().loading = false;
    co_return cachedOrFallback();
}

QCoro::Task<void> StatsService::fetch(QString today) {
    // The generation is recorded before any await, so a wipe during either request is noticed.
    const quint64 generation = LocalDataWipe::generation();
    const QString origin = co_await AccessService::getApiBase();
    // With no origin, nothing is fetched and the cache stays as it was.
    if (origin.isEmpty())
        co_return;
    const HttpResponse r = co_await Platform::http().send(
        ApiRequest::get(origin + QStringLiteral("/api/v1/stats/peers"), QString(), kLimit));
    // Counts asked for before a wipe would land in the cleared store.
    if (!r.isOk() || LocalDataWipe::generation() != generation)
        co_return;
    auto reply = parseJsonObject(r.body);
    if (!reply)
        co_return;
    const auto peers = countOf(*reply, "peers");
    const auto li = countOf(*reply, "li");

    // Memory first, so the counts show this session even when the store cannot keep them.
    Cache& c = Platform::state<Cache>();
    // A non-positive peer count or a negative li is ignored, matching what init() accepts.
    if (peers && *peers > 0) {
        c.cachedPeers = peers;
        c.cachedPeersDay = today;
    }
    if (li && *li >= 0)
        c.cachedLi = li;
    auto& prefs = Platform::prefs();
    // Only StoreError is swallowed here; memory already holds the counts, and other exceptions
    // reach summary()'s catch.
    if (peers && *peers > 0) {
        try {
            prefs.setInt(kPeersKey, *peers);
            prefs.setString(kPeersDayKey, today);
        } catch (const StoreError&) {
        }
    }
    if (li && *li >= 0) {
        try {
            prefs.setInt(kLiKey, *li);
        } catch (const StoreError&) {
        }
    }
}

} // namespace lumavo
