/*
 * Opens the preferences store and runs the ordered service steps that start-up needs.
 * openPreferences keeps asking through the supplied question until a choice works. In run, the
 * dark-mode flag is read first because reader settings load with it, and the caller gets it back.
 * Each later step is wrapped so that a thrown std::exception is logged and start-up goes on. The
 * feedback flush alone is detached rather than awaited.
 */
#include "app/app_startup.h"

#include "core/async.h"
#include "platform/platform.h"
#include "platform/read_only_preferences_store.h"
#include "platform/secure_store.h"
#include "platform/sqlite_preferences_store.h"
#include "services/access_service.h"
#include "services/dark_mode_flag.h"
#include "services/feedback_service.h"
#include "services/reader_settings.h"
#include "services/stats_service.h"
#include "services/update_service.h"
#include "services/usage_tracker.h"

#include <QDateTime>
#include <QDebug>
#include <QFileInfo>
#include <optional>

namespace lumavo {

namespace {
// Each step keeps its own failure: start-up goes on with that step's defaults.
template <typename T> QCoro::Task<void> guarded(QCoro::Task<T> step, const char* what) {
    // Only std::exception is caught here; any other thrown type still leaves the step and reaches
    // run.
    try {
        co_await std::move(step);
    } catch (const std::exception& e) {
        qDebug().noquote() << "start-up:" << what << "failed:" << e.what();
    }
}

QCoro::Task<int> flushIgnoringFailure() {
    try {
        // Every exception type ends as a count of zero, so this detached task never finishes with
        // an error.
        co_return co_await FeedbackService::flushPending();
    } catch (...) {
        co_return 0;
    }
}
} // namespace

QCoro::Task<std::unique_ptr<PreferencesStore>> AppStartup::openPreferences(QString path,
                                                                           DataFileQuestion ask) {
    // The outer loop repeats only when FreshFile cleared the way, by moving the old file aside or
    // finding nothing at the path, so the next attempt creates a new file.
    for (;;) {
        std::optional<StoreOpenError> problem;
        try {
            co_return std::unique_ptr<PreferencesStore>(std::make_unique<SqlitePreferencesStore>(path));
        } catch (const StoreOpenError& e) {
            problem = e;
        }
        // Until the user has chosen a way that works: a failed move or a fresh file that cannot be made
        // asks again with its own reason.
        while (problem) {
            qDebug().noquote() << "start-up: data file unusable:" << problem->what();
            const DataFileChoice choice = co_await ask(*problem);
            // Cleared before acting on the choice, so only a failed move sets it again and leads
            // to another question.
            problem.reset();
            switch (choice) {
            case DataFileChoice::Quit:
                co_return std::unique_ptr<PreferencesStore>();
            case DataFileChoice::ReadOnly:
                co_return std::unique_ptr<PreferencesStore>(
                    std::make_unique<ReadOnlyPreferencesStore>(SqlitePreferencesStore::salvage(path)));
            case DataFileChoice::FreshFile:
                // With neither a file nor a symlink at the path there is nothing to move, so the
                // next attempt creates the file. A dangling link still counts as something to move
                // aside.
                if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink())
                    break;
                try {
                    const QString aside =
                        SqlitePreferencesStore::moveAside(path, QDateTime::currentDateTime());
                    qDebug().noquote() << "start-up: old data file kept as" << aside;
                } catch (const StoreOpenError& e) {
                    // Keeps the inner loop going, so the user is asked again with this move's own
                    // reason.
                    problem = e;
                }
                break;
            }
        }
    }
}

QCoro::Task<bool> AppStartup::readDarkMode() {
    try {
        co_return co_await DarkModeFlag::read();
    } catch (const std::exception& e) {
        qDebug().noquote() << "start-up: dark-mode flag unreadable, starting light:" << e.what();
        co_return false;
    }
}

QCoro::Task<bool> AppStartup::run() {
    // No guard is needed here, because readDarkMode already turns any failure into light.
    const bool isDark = co_await readDarkMode();
    co_await guarded(UsageTracker::recordOpen(), "usage");
    // Started but not awaited, so the following steps do not wait for pending feedback to be sent.
    detach(flushIgnoringFailure(), "feedback flush");
    co_await guarded(StatsService::init(), "community counts");
    co_await guarded(AccessService::loadUpdateGate(), "update gate");
    co_await guarded(AccessService::ensureSectionCounts(), "section counts");
    co_await guarded(UpdateService::loadGate(), "stored forced update");
    co_await guarded(ReaderSettings::instance().load(isDark), "reader settings");
    co_return isDark;
}

} // namespace lumavo
