#include "services/local_data_wipe.h"

#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/audio_pack_service.h"
#include "services/reader_settings.h"
#include "services/stats_service.h"
#include "services/sync_service.h"
#include "services/tts_service.h"
#include "services/update_service.h"

#include <QDebug>

namespace lumavo {

// What the services copy from the store or the secure store, and what the wipe does with it:
// - SyncService: origin, token, device id and server time; its run is ended (endRun), first of all, so
//   it sends nothing more with the token that is being removed.
// - AccessService (read log): the forced-update gate's code; reset, and a history pull under way drops its
//   result (resetReadLog).
// - UpdateService: the forced-update gate (code, name, address, notes); loaded again (loadGate).
// - StatsService: the cached community counts; loaded again (init), and a fetch under way drops its
//   answer (generation()).
// - LiveClassService: a fetch under way drops its answer, so its screen caches nothing (generation()).
// - ReaderSettings: skin, font and text size; loaded again, in step with the theme (load).
// - TtsService: the read-aloud rate and voice; back to the defaults, on the engine too (resetChoices).
// - AudioPackService: the downloaded recordings' done marks; forgotten (forgetDoneMarks).
// Nothing to do for the others: AccessService's login reads the secure store on every call (clearLocalAuth
// removes the token; a login still under way stores nothing); DevotionalNoteStore decodes its index again
// whenever the stored text differs from the one it wrote; FeedbackService, PrayerStore,
// ProfileStore, UsageTracker and the record stores read the store on every call; ContentService and
// DevotionalService cache packaged files only; the dark-mode flag and the device id stay.
namespace {
struct WipeState {
    quint64 generation = 0;
};
} // namespace

quint64 LocalDataWipe::generation() {
    return Platform::state<WipeState>().generation;
}

QCoro::Task<void> LocalDataWipe::wipeAll(bool themeIsDark) {
    SyncService::_instance().endRun();
    co_await AccessService::clearLocalAuth();
    Platform::prefs().clear();
    ++Platform::state<WipeState>().generation;
    // From the clear to here nothing waits, so no exchange can write into the cleared store in between.
    AccessService::resetReadLog();
    TtsService::instance().resetChoices();
    AudioPackService::instance().forgetDoneMarks();
    // These reload from the cleared store and keep their own failures: a copy that cannot be reloaded keeps
    // its defaults.
    co_await UpdateService::loadGate();
    co_await StatsService::init();
    try {
        co_await ReaderSettings::instance().load(themeIsDark);
    } catch (const std::exception& e) {
        qDebug().noquote() << "reader settings not reloaded after the wipe:" << e.what();
    }
}

} // namespace lumavo
