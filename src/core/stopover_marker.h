#pragma once

#include <QString>
#include <optional>

namespace lumavo {

// The marker where a stage's stopover begins inside the last section's text: "驻足｜" (or "驻足|"), with
// an optional "第…程" before it on the same line ("第5程驻足｜"). The course writes it as the regular
// expression (?:第.+程)?驻足[｜|]; a regex engine tries that from every "第" to the end of its line, which
// is quadratic on a long line. These find the same leftmost, greedy match in one pass over the text.
class StopoverMarker {
public:
    StopoverMarker() = delete;

    struct Match {
        qsizetype start = 0;
        qsizetype end = 0; // one past the "｜"
    };
    // The first match of (?:第.+程)?驻足[｜|].
    static std::optional<Match> find(const QString& text);
    // Group 1 of (?:第.+程)?驻足[｜|]\s*(.+?)(?:\n|$): the rest of the marker's line (or of the next line
    // that holds something); none when no marker is followed by such a line.
    static std::optional<QString> title(const QString& text);
};

} // namespace lumavo
