// The packaged-content loader: one decoded object per path for the run, an empty object for anything that
// is not a JSON object, and the same answers when a file is decoded on the worker pool.
#include "core/json_util.h"
#include "platform/assets.h"
#include "platform/platform.h"
#include "services/content_service.h"
#include "support/held_pool.h"
#include "support/run_task.h"
#include "support/test_platform.h"

#include <QHash>
#include <QTest>
#include <memory>
#include <optional>

using namespace lumavo;
using namespace lumavo::test;

namespace {

class FileAssets : public Assets {
public:
    std::optional<QByteArray> read(const QString& path) const override {
        ++reads;
        if (auto it = files.constFind(path); it != files.constEnd())
            return *it;
        return std::nullopt;
    }
    QHash<QString, QByteArray> files;
    mutable int reads = 0;
};

const QString kStage = QStringLiteral("assets/data/stage_01.json");

bool cached(const QString& path) {
    return Platform::state<ContentService::Cache>()._jsonCache.contains(path);
}

} // namespace

class TstContentService : public QObject {
    Q_OBJECT
private slots:
    void malformedFilesGiveAnEmptyObject_data() {
        QTest::addColumn<bool>("aside");
        QTest::addColumn<QByteArray>("bytes"); // null: no such file
        for (bool aside : {false, true}) {
            const char* how = aside ? "aside" : "here";
            QTest::addRow("%s: missing", how) << aside << QByteArray();
            QTest::addRow("%s: an array", how) << aside << QByteArray(R"([{"id": "1.1"}])");
            QTest::addRow("%s: cut off", how) << aside << QByteArray(R"({"sections": [)");
            QTest::addRow("%s: empty", how) << aside << QByteArray("");
            QTest::addRow("%s: NUL inside", how) << aside << QByteArray("{}\0junk", 7);
        }
    }
    // Never cached, so the next call reads the file again.
    void malformedFilesGiveAnEmptyObject() {
        QFETCH(bool, aside);
        QFETCH(QByteArray, bytes);
        FileAssets assets;
        if (!bytes.isNull())
            assets.files.insert(kStage, bytes);
        TestPlatform p({.assets = &assets});
        for (int round = 1; round <= 2; ++round) {
            const ContentService::Object got = aside ? runTask(ContentService::loadJsonAssetAside(kStage))
                                                     : ContentService::loadJsonAssetNow(kStage);
            QVERIFY(got);
            QVERIFY(*got == Json::object());
            QVERIFY(!cached(kStage));
            QCOMPARE(assets.reads, round);
        }
    }

    // Decoded on a worker, the object is the one the UI thread would decode, kept for the run: the next
    // call of either kind answers at once with the very same object.
    void asideDecodesOnceAndKeepsIt() {
        FileAssets assets;
        assets.files.insert(kStage,
                            QByteArray(R"({"sections": [{"id": "1.1", "title": "起点", "n": 1.0}]})"));
        TestPlatform p({.assets = &assets});
        HeldPool pool(&Platform::state<ContentService::Cache>().decoding);
        QCoro::Task<ContentService::Object> loading = ContentService::loadJsonAssetAside(kStage);
        QCoreApplication::processEvents();
        QVERIFY(!loading.isReady()); // waits on the worker
        pool.release();
        const ContentService::Object got = runTask(std::move(loading));
        QVERIFY(*got == *parseJsonObject(assets.files[kStage]));
        QVERIFY((*got)["sections"][0]["n"].is_number_float());
        QVERIFY(cached(kStage));
        QCoro::Task<ContentService::Object> again = ContentService::loadJsonAssetAside(kStage);
        QVERIFY(again.isReady());
        QCOMPARE(runTask(std::move(again)).get(), got.get());
        QCOMPARE(ContentService::loadJsonAssetNow(kStage).get(), got.get());
        QCOMPARE(assets.reads, 1);
    }

    // The platform goes while the worker decodes: the load ends, and the next platform starts without it.
    void platformGoneWhileDecoding() {
        FileAssets assets;
        assets.files.insert(kStage, QByteArray(R"({"sections": []})"));
        std::optional<QCoro::Task<ContentService::Object>> loading;
        {
            TestPlatform p({.assets = &assets});
            HeldPool pool(&Platform::state<ContentService::Cache>().decoding);
            loading.emplace(ContentService::loadJsonAssetAside(kStage));
        }
        TestPlatform next({.assets = &assets});
        QVERIFY(runTask(std::move(*loading)));
        QVERIFY(!cached(kStage));
    }
};

QTEST_MAIN(TstContentService)
#include "tst_content_service.moc"
