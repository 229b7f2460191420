#pragma once

#include "platform/preferences_store.h"

namespace lumavo {

// Preferences held in memory only: what the app runs on for this session when its file cannot be opened.
class VolatilePreferencesStore : public PreferencesStore {
protected:
    void persist(const QString&, const PrefValue&) override {}
    void erase(const QString&) override {}
    void eraseAll() override {}
};

} // namespace lumavo
