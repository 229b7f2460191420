#pragma once

#include "core/json_util.h"

#include <QString>
#include <optional>

namespace lumavo {

// How an imported list meets the one this device holds, item by item instead of replacing it. Each runs in
// time linear or n log n in both sizes (a backup near the paste limit holds some 150,000 items), and none
// touches the store, so an import can run them away from the UI thread.
class BackupMerge {
public:
    BackupMerge() = delete;

    // The prayer list (newest first): the backup's prayers in their order, with this device's other
    // prayers each put in before the first prayer older than it, as if inserted one after another in the
    // device's order (elements without a time are passed over, and one without a time goes last); a
    // device prayer with the id of a backup prayer, or equal to one, is the backup's. None when either
    // side is no list.
    static std::optional<QString> prayers(const Json& backup, const Json& device);

    // The note index: the backup's note times, then the notes that only this device has. None when either
    // side is no object.
    static std::optional<QString> noteIndex(const Json& backup, const Json& device);

    // A version list: this device's versions with the backup's added, oldest first by "createdAt" (plain
    // string order, as the tiles sort them, earlier ones first among equals); a backup version with the
    // id of one here, or equal to one here without an id, is not added. Elements that are no version stay
    // behind the versions. None when either side is no list or this device holds no version.
    static std::optional<QString> versions(const Json& backup, const Json& device);
};

} // namespace lumavo
