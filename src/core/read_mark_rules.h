#pragma once

#include "core/json_util.h"

#include <QString>
#include <optional>

namespace lumavo {

// The words and choices of a section's read mark: which face it shows, what it says, and what the dialog
// after a mark says.
class ReadMarkRules {
public:
    ReadMarkRules() = delete;

    enum class Face {
        Read,     // a pill: the section was read before (or was just marked)
        Ready,    // the mark button: the reader is at the end of the page
        NotAtEnd, // the hint button: scroll to the end first
    };
    static Face face(bool readEver, bool reachedEnd);
    // The words on the mark; the last ordinary section of a stage speaks of the whole stage.
    static QString words(Face face, bool isLastSection);

    static QString notAtEndMessage() { return QStringLiteral("请先把这一里路读到底，再标记走完 ✝"); }
    static constexpr int kNotAtEndMessageMs = 2000;
    static QString dialogTitle() { return QStringLiteral("这一里，你走完了"); }
    // Shown when no unread section is left (or that cannot be told).
    static QString journeyDoneBody() { return QStringLiteral("这一程的路你已经走完了。"); }
    static QString dialogAction() { return QStringLiteral("好的"); }

    // The section just read for the next-section look-up: the two numbers joined by a point at the end of
    // the id ("3.2"), none when the id does not end so.
    static std::optional<QString> justRead(const QString& sectionId);

    // Whether `sectionId` is the last ordinary section ("n.m" id) of the stage file; never when the file
    // has no such id.
    static bool isLastSection(const Json& stageFile, const QString& sectionId);
};

} // namespace lumavo
