#pragma once

#include "core/section_parse_result.h"

#include <QList>
#include <QString>
#include <optional>

namespace lumavo {

// Reads the line forms inside a block's text (tables, numbered items, 🌊 questions, 🗺 challenges) into
// the items a card shows.
class MarkupLineReader {
public:
    MarkupLineReader() = delete;

    // The text cut at its tables ("📊TBLSTART" line ... "📊TBLEND"), in text order: stretches as written
    // (possibly empty) and table bodies. What follows "📊TBLEND" on its line opens the next stretch.
    static QList<MarkupSegment> splitTables(const QString& text);

    // Block tables: blank lines and rows of empty cells are dropped.
    static TableRows blockTableRows(const QString& body);
    // Stopover tables: every line is a row, blank ones included.
    static TableRows stopoverTableRows(const QString& body);

    // The item text of a numbered line ("3. 文字", "3、 文字"), or nothing.
    static std::optional<QString> numberedItem(const QString& line);

    // Trimmed non-empty stretches as paragraphs and tables that have rows, for the ordinary cards and the
    // stretches of a 💡 block.
    enum class TableRowRule { Block, Stopover };
    static QList<MarkupItem> readStretchesAndTables(const QString& text,
                                                    TableRowRule rule = TableRowRule::Block);

    // 🌊: paragraphs, sub-headings and questions (numbered from 1, with an optional 【tag】). No tables.
    static QList<MarkupItem> readWellBlock(const QString& text);

    // 🗺: paragraphs, challenges numbered from 1 and tables numbered from 0 (also those without rows).
    static QList<MarkupItem> readPathBlock(const QString& text);
};

} // namespace lumavo
