#pragma once

#include <QString>
#include <array>
#include <optional>

namespace lumavo {

// One of the reading surfaces' fixed fonts. Only the four of `all()` exist.
struct ReaderFont {
    QString id; // the stored value
    QString name;
    QString generic;
    QString family;

    bool operator==(const ReaderFont& other) const = default;

    // Catalogue order: system, song, hei, kai. "system" keeps the app's own font on the reading surfaces.
    static const std::array<ReaderFont, 4>& all();
    static const ReaderFont& system();
    static std::optional<ReaderFont> byId(const QString& id);

    // The family the settings sheet shows this font's sample in.
    QString preview() const;
};

} // namespace lumavo
