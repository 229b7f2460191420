#pragma once

#include "core/section_parse_result.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <array>

namespace lumavo {

// A block kind as the mark-up defines it.
struct BlockKindInfo {
    BlockKind kind;
    QString icon;
    QString title;
    quint32 color;        // ARGB
    QStringList patterns; // plain strings, searched for anywhere in the content
};

// A case as the case rule rebuilds it: its circled number (empty when none) and its trimmed text.
struct CaseLine {
    QString num;
    QString text;
};

// Turns an ordinary section's content into its preamble header lines and at most one block of each kind.
// A stopover's content is not read here (StopoverMarkupParser).
class SectionMarkupParser {
public:
    SectionMarkupParser() = delete;

    // The seven kinds in rank order.
    static const std::array<BlockKindInfo, 7>& blockKinds();
    static const BlockKindInfo& kindInfo(BlockKind kind);

    // Never fails: a content without headings gives an empty body and no blocks.
    static SectionParseResult parseAll(const QString& content);

    // One record per rebuilt case line: its number and its text without trailing rule lines.
    static QList<CaseRecord> buildCaseList(const QList<CaseLine>& lines);
    // The rebuilt line of a 👣 or 🚶 case: "👣👣 过来人" + number + "：" + text.
    static QString caseLineText(BlockKind kind, const CaseLine& line);

    // The text without its trailing rule lines ("———", "-----", "═══"...), trimmed.
    static QString stripTrailingRule(const QString& text);
};

} // namespace lumavo
