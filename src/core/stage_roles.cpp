/*
 * Maps a stage id to one of 24 fixed role names by joining the id's ASCII digits into one number
 * and looking that number up.
 */
#include "core/stage_roles.h"

#include "core/text_util.h"

#include <array>

namespace lumavo {

QString StageRoles::roleOfStage(qint64 number) {
    static const std::array<const char16_t*, 24> roles{
        u"创造主", u"保惠师", u"管家",   u"牧人",   u"建造者", u"守望者", u"同行者", u"受托者",
        u"管家",   u"治理者", u"代求者", u"见证者", u"工作者", u"同行者", u"供应者", u"受托者",
        u"预备者", u"受苦者", u"安息者", u"探索者", u"传承者", u"转型者", u"工人",   u"同行者",
    };
    if (number < 1 || number > qint64(roles.size()))
        return {};
    // Numbers count from 1, so stage 1 reads the first entry of the table.
    return QString::fromUtf16(roles[size_t(number - 1)]);
}

QString StageRoles::role(const QString& stageId) {
    QString digits;
    for (QChar c : stageId)
        if (text::isAsciiDigit(c))
            digits += c;
    bool ok = false;
    // "stage_03" gives the digits "03" and the number 3; "s1x2" joins to 12.
    qint64 number = digits.toLongLong(&ok);
    if (!ok)
        number = 1;
    return roleOfStage(number);
}

} // namespace lumavo
