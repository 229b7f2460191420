#pragma once

#include <QColor>
#include <QString>
#include <array>

namespace lumavo {

// How the guide pages' section cards look, chosen by a section's "id"; plain ARGB values and icon names.
class GuideLooks {
public:
    GuideLooks() = delete;

    struct PrefaceLook {
        const char* icon;
        QRgb accent;
        QRgb lightCard; // the card's colour on a light skin
        bool operator==(const PrefaceLook&) const = default;
    };
    static PrefaceLook preface(const QString& id);

    enum class ConclusionKind { Final, Blessing, Other };
    static ConclusionKind conclusion(const QString& id);

    struct PerspectiveLook {
        const char* icon;
        QRgb title;
        QRgb card;
        bool operator==(const PerspectiveLook&) const = default;
    };
    static PerspectiveLook perspective(const QString& id);

    // The conclusion's fixed map of the five parts, in order.
    struct MapRow {
        const char16_t* label;
        const char16_t* name;
        const char16_t* stages;
        QRgb color;
    };
    static const std::array<MapRow, 5>& mapRows();
};

} // namespace lumavo
