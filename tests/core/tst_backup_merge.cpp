/*
 * Checks BackupMerge's prayers, versions and noteIndex merges on fixed examples, and compares the
 * first two with slow reference merges over thousands of random lists. slowPrayers and
 * slowVersions build the expected text one element at a time; randomList draws small lists in
 * which ids, times and whole elements often repeat. A merge result is compared as the compact JSON
 * text, or as nullopt when the inputs are of the wrong shape.
 */
#include "core/backup_merge.h"
#include "core/json.h"
#include "core/record_version.h"

#include <QSet>
#include <QTest>
#include <algorithm>
#include <random>

using namespace lumavo;
using namespace Qt::StringLiterals;

namespace {

// Dereferences the parse result without a check, so only literals that parse are passed in.
Json parsed(const QString& text) {
    return *parseJson(text.toUtf8());
}

// Only string and number ids count; any other value, a missing id or a non-object gives no id.
std::optional<QString> idOf(const Json& item) {
    if (!item.is_object())
        return std::nullopt;
    const auto it = item.find("id");
    if (it == item.end() || !(it->is_string() || it->is_number()))
        return std::nullopt;
    return jsonValueText(*it);
}

// An empty string when jsonString gives nothing, so an empty time and a missing time are handled
// alike below.
QString timeOf(const Json& item) {
    return jsonString(item, "createdAt").value_or(QString());
}

// The merges as first written, one element at a time: what the faster ones must give.
QString slowPrayers(const Json& backup, const Json& device) {
    // Starts from the backup in its own order; device elements are then slotted in.
    Json merged = backup;
    QSet<QString> ids;
    for (const Json& item : backup)
        if (const auto id = idOf(item))
            ids.insert(*id);
    // A device element is skipped when its id is already in the backup, or, having no id, when it
    // equals a backup element; ids come only from the backup, so two device elements with the same
    // new id are both kept.
    for (const Json& item : device) {
        if (const auto id = idOf(item);
            id ? ids.contains(*id) : std::find(backup.begin(), backup.end(), item) != backup.end())
            continue;
        const QString at = timeOf(item);
        auto pos = merged.end();
        // Goes before the first element with a nonempty earlier time; an element with no time, or
        // none earlier, goes to the end. A device time 03-04 in [03-05, 03-03] lands at index 1.
        if (!at.isEmpty())
            pos = std::find_if(merged.begin(), merged.end(), [&](const Json& m) {
                const QString t = timeOf(m);
                return !t.isEmpty() && t < at;
            });
        merged.insert(pos, item);
    }
    return QString::fromUtf8(dumpCompact(merged));
}

// Device objects first, then backup objects with an unseen id or, without an id, equal to none of
// the device's objects; stably sorted by RecordVersion's createdAt, with device non-objects
// appended and backup non-objects dropped.
std::optional<QString> slowVersions(const Json& backup, const Json& device) {
    std::vector<Json> versions, others;
    QSet<QString> ids;
    for (const Json& item : device) {
        if (!item.is_object()) {
            others.push_back(item);
            continue;
        }
        if (const auto id = idOf(item))
            ids.insert(*id);
        versions.push_back(item);
    }
    // A device list with no object at all gives nullopt.
    if (versions.empty())
        return std::nullopt;
    // Limits the id-less comparison to the device's own objects, so two equal id-less backup
    // objects are both kept.
    const std::size_t own = versions.size();
    for (const Json& item : backup) {
        if (!item.is_object())
            continue;
        if (const auto id = idOf(item)) {
            if (ids.contains(*id))
                continue;
            ids.insert(*id);
        } else if (std::find(versions.begin(), versions.begin() + std::ptrdiff_t(own), item) !=
                   versions.begin() + std::ptrdiff_t(own)) {
            continue;
        }
        versions.push_back(item);
    }
    // Stable, so at equal times device objects stay ahead of backup objects.
    std::stable_sort(versions.begin(), versions.end(), [](const Json& a, const Json& b) {
        return RecordVersion::fromJson(a).createdAt < RecordVersion::fromJson(b).createdAt;
    });
    Json merged = Json::array();
    for (Json& v : versions)
        merged.push_back(std::move(v));
    for (Json& o : others)
        merged.push_back(std::move(o));
    return QString::fromUtf8(dumpCompact(merged));
}

// A list of a few elements drawn from small pools, so that ids, times and whole elements meet often:
// times missing, empty, of another type or equal; ids of either type or none; loose elements.
Json randomList(std::mt19937& rng, int maxSize) {
    // Uniform in 0..n-1.
    const auto pick = [&rng](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    Json list = Json::array();
    // Between 0 and maxSize elements.
    const int n = pick(maxSize + 1);
    for (int i = 0; i < n; ++i) {
        // In twelve draws: one a loose string, one a number 0 to 2, ten an object.
        const int kind = pick(12);
        if (kind == 0) {
            list.push_back("loose");
            continue;
        }
        if (kind == 1) {
            list.push_back(pick(3));
            continue;
        }
        Json item = Json::object();
        // Ids: one in five none, one a number 0 to 5, three a string "0" to "7".
        switch (pick(5)) {
        case 0:
            break;
        case 1:
            item["id"] = pick(6);
            break;
        default:
            item["id"] = std::to_string(pick(8));
        }
        item["text"] = std::string(1, char('a' + pick(3)));
        // Times: missing, empty, the number 7, or one of five day strings, so equal times are
        // frequent.
        switch (pick(7)) {
        case 0:
            break;
        case 1:
            item["createdAt"] = "";
            break;
        case 2:
            item["createdAt"] = 7;
            break;
        default:
            item["createdAt"] = "2026-03-0" + std::to_string(1 + pick(5));
        }
        list.push_back(std::move(item));
    }
    return list;
}

} // namespace

class TstBackupMerge : public QObject {
    Q_OBJECT
private slots:
    void prayersKeepTheBackupsOrderAndPlaceTheDevicesByTime() {
        const Json backup = parsed(
            uR"([{"id":"3","title":"备份","createdAt":"2026-03-03"},{"id":"2","title":"备份版","createdAt":"2026-03-02"},"loose"])"_s);
        const Json device = parsed(
            uR"([{"id":"5","createdAt":"2026-03-05"},{"id":"2","title":"本机旧版"},{"id":"0","createdAt":"2026-02-01"},{"title":"无时间"},"loose",{"id":"4","createdAt":"2026-03-04"}])"_s);
        // 03-05 and 03-04 go before 03-03; 02-01 finds no earlier time and goes to the end,
        // followed by the element with no time.
        QCOMPARE(
            BackupMerge::prayers(backup, device),
            uR"([{"id":"5","createdAt":"2026-03-05"},{"id":"4","createdAt":"2026-03-04"},{"id":"3","title":"备份","createdAt":"2026-03-03"},{"id":"2","title":"备份版","createdAt":"2026-03-02"},"loose",{"id":"0","createdAt":"2026-02-01"},{"title":"无时间"}])"_s);
        // A device that is not an array, or a backup that is not one, gives nullopt.
        QCOMPARE(BackupMerge::prayers(backup, Json::object()), std::nullopt);
        QCOMPARE(BackupMerge::prayers(Json("x"), device), std::nullopt);
    }

    // Many small random lists against the merges as first written: same text every time.
    void mergesGiveWhatOneByOneInsertionGave() {
        // A fixed seed makes every round repeatable; `where` prints the failing round's inputs.
        std::mt19937 rng(20261217);
        for (int round = 0; round < 4000; ++round) {
            const Json backup = randomList(rng, 8);
            const Json device = randomList(rng, 8);
            const QByteArray where = "round " + QByteArray::number(round) + "\nbackup " +
                                     dumpCompact(backup) + "\ndevice " + dumpCompact(device);
            QVERIFY2(BackupMerge::prayers(backup, device) == slowPrayers(backup, device), where.constData());
            QVERIFY2(BackupMerge::versions(backup, device) == slowVersions(backup, device),
                     where.constData());
        }
    }

    // Equal in JSON's sense is equal here too: an id-less element whose number is written another way
    // is the same element.
    void idlessElementsMeetByJsonEquality() {
        const Json backup = parsed(uR"([{"text":"同","n":1,"createdAt":"2026-03-01"}])"_s);
        // 1 and 1.0 are equal JSON, so the first device element is skipped and only {"n":1} is
        // appended.
        const Json device = parsed(uR"([{"text":"同","n":1.0,"createdAt":"2026-03-01"},{"n":1}])"_s);
        QCOMPARE(BackupMerge::prayers(backup, device), slowPrayers(backup, device));
        QCOMPARE(BackupMerge::versions(backup, device), slowVersions(backup, device));
        QCOMPARE(BackupMerge::prayers(backup, device),
                 uR"([{"text":"同","n":1,"createdAt":"2026-03-01"},{"n":1}])"_s);
    }

    void noteIndexTakesTheBackupsTimesAndKeepsTheDevicesOwn() {
        const Json backup = parsed(uR"({"devotional_note_a":"t9","devotional_note_b":"t3"})"_s);
        const Json device = parsed(uR"({"devotional_note_mine":"t2","devotional_note_a":"t1"})"_s);
        // The backup's value wins for a shared key (t9 over t1), and keys only the device has are
        // kept.
        QCOMPARE(BackupMerge::noteIndex(backup, device),
                 uR"({"devotional_note_a":"t9","devotional_note_b":"t3","devotional_note_mine":"t2"})"_s);
        // A device that is not an object gives nullopt.
        QCOMPARE(BackupMerge::noteIndex(backup, Json::array()), std::nullopt);
    }
};

// Runs without a GUI application; no widgets are involved.
QTEST_GUILESS_MAIN(TstBackupMerge)
#include "tst_backup_merge.moc"
