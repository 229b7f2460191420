#pragma once

#include <QString>
#include <optional>
#include <utility>

namespace lumavo {

// The text forms of the read log: stage ids ("stage_03"), read keys ("stage_03.3.2", "stage_03.zhu") and the
// numbers read out of them.
class ReadKey {
public:
    ReadKey() = delete;

    // "stage_" + the first run of digits as a number, at least two digits: "3", "stage_3" and "stage_03" all
    // give "stage_03". A text without a digit comes back unchanged. Works on the digit text, so a run of any
    // length is fine.
    static QString normStage(const QString& text);
    // normStage(stage) + "." + the section id unchanged.
    static QString make(const QString& stage, const QString& section);
    // The first run of digits once every "stage_" is removed; 1 when there is none (or it is too long to
    // hold).
    static qint64 stageNum(const QString& text);
    // The digits after the last "." when the text ends in "." and digits; 1 otherwise ("3.12" gives 12).
    static qint64 sectionNum(const QString& text);
    // The two numbers of a text ending in digits, ".", digits ("stage_02.2.1" gives 2 and 1).
    static std::optional<std::pair<qint64, qint64>> endingNumbers(const QString& text);
};

} // namespace lumavo
