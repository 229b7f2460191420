#pragma once

#include "core/json.h"

#include <QString>
#include <optional>
#include <vector>

namespace lumavo {

// A stage file read the way the stage page shows it: the sections of the grid in their display order, the
// stopover (the file's own or one cut from the last section), and the stage's core perspective and
// introduction (from the course index entry, else from the first section's text).
struct StageSections {
    std::vector<Json> grid;
    std::optional<Json> stopover;
    bool stopoverIsSynthetic = false;
    std::optional<QString> perspective;
    std::optional<QString> introduction;

    // `stageFile` is the decoded stage file ({"sections": [...]}), `stageEntry` the stage's object of the
    // course index. Anything malformed counts as absent; never throws.
    static StageSections arrange(const Json& stageFile, const Json& stageEntry);

    // The member as text: a string as is, a number or bool as written; none when missing, null or a list.
    static std::optional<QString> text(const Json& obj, const char* key);
    // The member when it is a string that is not empty.
    static std::optional<QString> nonEmptyText(const Json& obj, const char* key);

    // Its id is "zhu" or holds "驻足", or its title holds "驻足".
    static bool isStopover(const Json& section);
    // Its lower-cased id holds "xingzhe" or its title holds "行者须知": shown after every other section.
    static bool isNoticeKind(const Json& section);

    // Group 1 of 核心视角[：:]\s*(.+?)(?:\n|$), trimmed; none without a match.
    static std::optional<QString> perspectiveFrom(const QString& content);
    // Group 1 of 核心视角[：:].+?\n\n(.+?)(?:\n\n📍|📍路上的灯), trimmed; none without a match.
    static std::optional<QString> introductionFrom(const QString& content);
    // The stopover cut from the end of a section's content at its first "(第…程)驻足｜" marker:
    // {"id": "驻足", "title", "subtitle": "", "content"}; none when there is no marker.
    static std::optional<Json> stopoverFrom(const QString& content);

    // The title without a leading "驻足" and the blanks and separators after it ("驻足 · 回望" gives "回望").
    static QString strippedStopoverTitle(const QString& title);
    // The section reader's title: the id, "里 " and the section's title.
    static QString sectionReaderTitle(const QString& sectionId, const QString& title);
    // The stopover reader's title: "驻足·" and the stripped title, or "驻足" when nothing is left.
    static QString stopoverReaderTitle(const QString& title);
    // The card's id: the section's id, or its grid position counted from 1 when it has none.
    static QString sectionCardId(const Json& section, int gridIndex);
};

} // namespace lumavo
