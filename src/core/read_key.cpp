/*
 * Reads and builds read-key text from runs of ASCII digits. firstDigitRun and lastDigitRun find a
 * run, number converts it, and the public functions combine the two; any other digit character is
 * treated as a non-digit.
 */
#include "core/read_key.h"

#include "core/text_util.h"

namespace lumavo {

namespace {

// A run of ASCII digits as a number; nullopt when it does not fit.
std::optional<qint64> number(QStringView digits) {
    bool ok = false;
    // toLongLong fails on a run too long for qint64, which gives nullopt.
    const qint64 v = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

// The first run of ASCII digits, empty when there is none.
QStringView firstDigitRun(QStringView s) {
    qsizetype b = 0;
    while (b < s.size() && !text::isAsciiDigit(s[b]))
        ++b;
    qsizetype e = b;
    while (e < s.size() && text::isAsciiDigit(s[e]))
        ++e;
    // With no digit, b and e both equal the size and the view is empty.
    return s.mid(b, e - b);
}

// The trailing run of ASCII digits, empty when the text does not end in one.
QStringView lastDigitRun(QStringView s) {
    qsizetype b = s.size();
    while (b > 0 && text::isAsciiDigit(s[b - 1]))
        --b;
    return s.mid(b);
}

} // namespace

QString ReadKey::normStage(const QString& text) {
    QStringView run = firstDigitRun(text);
    // Only the first digit run matters: "ab12cd" gives "stage_12".
    if (run.isEmpty())
        return text;
    // One digit always survives: "007" becomes "7", then "07"; "000" becomes "0", then "00".
    while (run.size() > 1 && run.front() == u'0')
        run = run.mid(1);
    QString digits = run.toString();
    if (digits.size() < 2)
        digits.prepend(u'0');
    return QStringLiteral("stage_") + digits;
}

QString ReadKey::make(const QString& stage, const QString& section) {
    return normStage(stage) + u'.' + section;
}

qint64 ReadKey::stageNum(const QString& text) {
    QString s = text;
    s.remove(QStringLiteral("stage_"));
    const QStringView run = firstDigitRun(s);
    // A text without a digit falls back to stage 1.
    if (run.isEmpty())
        return 1;
    return number(run).value_or(1);
}

qint64 ReadKey::sectionNum(const QString& text) {
    const QStringView run = lastDigitRun(text);
    // The run must follow a ".": "3.12" gives 12, while "12" (the whole text) and "a12" give 1.
    if (run.isEmpty() || run.size() == text.size() || text[text.size() - run.size() - 1] != u'.')
        return 1;
    return number(run).value_or(1);
}

std::optional<std::pair<qint64, qint64>> ReadKey::endingNumbers(const QString& text) {
    const QStringView view(text);
    const QStringView second = lastDigitRun(view);
    const qsizetype dot = view.size() - second.size() - 1;
    // dot < 1 demands at least one character before the ".", which also rejects ".5".
    if (second.isEmpty() || dot < 1 || view[dot] != u'.')
        return std::nullopt;
    // The first number is the trailing run before the dot: "stage_02.2.1" splits into "stage_02.2"
    // and "1", giving 2 and 1, while "x.5" has no run before the dot and gives nullopt.
    const QStringView first = lastDigitRun(view.left(dot));
    if (first.isEmpty())
        return std::nullopt;
    const auto a = number(first);
    const auto b = number(second);
    if (!a || !b)
        return std::nullopt;
    return std::pair{*a, *b};
}

} // namespace lumavo
