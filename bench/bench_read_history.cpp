// A 150,000-item read-history pull into a SQLite store, the reply served from a thread of its own as the
// service would send it from another machine: the longest time the event loop went without a turn from
// the request until the map is stored and the pages have what they make of it (the home banner's stage,
// a stage page's read sections).
#include "bench_util.h"
#include "read_history_reply.h"
#include "stall_watch.h"
#include "threaded_reply_server.h"

#include "core/home_banner.h"
#include "platform/app_config.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "support/device_token.h"
#include "support/run_task.h"
#include "support/test_platform.h"

#include <QCoreApplication>

using namespace lumavo;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr int kItems = 150000;
    test::TestPlatform::Options options;
    options.sqlitePrefs = true;
    test::TestPlatform p(options);
    bench::ThreadedReplyServer server(bench::historyReply(kItems));
    AppConfig config = Platform::config();
    config.defaultOrigin = server.origin();
    p.setConfig(config);
    test::logIn(p, QStringLiteral("dev-1"));

    std::vector<double> stalls;
    for (int run = 0; run < 3; ++run) {
        p.prefs().remove(AccessService::kReadMapKey);
        // Past the minute between pulls.
        p.clock.advance(AccessService::kHistoryPullIntervalMs + 1000);
        bench::StallWatch watch;
        watch.start();
        const ReadSnapshot snapshot = test::runTask(AccessService::localSnapshot());
        const qint64 stage = HomeBanner::currentStageOf(snapshot.readMap);
        const QSet<QString> read = test::runTask(AccessService::readEverSections(QStringLiteral("stage_03")));
        const double longest = watch.stop();
        if (snapshot.readMap.size() != kItems || stage != 24 || read.isEmpty())
            std::fprintf(stderr, "read history pull stored %lld keys\n",
                         static_cast<long long>(snapshot.readMap.size()));
        stalls.push_back(longest);
    }
    bench::report("read history 150000 pull longest ui stall", bench::median(stalls), "ms");
    return 0;
}
