/*
 * Maps an avatar index to a colour and an icon-font glyph name from a fixed table; an index
 * outside the table gets the values of entry 0.
 */
#include "core/avatar_presets.h"

namespace lumavo {

namespace {

struct Preset {
    QRgb color;
    const char16_t* icon;
};

constexpr Preset kPresets[AvatarPresets::kCount] = {
    {0xFFD4A574, u"person"},
    {0xFF8B6F47, u"self_improvement"},
    {0xFF6B8E23, u"menu_book"},
    {0xFF4A708B, u"wb_sunny_outlined"},
    {0xFFB8860B, u"lightbulb_outline"},
    {0xFF5F9EA0, u"auto_stories"},
    {0xFF9B6B6B, u"nature_people"},
    {0xFF556B2F, u"local_library"},
    {0xFF6A5ACD, u"volunteer_activism"},
    {0xFFC58B7A, u"favorite_border"},
};

// qint64 is checked before any indexing, so negative or large values never reach the array.
bool inRange(qint64 index) {
    return index >= 0 && index < AvatarPresets::kCount;
}

} // namespace

QRgb AvatarPresets::colorFor(qint64 index) {
    return inRange(index) ? kPresets[index].color : 0xFFD4A574;
}

QStringView AvatarPresets::iconFor(qint64 index) {
    return inRange(index) ? QStringView(kPresets[index].icon) : QStringView(u"person");
}

} // namespace lumavo
