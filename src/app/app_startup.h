#pragma once

#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

namespace lumavo {

class PreferencesStore;
class StoreOpenError;

// What the user wants when the data file cannot be used.
enum class DataFileChoice {
    ReadOnly,  // run on what can be read; every write fails
    FreshFile, // move the file aside under a dated name and start a new one
    Quit,
};

// Asks the user about an unusable data file (the real one is DataFileDialog::ask).
using DataFileQuestion = std::function<QCoro::Task<DataFileChoice>(StoreOpenError)>;

// The start-up sequence before the root appears, on whatever platform is installed.
class AppStartup {
public:
    AppStartup() = delete;
    // Opens the preferences file at `path`. When it cannot be used the file is left as it is and `ask`
    // decides: read-only, a fresh file (the old one moved aside, never deleted), or quit (no store).
    // Asks again when the chosen way fails too.
    static QCoro::Task<std::unique_ptr<PreferencesStore>> openPreferences(QString path, DataFileQuestion ask);
    // Runs the steps in order and gives the dark-mode flag the root starts with. Never fails: a step that
    // fails leaves its defaults.
    static QCoro::Task<bool> run();
    // "dark_mode" holds exactly "true"; an unreadable secure store means light.
    static QCoro::Task<bool> readDarkMode();
};

} // namespace lumavo
