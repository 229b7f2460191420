/*
 * Splits a stopover's text at its question block: the text before and after it goes to
 * MarkupLineReader with the stopover table rule, and the block itself goes to readQuestionBlock,
 * which groups its lines into paragraphs and numbered questions.
 */
#include "core/stopover_markup_parser.h"

#include "core/markup_line_reader.h"
#include "core/section_markup_patterns.h"
#include "core/text_util.h"

#include <QRegularExpression>
#include <QStringList>

namespace lumavo {

namespace {

using Rule = MarkupLineReader::TableRowRule;

} // namespace

StopoverContent StopoverMarkupParser::parse(const QString& raw) {
    const SectionMarkupPatterns& patterns = SectionMarkupPatterns::instance();
    // Unpaired surrogates are replaced first, so the heading and end patterns can match the text.
    const QString content = text::repairSurrogates(raw);
    StopoverContent result;
    const QRegularExpressionMatch heading = patterns.stopoverHeading.match(content);
    if (!heading.hasMatch()) {
        result.before = MarkupLineReader::readStretchesAndTables(text::trimmed(content), Rule::Stopover);
        return result;
    }
    const qsizetype start = heading.capturedStart(0);
    // The block runs to the end of the text unless an end pattern matches after the heading; the
    // earliest such match wins, whatever the order of the patterns.
    qsizetype end = content.size();
    for (const QRegularExpression& re : patterns.stopoverEnds) {
        const QRegularExpressionMatch m = re.match(content, heading.capturedEnd(0));
        if (m.hasMatch())
            end = std::min(end, m.capturedStart(0));
    }
    result.hasQuestionBlock = true;
    result.before =
        MarkupLineReader::readStretchesAndTables(text::trimmed(content.left(start)), Rule::Stopover);
    // The block starts at the heading, so the heading line becomes its first paragraph.
    result.questions = readQuestionBlock(content.sliced(start, end - start));
    result.after =
        MarkupLineReader::readStretchesAndTables(text::trimmed(content.sliced(end)), Rule::Stopover);
    return result;
}

QList<MarkupItem> StopoverMarkupParser::readQuestionBlock(const QString& text) {
    QList<MarkupItem> items;
    QStringList pending;
    // Joins the gathered lines into one paragraph; blank lines inside it stay as empty lines, and
    // trailing ones fall to the trim.
    const auto flush = [&] {
        const QString paragraph = text::trimmed(pending.join(u'\n'));
        pending.clear();
        if (!paragraph.isEmpty())
            items.append({MarkupItem::Kind::Paragraph, paragraph, {}, 0, {}});
    };
    int questions = 0;
    for (const QString& rawLine : text.split(u'\n')) {
        const QString line = text::trimmed(rawLine);
        // A blank line before any text of a paragraph is dropped, so a paragraph never starts with
        // one.
        if (line.isEmpty()) {
            if (!pending.isEmpty())
                pending.append(QString());
        } else if (const std::optional<QString> item = MarkupLineReader::numberedItem(line)) {
            // Each numbered line closes the paragraph before it and becomes a question, numbered
            // 1, 2, … in order.
            flush();
            items.append({MarkupItem::Kind::Question, *item, {}, ++questions, {}});
        } else {
            pending.append(line);
        }
    }
    flush();
    return items;
}

} // namespace lumavo
