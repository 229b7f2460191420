#pragma once

#include <QtGlobal>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Clears everything the app stored on this device, for log-out with "清除全部" and for account deletion
// alike: the login, then the whole preferences store (settings, caches, the read map, every personal
// record, the audio and live-class keys). The device id, the dark-mode flag and downloaded recordings stay.
// Every service that copied something from the store or the secure store into memory is put back to what
// the cleared store gives (the list is in local_data_wipe.cpp), and exchanges with the service that are
// still waiting apply nothing they receive afterwards, so the app runs on without a restart.
class LocalDataWipe {
public:
    LocalDataWipe() = delete;

    // Throws StoreError when the preferences store could not be cleared; the login is gone by then and
    // nothing in memory was reset. `themeIsDark` aligns the reader's default skin with the theme.
    static QCoro::Task<void> wipeAll(bool themeIsDark);

    // Raised by every wipe once the store is clear. An exchange that reads it as it starts and finds it
    // changed when its answer comes drops the answer rather than write it into the cleared store.
    static quint64 generation();
};

} // namespace lumavo
