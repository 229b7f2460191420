#pragma once

#include "screens/my_records_screen.h"

class QWidget;

namespace lumavo {

// The record pages as the app puts them together. The profile and settings screens open makeRecordHub(),
// whose prayer and notes cards open the prayer page and the notes page; the export and import button of
// the reflection, action-plan and insight hubs opens the record hub without those two pages, whose cards
// then open its read-only lists. Each call makes new pages.
QWidget* notesPageBuilder();
QWidget* prayerPageBuilder();

// "我的记录" with the prayer and notes pages.
QWidget* makeRecordHub();
// The pages the record hub's cards and banner open; the prayer and notes pages only `withPageBuilders`.
MyRecordsScreen::Pages recordHubPages(bool withPageBuilders);

} // namespace lumavo
