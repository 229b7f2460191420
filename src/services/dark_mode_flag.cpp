/*
 * Reads and writes the dark-mode flag as text in the secure store; a failing store throws to
 * whoever awaits the call.
 */
#include "services/dark_mode_flag.h"

#include "platform/platform.h"
#include "platform/secure_store.h"

namespace lumavo {

QCoro::Task<bool> DarkModeFlag::read() {
    const auto stored = co_await Platform::secure().read(kKey);
    co_return stored&&* stored == QLatin1String("true");
}

QCoro::Task<void> DarkModeFlag::write(bool dark) {
    co_await Platform::secure().write(kKey, dark ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace lumavo
