/*
 * Picks a section card's icon and colours by comparing its whole id exactly, with a fallback look
 * for any id not listed.
 */
#include "core/guide_looks.h"

namespace lumavo {

GuideLooks::PrefaceLook GuideLooks::preface(const QString& id) {
    struct Row {
        const char16_t* id;
        PrefaceLook look;
    };
    static const Row rows[] = {
        {u"核心视角概览", {"lightbulb", 0xFFD4A574, 0xFFFFF8E1}},
        {u"手册结构", {"format_list_numbered", 0xFF8B7355, 0xFFFFFFFF}},
        {u"沙龙流程", {"schedule", 0xFF6B8E6B, 0xFFFFFFFF}},
        {u"特别安排", {"star_border", 0xFF8FA8C8, 0xFFFFFFFF}},
        {u"资源支持", {"folder", 0xFFA898C8, 0xFFFFFFFF}},
        {u"注意事项", {"warning", 0xFFE65100, 0xFFFFF3E0}},
        {u"每里路标", {"bookmark", 0xFF6B8E6B, 0xFFFFFFFF}},
    };
    // A linear search over the seven rows, comparing case-sensitively. An unlisted or empty id
    // falls through to the "article" look.
    for (const Row& row : rows)
        if (id == QStringView(row.id))
            return row.look;
    return {"article", 0xFF8B7355, 0xFFFFFFFF};
}

GuideLooks::ConclusionKind GuideLooks::conclusion(const QString& id) {
    if (id == QLatin1String("final"))
        return ConclusionKind::Final;
    if (id == QLatin1String("blessing"))
        return ConclusionKind::Blessing;
    return ConclusionKind::Other;
}

// Any id but "judge", the empty one included, gets the lightbulb look.
GuideLooks::PerspectiveLook GuideLooks::perspective(const QString& id) {
    if (id == QLatin1String("judge"))
        return {"gavel", 0xFFE65100, 0xFFFFF3E0};
    return {"lightbulb", 0xFFB8895A, 0xFFFFFFFF};
}

const std::array<GuideLooks::MapRow, 5>& GuideLooks::mapRows() {
    // Built once, on the first call, and returned by reference. Every string pointer is a literal,
    // so each row stays valid for the whole run of the program.
    static const std::array<MapRow, 5> rows{{
        {u"第一部分", u"从根源出发", u"第一至五程", 0xFFD4A574},
        {u"第二部分", u"次序与节奏", u"第六至十程", 0xFF8FBC8F},
        {u"第三部分", u"持家与守护", u"第十一至十四程", 0xFFC9B896},
        {u"第四部分", u"同行与盐光", u"第十五至十九程", 0xFF8FA8C8},
        {u"第五部分", u"足迹与传承", u"第二十至二十四程", 0xFFA898C8},
    }};
    return rows;
}

} // namespace lumavo
