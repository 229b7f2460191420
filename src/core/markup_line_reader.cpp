/*
 * Turns a block's text, after surrogate repair, into the MarkupItems the cards show. cutAtTables
 * splits it into stretches and table bodies with the shared table pattern. The readers walk each
 * stretch line by line; Pending gathers ordinary lines into a paragraph that is flushed when a
 * heading, question or challenge starts or the text ends, so items keep text order. Question,
 * challenge and table counters run over the whole text, not per stretch.
 */
#include "core/markup_line_reader.h"

#include "core/section_markup_patterns.h"
#include "core/text_util.h"
#include "core/trimmed_view.h"

#include <QRegularExpression>
#include <QStringList>

namespace lumavo {

namespace {

QStringList trimmedCells(QStringView line) {
    QStringList cells;
    // QStringView::split keeps empty parts, so "| a | b |" yields four cells: "", "a", "b", "".
    for (QStringView cell : line.split(u'|'))
        cells.append(text::trimmedView(cell).toString());
    return cells;
}

// Expects a repaired text.
QList<MarkupSegment> cutAtTables(const QString& text) {
    QList<MarkupSegment> segments;
    qsizetype copied = 0;
    // Each match adds the stretch before it and the body in capture 1; the last stretch is always
    // added, so n tables give 2n + 1 segments, some possibly empty.
    for (auto it = SectionMarkupPatterns::instance().table.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        segments.append({false, text.mid(copied, m.capturedStart(0) - copied)});
        segments.append({true, m.captured(1)});
        copied = m.capturedEnd(0);
    }
    segments.append({false, text.mid(copied)});
    return segments;
}

// Expects a trimmed line.
std::optional<QString> itemText(QStringView line) {
    const QRegularExpressionMatch m = SectionMarkupPatterns::instance().numberedItem.match(line);
    if (!m.hasMatch())
        return std::nullopt;
    return text::trimmedView(m.capturedView(2)).toString();
}

// Lines waiting to be shown as one paragraph.
class Pending {
public:
    void addLine(QStringView line) { lines_.append(line.toString()); }
    // A blank line counts only inside a paragraph.
    void addBlank() {
        // Leading blanks are dropped and trailing ones land at the end of the joined text, which
        // flushInto trims; "a", blank, "b" become "a\n\nb".
        if (!lines_.isEmpty())
            lines_.append(QString());
    }
    void flushInto(QList<MarkupItem>& items) {
        const QString text = text::trimmed(lines_.join(u'\n'));
        lines_.clear();
        if (!text.isEmpty())
            items.append({MarkupItem::Kind::Paragraph, text, {}, 0, {}});
    }

private:
    QStringList lines_;
};

} // namespace

QList<MarkupSegment> MarkupLineReader::splitTables(const QString& text) {
    return cutAtTables(text::repairSurrogates(text));
}

TableRows MarkupLineReader::blockTableRows(const QString& body) {
    TableRows rows;
    for (QStringView line : QStringView(body).split(u'\n')) {
        if (text::trimmedView(line).isEmpty())
            continue;
        QStringList cells = trimmedCells(line);
        // "| | |" holds only empty cells and is dropped, like a blank line.
        const bool allEmpty =
            std::all_of(cells.cbegin(), cells.cend(), [](const QString& c) { return c.isEmpty(); });
        if (!allEmpty)
            rows.append(std::move(cells));
    }
    return rows;
}

TableRows MarkupLineReader::stopoverTableRows(const QString& body) {
    TableRows rows;
    // A blank line becomes a row of one empty cell, so rows match the body's lines one for one.
    for (QStringView line : QStringView(body).split(u'\n'))
        rows.append(trimmedCells(line));
    return rows;
}

std::optional<QString> MarkupLineReader::numberedItem(const QString& line) {
    // The trimmed view points into `repaired`, so it must be a named local that outlives the
    // match.
    const QString repaired = text::repairSurrogates(line);
    return itemText(text::trimmedView(repaired));
}

QList<MarkupItem> MarkupLineReader::readStretchesAndTables(const QString& text, TableRowRule rule) {
    QList<MarkupItem> items;
    for (const MarkupSegment& segment : cutAtTables(text::repairSurrogates(text))) {
        if (segment.isTable) {
            TableRows rows =
                rule == TableRowRule::Block ? blockTableRows(segment.text) : stopoverTableRows(segment.text);
            if (!rows.isEmpty())
                items.append({MarkupItem::Kind::Table, {}, {}, 0, std::move(rows)});
        } else {
            const QString stretch = text::trimmed(segment.text);
            if (!stretch.isEmpty())
                items.append({MarkupItem::Kind::Paragraph, stretch, {}, 0, {}});
        }
    }
    return items;
}

QList<MarkupItem> MarkupLineReader::readWellBlock(const QString& raw) {
    const SectionMarkupPatterns& patterns = SectionMarkupPatterns::instance();
    const QString text = text::repairSurrogates(raw);
    QList<MarkupItem> items;
    Pending pending;
    int questions = 0;
    for (QStringView line : QStringView(text).split(u'\n')) {
        line = text::trimmedView(line);
        // A blank line never ends a paragraph here; only a sub-heading, a question or the end of
        // the text does.
        if (line.isEmpty()) {
            pending.addBlank();
            continue;
        }
        if (const QRegularExpressionMatch m = patterns.subHeading.match(line); m.hasMatch()) {
            pending.flushInto(items);
            items.append({MarkupItem::Kind::SubHeading, m.captured(1), {}, 0, {}});
            continue;
        }
        if (const std::optional<QString> item = itemText(line)) {
            pending.flushInto(items);
            // The question starts with the whole item text and no tag; only a matched tag of at
            // most 12 UTF-16 units splits it.
            MarkupItem question{MarkupItem::Kind::Question, *item, {}, ++questions, {}};
            const QRegularExpressionMatch m = patterns.questionTag.match(*item);
            // The pattern bounds the tag by code points; the mark-up by UTF-16 units.
            if (m.hasMatch() && m.capturedLength(1) <= 12) {
                question.tag = text::trimmed(m.captured(1));
                question.text = text::trimmed(m.captured(2));
            }
            items.append(std::move(question));
            continue;
        }
        pending.addLine(line);
    }
    pending.flushInto(items);
    return items;
}

QList<MarkupItem> MarkupLineReader::readPathBlock(const QString& raw) {
    QList<MarkupItem> items;
    int challenges = 0;
    int tables = 0;
    for (const MarkupSegment& segment : cutAtTables(text::repairSurrogates(raw))) {
        if (segment.isTable) {
            // Tables are numbered from 0 across all stretches and kept even with no rows, unlike
            // in readStretchesAndTables.
            items.append({MarkupItem::Kind::Table, {}, {}, tables++, blockTableRows(segment.text)});
            continue;
        }
        Pending pending;
        MarkupItem challenge{MarkupItem::Kind::Challenge, {}, {}, 0, {}};
        bool open = false;
        // Runs before each new numbered line and at each stretch's end, so a challenge never spans
        // a table.
        const auto closeChallenge = [&] {
            if (open)
                items.append(challenge);
            open = false;
        };
        for (QStringView line : QStringView(segment.text).split(u'\n')) {
            line = text::trimmedView(line);
            if (line.isEmpty()) {
                // Blank lines inside an open challenge are dropped, not kept in its text.
                if (!open)
                    pending.addBlank();
                continue;
            }
            if (const std::optional<QString> item = itemText(line)) {
                // At most one of pending and the open challenge holds text, as lines go to pending
                // only while no challenge is open.
                pending.flushInto(items);
                closeChallenge();
                challenge.text = *item;
                // The count goes on across stretches, so numbers continue after a table.
                challenge.number = ++challenges;
                open = true;
                continue;
            }
            if (open) {
                challenge.text += u'\n';
                challenge.text += line;
            } else {
                pending.addLine(line);
            }
        }
        pending.flushInto(items);
        closeChallenge();
    }
    return items;
}

} // namespace lumavo
