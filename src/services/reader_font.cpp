/*
 * Builds the fixed font catalogue once, as a function-local static array on the first call, and
 * answers lookups from it. system() is the first entry, and byId returns a copy of the matching
 * entry, or none for an unknown id.
 */
#include "services/reader_font.h"

namespace lumavo {

const std::array<ReaderFont, 4>& ReaderFont::all() {
    static const std::array<ReaderFont, 4> fonts{
        ReaderFont{QStringLiteral("system"), QStringLiteral("系统默认"), QStringLiteral("sans-serif"),
                   QStringLiteral("SimHei")},
        ReaderFont{QStringLiteral("song"), QStringLiteral("宋体"), QStringLiteral("serif"),
                   QStringLiteral("SimSun")},
        ReaderFont{QStringLiteral("hei"), QStringLiteral("黑体"), QStringLiteral("sans-serif"),
                   QStringLiteral("SimHei")},
        ReaderFont{QStringLiteral("kai"), QStringLiteral("楷体"), QStringLiteral("楷体"),
                   QStringLiteral("KaiTi")},
    };
    return fonts;
}

const ReaderFont& ReaderFont::system() {
    return all()[0];
}

std::optional<ReaderFont> ReaderFont::byId(const QString& id) {
    for (const auto& font : all())
        if (font.id == id)
            return font;
    return std::nullopt;
}

QString ReaderFont::preview() const {
    // The system entry previews in a fixed family name rather than its own family field.
    return id == system().id ? QStringLiteral("SimHei") : family;
}

} // namespace lumavo
