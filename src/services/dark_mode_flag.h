#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

namespace lumavo {

// The stored dark-mode flag: the secure-store text "true" or "false" under "dark_mode". Start-up reads it
// and the root's toggle writes it, both through here.
class DarkModeFlag {
public:
    DarkModeFlag() = delete;

    static inline const QString kKey = QStringLiteral("dark_mode");

    // Exactly "true" means dark; missing or any other text means light. An unreadable store throws
    // SecureStoreError.
    static QCoro::Task<bool> read();
    // Waits for the write; a failed one throws SecureStoreError.
    static QCoro::Task<void> write(bool dark);
};

} // namespace lumavo
