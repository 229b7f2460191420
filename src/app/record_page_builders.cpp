#include "app/record_page_builders.h"

#include "app/my_notes_screen.h"
#include "app/prayer_screen.h"

namespace lumavo {

QWidget* notesPageBuilder() {
    return new MyNotesScreen;
}

QWidget* prayerPageBuilder() {
    return new PrayerScreen;
}

} // namespace lumavo
