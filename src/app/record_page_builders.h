#pragma once

class QWidget;

namespace lumavo {

// The pages the profile and settings screens hand to the record hub as its notes and prayer pages.
// Each call makes a new page.
QWidget* notesPageBuilder();
QWidget* prayerPageBuilder();

} // namespace lumavo
