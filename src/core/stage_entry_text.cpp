/*
 * Turns a course-index entry's fields into the strings a home-page stage card shows: a distance
 * line built from the section count, and an id and a number that fall back to the entry's position
 * in the index.
 */
#include "core/stage_entry_text.h"

#include "core/stage_sections.h"
#include "core/text_util.h"

#include <cstdint>

namespace lumavo {

QString StageEntryText::_stageMeta(const Json& sectionCount, const QString& perspective) {
    qint64 n = 0;
    if (sectionCount.is_number_integer()) {
        if (sectionCount.is_number_unsigned() && sectionCount.get<quint64>() > quint64(INT64_MAX))
            n = 0;
        else
            n = sectionCount.get<qint64>();
    } else if (sectionCount.is_string()) {
        bool ok = false;
        // A text count is trimmed and read in base 10: " 12 " gives 12, while "abc" or "3.5" gives
        // 0.
        const qint64 v = text::trimmed(toQString(sectionCount.get<std::string>())).toLongLong(&ok, 10);
        n = ok ? v : 0;
    }
    // A positive count drops by one, so 8 sections read "共7里路"; a count of 0 stays 0.
    QString line = QStringLiteral("共") + QString::number(n > 0 ? n - 1 : n) + QStringLiteral("里路");
    if (!perspective.isEmpty())
        line += QStringLiteral(" · ") + perspective;
    return line;
}

QString StageEntryText::stageIdOf(const Json& entry, int k) {
    const auto id = StageSections::text(entry, "id");
    if (id && !text::isBlank(*id))
        return *id;
    // A blank id falls back like a missing one, so k = 0 gives "01".
    return QString::number(k + 1).rightJustified(2, u'0');
}

QString StageEntryText::stageNumberOf(const Json& entry, int k) {
    // Unlike stageIdOf, a number that is present but empty is returned as it is, not replaced by
    // the position.
    return StageSections::text(entry, "number").value_or(QString::number(k + 1));
}

} // namespace lumavo
