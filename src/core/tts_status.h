#pragma once

#include <QString>
#include <optional>

namespace lumavo {

// The read-aloud status the speech driver publishes. The idle status is the default value; a failed start
// or an aborted reading is the idle status with a message.
struct TtsStatus {
    std::optional<QString> owner; // owner key of the reading; none when idle
    int index = 0;                // piece being spoken; equals total in the last status of a finished reading
    int total = 0;
    int block = 0; // page block (card) the current piece comes from
    int blocks = 1;
    bool paused = false;
    // The engine has not begun to speak since the reading started or resumed: the bar says it is getting
    // ready rather than reading.
    bool waiting = false;
    std::optional<QString> message;

    bool operator==(const TtsStatus&) const = default;
};

} // namespace lumavo
