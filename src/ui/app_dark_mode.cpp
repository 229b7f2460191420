/*
 * Stores the dark-mode toggle in a slot kept per platform context by Platform::state.
 */
#include "ui/app_dark_mode.h"

#include "platform/platform.h"

namespace lumavo {

namespace {
struct DarkModeSlot {
    DarkModeToggle toggle;
};
} // namespace

DarkModeToggle& appDarkModeToggle() {
    return Platform::state<DarkModeSlot>().toggle;
}

} // namespace lumavo
