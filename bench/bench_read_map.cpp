// The read map's encode and decode at 50,000 keys, a 150,000-item read-history merge through the fake
// service, and the parse of deeply nested text (refused at the depth limit, never built).
#include "bench_util.h"
#include "core/json_util.h"
#include "core/read_map.h"
#include "read_history_reply.h"
#include "services/access_service.h"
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

    const QByteArray deep = QByteArray(200000, '[') + QByteArray(200000, ']');
    bench::report("parse 200000-deep array", bench::medianMs(5, [&] { (void)parseJson(deep); }), "ms");
    const QByteArray atLimit = QByteArray(kMaxJsonDepth, '[') + QByteArray(kMaxJsonDepth, ']');
    bench::report("parse array at the depth limit", bench::medianMs(5, [&] { (void)parseJson(atLimit); }),
                  "ms");
    return 0;
}
