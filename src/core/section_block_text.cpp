/*
 * Builds the read-aloud text of one section card from its icon. The 🔦 block gets a fixed heading
 * joined with the perspective, five other icons get fixed spoken headings, and any other block
 * falls back to its own title.
 */
#include "core/section_block_text.h"

namespace lumavo {

QString SectionBlockText::of(const QString& icon, const QString& title, const QString& text,
                             const QString& perspective) {
    const QString lineEnd = QStringLiteral("。\n");
    if (icon == u"🔦") {
        QString head = QStringLiteral("核心视角");
        if (!perspective.isEmpty())
            head += u'，' + perspective;
        return head + lineEnd + text;
    }
    struct Spoken {
        const char16_t* icon;
        const char16_t* heading;
    };
    static constexpr Spoken spoken[] = {
        {u"💡", u"路上的灯"},     {u"🌊", u"井边叩问"}, {u"🗺", u"今日当行的路"},
        {u"👣", u"过来人的脚印"}, {u"🚶", u"同是路人"},
    };
    for (const Spoken& s : spoken)
        if (icon == QStringView(s.icon))
            return QString::fromUtf16(s.heading) + lineEnd + text;
    // An untitled block with another icon is read as its bare text.
    return title.isEmpty() ? text : title + lineEnd + text;
}

} // namespace lumavo
