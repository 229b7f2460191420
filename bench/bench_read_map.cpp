// The read map's encode and decode at 50,000 keys, a 150,000-item read-history merge through the fake
// service, the parse of deeply nested text (refused at the depth limit, never built), and with a stored
// map of 150,000 keys (what a service's oversized history leaves behind) in a SQLite store the longest
// time the event loop goes without a turn: at a run's start (the home banner's and a stage page's reads),
// over read marks, and over the sync client's start-up run whose replies carry such a map.
#include "bench_util.h"
#include "core/json_util.h"
#include "core/read_map.h"
#include "read_history_reply.h"
#include "stall_watch.h"
#include "threaded_reply_server.h"

#include "core/home_banner.h"
#include "core/json.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/sync_service.h"
#include "support/device_token.h"
#include "support/run_task.h"
#include "support/test_platform.h"

#include <QCoreApplication>

using namespace lumavo;

namespace {

ReadMap bigMap(int keys) {
    ReadMap map;
    for (int i = 0; i < keys; ++i)
        map.keepEarliest(
            QStringLiteral("stage_%1.%2.%3").arg(i % 24 + 1, 2, 10, QLatin1Char('0')).arg(i).arg(i % 17),
            1772355600000 + i);
    return map;
}

// A fresh run over a SQLite store holding `text` as the read map; the platform is made anew so that
// nothing of an earlier run is kept.
struct FreshRun {
    explicit FreshRun(const QString& text) : p(sqlite()) {
        p.prefs().setString(QStringLiteral("read_map"), text);
    }
    static test::TestPlatform::Options sqlite() {
        test::TestPlatform::Options o;
        o.sqlitePrefs = true;
        return o;
    }
    test::TestPlatform p;
};

template <typename Work> double longestStall(Work work) {
    bench::StallWatch watch;
    watch.start();
    work();
    return watch.stop();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);

    const ReadMap map = bigMap(50000);
    QString text;
    bench::report("read map encode 50000 keys", bench::medianMs(5, [&] { text = map.encode(); }), "ms");
    ReadMap back;
    bench::report("read map decode 50000 keys", bench::medianMs(5, [&] { back = ReadMap::decode(text); }),
                  "ms");
    if (!(back == map))
        std::fprintf(stderr, "read map round trip differs\n");

    {
        test::TestPlatform p;
        auto& svc = p.startService();
        test::logIn(p, QStringLiteral("dev-1"));
        svc.on("GET", QStringLiteral("/api/v1/content/read-history"),
               test::FakeReply::json(200, bench::historyReply(150000)));
        const double ms = bench::medianMs(3, [&] {
            p.prefs().setString(QStringLiteral("read_map"), text);
            if (!test::runTask(AccessService::pullReadHistory()))
                std::fprintf(stderr, "read history pull failed\n");
        });
        bench::report("read history merge 150000 items", ms, "ms");
    }

    const QString big = bigMap(150000).encode();
    {
        std::vector<double> stalls;
        for (int run = 0; run < 3; ++run) {
            FreshRun fresh(big);
            stalls.push_back(longestStall([] {
                const ReadSnapshot snapshot = test::runTask(AccessService::localSnapshot());
                if (HomeBanner::currentStageOf(snapshot.readMap) != 24)
                    std::fprintf(stderr, "home banner stage wrong\n");
                (void)test::runTask(AccessService::readEverSections(QStringLiteral("stage_03")));
            }));
        }
        bench::report("run start with a 150000-key map longest stall", bench::median(stalls), "ms");
    }
    {
        // The first mark of a run, then four more. Each is a tap of its own: the event loop turns in
        // between, as it does in the app (where each mark also waits for its post to the service).
        std::vector<double> stalls;
        for (int run = 0; run < 3; ++run) {
            FreshRun fresh(big);
            stalls.push_back(longestStall([&fresh] {
                for (int i = 0; i < 5; ++i) {
                    test::runTask(
                        AccessService::markRead(QStringLiteral("stage_02"), QStringLiteral("2.%1").arg(i)));
                    fresh.p.clock.advance(1000);
                    QCoreApplication::processEvents();
                }
            }));
            if (AccessService::_readMapNow().size() != 150005)
                std::fprintf(stderr, "read marks lost\n");
        }
        bench::report("read mark with a 150000-key map longest stall", bench::median(stalls), "ms");
    }
    {
        // The replies carry the map with other times and 1,000 keys of their own, from a server thread.
        ReadMap remote = bigMap(150000);
        for (int i = 0; i < 1000; ++i)
            remote.keepEarliest(QStringLiteral("stage_05.5.%1").arg(i), 1772355600000 - i);
        Json reply = Json::object();
        reply["entries"] = Json::array({Json{{"key", "read_map"}, {"value", toStd(remote.encode())}}});
        reply["server_time"] = "2026-03-01T09:00:00+08:00";
        bench::ThreadedReplyServer server(dumpCompact(reply));
        std::vector<double> stalls;
        for (int run = 0; run < 3; ++run) {
            FreshRun fresh(big);
            fresh.p.prefs().setString(QStringLiteral("api_base_url"), server.origin());
            fresh.p.secure.values.insert(QStringLiteral("auth_token"), QStringLiteral("tok"));
            stalls.push_back(longestStall([] { test::runTask(SyncService::startupRun()); }));
            if (AccessService::_readMapNow().size() != 151000)
                std::fprintf(stderr, "sync stored %lld keys\n",
                             static_cast<long long>(AccessService::_readMapNow().size()));
        }
        bench::report("sync run with a 150000-key read_map reply longest stall", bench::median(stalls), "ms");
    }

    const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
    bench::report("parse 200000-deep array", bench::medianMs(5, [&] { (void)parseJson(deep); }), "ms");
    const QByteArray atLimit = QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']');
    bench::report("parse array at the depth limit", bench::medianMs(5, [&] { (void)parseJson(atLimit); }),
                  "ms");
    return 0;
}
