#pragma once

#include <QColor>
#include <QStringView>

namespace lumavo {

// The ten avatars a user can pick, by index: a colour and a glyph of the icon font. An index outside 0..9
// gets the first colour and the person glyph.
class AvatarPresets {
public:
    AvatarPresets() = delete;
    static constexpr int kCount = 10;
    static QRgb colorFor(qint64 index);
    static QStringView iconFor(qint64 index);
};

} // namespace lumavo
