#pragma once

#include <qcoro/qcorotask.h>

namespace lumavo {

// Clears everything the app stored on this device, as account deletion does: the login, then the whole
// preferences store (settings, caches, the read map, every personal record). The device id, the
// dark-mode flag and downloaded recordings stay. What the services copied from the store into memory
// (reader settings, the forced-update gate, the community counts) is loaded again from the cleared store,
// so the app runs on it without a restart.
class LocalDataWipe {
public:
    LocalDataWipe() = delete;

    // Throws StoreError when the preferences store could not be cleared; the login is gone by then and
    // nothing in memory was reloaded. `themeIsDark` aligns the reader's default skin with the theme.
    static QCoro::Task<void> wipeAll(bool themeIsDark);
};

} // namespace lumavo
