#pragma once

#include "core/json_util.h"

#include <QString>
#include <optional>
#include <vector>

namespace lumavo {

// A guide page's file (table of contents, preface, conclusion, perspectives) as the page shows it. Values
// of another type than the file's usual one follow the read-aloud text: any value shows by its text form,
// so what is shown is what is read aloud.
struct GuideFile {
    struct Section {
        QString id; // chooses the card's look; empty when absent
        QString title;
        QString content;
        bool operator==(const Section&) const = default;
    };

    QString title;                   // the file's "title", or the page's default when absent or null
    std::optional<QString> subtitle; // none when absent or null
    QString content;                 // the intro card's text; empty for none
    std::vector<Section> sections;   // the elements that give a card, in file order

    // An element gives a card when its content is not empty; elements that are not objects are skipped,
    // and a "sections" that is not a list gives none. A file that is not an object gives the title alone.
    static GuideFile read(const Json& map, const QString& defaultTitle);
    // An empty text gives no card.
    static bool showsCard(const QString& text);

    bool operator==(const GuideFile&) const = default;
};

} // namespace lumavo
