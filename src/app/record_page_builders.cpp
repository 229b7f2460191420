/*
 * Factory functions that build the record pages anew on each call. The hubs are wired so that
 * their export and import entry opens a record hub built without the prayer and notes builders.
 */
#include "app/record_page_builders.h"

#include "app/my_notes_screen.h"
#include "app/prayer_screen.h"
#include "screens/action_plan_hub_screen.h"
#include "screens/insight_hub_screen.h"
#include "screens/privacy_note_screen.h"
#include "screens/reflection_hub_screen.h"

namespace lumavo {

namespace {

QWidget* privacyNotePage() {
    return new PrivacyNoteScreen;
}

// What the hubs' export and import button opens.
QWidget* recordHubWithoutPageBuilders() {
    // Passing false leaves prayerPage and notesPage unset in the Pages this hub receives.
    return new MyRecordsScreen(recordHubPages(false));
}

QWidget* insightHub() {
    return new InsightHubScreen(&recordHubWithoutPageBuilders, &privacyNotePage);
}

} // namespace

QWidget* notesPageBuilder() {
    return new MyNotesScreen(&insightHub);
}

QWidget* prayerPageBuilder() {
    return new PrayerScreen;
}

QWidget* makeRecordHub() {
    return new MyRecordsScreen(recordHubPages(true));
}

MyRecordsScreen::Pages recordHubPages(bool withPageBuilders) {
    MyRecordsScreen::Pages pages;
    if (withPageBuilders) {
        pages.prayerPage = &prayerPageBuilder;
        pages.notesPage = &notesPageBuilder;
    }
    // The action-plan and reflection hubs need a constructor argument, so they are wrapped in
    // lambdas instead of being passed as function pointers.
    pages.actionPlanHub = [] { return new ActionPlanHubScreen(&recordHubWithoutPageBuilders); };
    pages.insightHub = &insightHub;
    pages.reflectionHub = [] { return new ReflectionHubScreen(&recordHubWithoutPageBuilders); };
    pages.privacyNote = &privacyNotePage;
    return pages;
}

} // namespace lumavo
