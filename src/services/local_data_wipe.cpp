#include "services/local_data_wipe.h"

#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/reader_settings.h"
#include "services/stats_service.h"

#include <QDebug>

namespace lumavo {

QCoro::Task<void> LocalDataWipe::wipeAll(bool themeIsDark) {
    co_await AccessService::clearLocalAuth();
    Platform::prefs().clear();
    // Each copy keeps its own failure: the store is cleared either way, and a copy that cannot be reloaded
    // keeps its defaults.
    co_await AccessService::loadUpdateGate();
    co_await StatsService::init();
    try {
        co_await ReaderSettings::instance().load(themeIsDark);
    } catch (const std::exception& e) {
        qDebug().noquote() << "reader settings not reloaded after the wipe:" << e.what();
    }
}

} // namespace lumavo
