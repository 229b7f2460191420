#pragma once

#include "core/json_util.h"

#include <QString>
#include <optional>

namespace lumavo {

// One verse of the packaged lamp index (assets/data/lamps_index.json): every field a text, empty when
// the key is absent or null.
struct LampEntry {
    QString stage;   // stage id, the key of the stage index ("stage_03")
    QString section; // section id ("3.2")
    QString ref;
    QString text;
    QString ziyuan;  // word origin, shown under 【字源】
    QString chujing; // situation, under 【处境】
    QString luodi;   // application, under 【落地】
    QString interp;  // closing interpretation
    QString intro;
    // The verse's number in its section's 💡 block ("blockIndex"), which keys its insight notes as in the
    // reader; 1 when absent, null or not a whole number from 1 up.
    int blockIndex = 1;

    // None when a field is neither a string nor null, or "blockIndex" is neither a number nor null.
    static std::optional<LampEntry> fromJson(const Json& obj);

    // The lamp in the lamp-verse mark-up: "📖" then each non-empty part on a line of its own (reference,
    // verse, 【字源】, 【处境】, 【落地】, interpretation). The intro alone when the lamp has an intro but
    // neither a reference nor a verse.
    QString rawContent() const;
    // True when rawContent() is the intro alone, which holds no verse marker.
    bool isIntroOnly() const;

    bool operator==(const LampEntry&) const = default;
};

} // namespace lumavo
