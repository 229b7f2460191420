// The sync client's start-up run with a 2,000-entry read map on both sides, against the fake service: the
// longest time the event loop went without a turn while it ran.
#include "bench_util.h"

#include "core/json.h"
#include "platform/preferences_store.h"
#include "services/sync_service.h"
#include "support/test_platform.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

using namespace lumavo;
using namespace lumavo::test;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    TestPlatform p;
    auto& svc = p.startService();
    // Points the client at the fake service.
    p.prefs().setString(QStringLiteral("api_base_url"), svc.origin());
    p.secure.values.insert(QStringLiteral("auth_token"), QStringLiteral("tok"));

    // 24 stages of 84 keys make 2,016 entries; stage 3 with i = 20 gives stage_03.3.20. Each local
    // time is 10,000,000,000 ms newer than the remote one for the same key.
    Json local = Json::object(), remote = Json::object();
    for (int stage = 1; stage <= 24; ++stage)
        for (int i = 0; i < 84; ++i) {
            const std::string key = "stage_" + std::to_string(100 + stage).substr(1) + "." +
                                    std::to_string(i / 9 + 1) + "." + std::to_string(i);
            local[key] = 1700000000000LL + i;
            remote[key] = 1690000000000LL + i;
        }
    p.prefs().setString(QStringLiteral("read_map"), toQString(local.dump()));
    Json reply = Json::object();
    // The remote map travels as one entry whose value is the map as a JSON string; the same reply
    // answers both merge and pull.
    reply["entries"] = Json::array({Json{{"key", "read_map"}, {"value", remote.dump()}}});
    reply["server_time"] = "2026-03-01T09:00:00+08:00";
    svc.on("POST", "/api/v1/sync/merge", FakeReply::json(200, dumpCompact(reply)));
    svc.on("POST", "/api/v1/sync/push", FakeReply::json(200, "{}"));
    svc.on("GET", "/api/v1/sync/pull", FakeReply::json(200, dumpCompact(reply)));

    double longest = 0;
    QElapsedTimer gap;
    gap.start();
    // A 1 ms timer ticks on each turn of the loop, and the gap since the last tick is the time the
    // loop was held.
    QTimer beat;
    QObject::connect(&beat, &QTimer::timeout, [&] {
        longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
        gap.restart();
    });
    beat.start(1);
    runTask(SyncService::startupRun());
    // Counts the stretch after the last tick, which no tick closed.
    longest = std::max(longest, double(gap.nsecsElapsed()) / 1e6);
    bench::report("sync start-up longest stall (2000 entries)", longest, "ms");
    return 0;
}
