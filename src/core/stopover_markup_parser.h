#pragma once

#include "core/section_parse_result.h"

#include <QString>

namespace lumavo {

// Reads a stopover's content, which is not divided into blocks: text with tables and at most one question
// block, opened by a "💭 …问题" heading and closed by a "────" rule or a line opening with 🙏, 📜 or 📣.
class StopoverMarkupParser {
public:
    StopoverMarkupParser() = delete;

    static StopoverContent parse(const QString& content);

    // The question block read line by line: paragraphs (the heading line among them) and questions
    // numbered from 1.
    static QList<MarkupItem> readQuestionBlock(const QString& text);
};

} // namespace lumavo
