// A 150,000-item read-history pull through the fake service into a SQLite store: the longest time the
// event loop went without a turn while it ran, from the request to the stored map.
#include "bench_util.h"
#include "read_history_reply.h"
#include "stall_watch.h"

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
    auto& svc = p.startService();
    test::logIn(p, QStringLiteral("dev-1"));
    svc.on("GET", QStringLiteral("/api/v1/content/read-history"),
           test::FakeReply::json(200, bench::historyReply(kItems)));

    std::vector<double> stalls;
    for (int run = 0; run < 3; ++run) {
        p.prefs().remove(AccessService::kReadMapKey);
        bench::StallWatch watch;
        watch.start();
        if (!test::runTask(AccessService::pullReadHistory()))
            std::fprintf(stderr, "read history pull failed\n");
        const double longest = watch.stop();
        if (AccessService::_readMapNow().size() != kItems)
            std::fprintf(stderr, "read history pull stored %lld keys\n",
                         static_cast<long long>(AccessService::_readMapNow().size()));
        stalls.push_back(longest);
    }
    bench::report("read history 150000 pull longest ui stall", bench::median(stalls), "ms");
    return 0;
}
