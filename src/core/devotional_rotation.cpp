/*
 * Turns a local date into the stored day string and steps the verse pointer by one, modulo the
 * pool size, only when the stored day differs from today.
 */
#include "core/devotional_rotation.h"

#include <algorithm>

namespace lumavo {

QString DevotionalRotation::dayString(const QDate& date) {
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
}

bool DevotionalRotation::isSunday(const QDate& date) {
    return date.dayOfWeek() == Qt::Sunday;
}

DevotionalRotation::Step DevotionalRotation::advance(const QString& storedDay, qint64 storedPointer,
                                                     int count, const QDate& today) {
    Step step;
    step.pointer = storedPointer;
    step.day = dayString(today);
    if (count < 1)
        return step;
    if (storedDay != step.day) {
        // Reduced first, so the step cannot overflow a huge stored value.
        const qint64 n = count;
        // The double modulo brings negatives into range: pointer -7, count 3 gives ((-1)+3)%3 = 2,
        // then the step gives 0.
        const qint64 reduced = ((storedPointer % n) + n) % n;
        step.pointer = (reduced + 1) % n;
        step.moved = true;
    }
    // On an unchanged day the pointer is clamped, not wrapped: pointer 9, count 3 shows index 2.
    step.index = int(std::clamp<qint64>(step.pointer, 0, count - 1));
    return step;
}

} // namespace lumavo
