#pragma once

#include <QList>
#include <QString>

namespace lumavo {

// One paragraph of a lamp verse's commentary.
struct LampParagraph {
    QString label; // the label without its brackets ("字源", "原文解读"); empty when unlabelled
    QString text;  // after the label, trimmed; or the whole grouped line
    bool operator==(const LampParagraph&) const = default;
};

// One 📖 piece of a 💡 text, read. Either `raw` alone is set (a piece without structure) or `raw` is empty.
struct LampVerse {
    QString ref;   // the reference ("约翰福音 8:12"), trimmed; may be empty
    QString verse; // the quoted text with its quote marks as written; may be empty
    QList<LampParagraph> paragraphs;
    QString raw; // the whole piece as one text, only when it has no structure

    bool isEmpty() const { return ref.isEmpty() && verse.isEmpty() && raw.isEmpty() && paragraphs.isEmpty(); }
    bool operator==(const LampVerse&) const = default;
};

// A verse with its number within one 💡 text, from 1. The number also keys the verse's insight notes.
struct NumberedLampVerse {
    int index = 0;
    LampVerse verse;
    bool operator==(const NumberedLampVerse&) const = default;
};

} // namespace lumavo
