#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>

namespace lumavo {

// The regular expressions of the section mark-up, in their ECMAScript form as the course defines them,
// compiled once per process through ecma::translate.
class SectionMarkupPatterns {
public:
    static const SectionMarkupPatterns& instance();

    QRegularExpression footprintCase; // 👣 case heading; group 2 the circled number
    QRegularExpression ambrelCase;    // 🚶 case heading; group 2 the circled number
    QRegularExpression ruleLine;      // a trimmed line of rule characters
    QRegularExpression table;         // group 1 the table body
    QRegularExpression numberedItem;  // a trimmed line; group 2 the item text
    QRegularExpression subHeading;    // a trimmed 🌊 line; group 1 the sub-heading
    QRegularExpression questionTag;   // a 🌊 item text; group 1 the tag, group 2 the question
    QRegularExpression stopoverHeading;
    QList<QRegularExpression> stopoverEnds; // the first match of any of them ends the question block

    // Every pattern with its ECMAScript source, for checks.
    struct Entry {
        QString source;
        const QRegularExpression* re;
    };
    QList<Entry> all() const;

private:
    SectionMarkupPatterns();
    QList<Entry> entries_;
};

} // namespace lumavo
