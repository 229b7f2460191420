/*
 * Picks and words the read mark of a section. face() ranks an earlier read above the scroll
 * position, and words() turns the chosen face into its label, with the last ordinary section of a
 * stage speaking of the whole stage. justRead() and isLastSection() both work on ids of the form
 * "n.m"; isLastSection() walks the stage file's "sections" list.
 */
#include "core/read_mark_rules.h"

#include "core/ecma_regex.h"
#include "core/json.h"

namespace lumavo {

ReadMarkRules::Face ReadMarkRules::face(bool readEver, bool reachedEnd) {
    // A section read before stays a pill whatever reachedEnd says.
    if (readEver)
        return Face::Read;
    return reachedEnd ? Face::Ready : Face::NotAtEnd;
}

QString ReadMarkRules::words(Face face, bool isLastSection) {
    switch (face) {
    case Face::Read:
        return isLastSection ? QStringLiteral("这一程已经读完") : QStringLiteral("这一里路，已经走完");
    case Face::Ready:
        return isLastSection ? QStringLiteral("标记这一程已经读完") : QStringLiteral("这一里路，我走完了");
    case Face::NotAtEnd:
        break;
    }
    return QStringLiteral("请先把这一里路读到底");
}

std::optional<QString> ReadMarkRules::justRead(const QString& sectionId) {
    static const QRegularExpression re = ecma::regex(uR"((\d+\.\d+)$)");
    const auto m = re.match(sectionId);
    if (!m.hasMatch())
        return std::nullopt;
    return m.captured(1);
}

bool ReadMarkRules::isLastSection(const Json& stageFile, const QString& sectionId) {
    static const QRegularExpression ordinary = ecma::regex(uR"(^\d+\.\d+$)");
    if (!stageFile.is_object())
        return false;
    const auto it = stageFile.find("sections");
    if (it == stageFile.end() || !it->is_array())
        return false;
    std::optional<QString> last;
    for (const Json& section : *it) {
        QString id;
        if (section.is_object())
            if (auto idIt = section.find("id"); idIt != section.end())
                id = jsonValueText(*idIt);
        // Each later match overwrites `last`, so the id kept is the final n.m id in list order;
        // other ids and entries without an id are passed over.
        if (ordinary.match(id).hasMatch())
            last = id;
    }
    return last && *last == sectionId;
}

} // namespace lumavo
