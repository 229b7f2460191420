#include "core/section_markup_patterns.h"

#include "core/ecma_regex.h"

namespace lumavo {

namespace {

struct Sources {
    static constexpr QStringView footprintCase = uR"((👣👣|👣)过来人([①②③④⑤⑥⑦⑧⑨⑩⑪⑫]?)\s*[：:·]\s*)";
    static constexpr QStringView ambrelCase = uR"((🚶🚶|🚶)同是路人([①②③④⑤⑥⑦⑧⑨⑩⑪⑫]?)\s*[：:·]\s*)";
    static constexpr QStringView ruleLine = uR"(^[─—\-━═]{3,}$)";
    static constexpr QStringView table = uR"(📊TBLSTART[ \t]*\r?\n([\s\S]*?)\r?\n[ \t]*📊TBLEND)";
    // "\s++" where the course writes "\s+": on a trimmed line giving white space back to "(.+)$" can never
    // help, and without it a long line of blanks backtracks quadratically.
    static constexpr QStringView numberedItem = uR"(^\s*(\d+)[\.、]\s++(.+)$)";
    static constexpr QStringView subHeading = uR"(^【(.+?)】$)";
    // "\s*+" for "\s*": "(.*)$" must cover the rest either way.
    static constexpr QStringView questionTag = uR"(^【([^】]{1,12})】\s*+(.*)$)";
    static constexpr QStringView stopoverHeading = uR"(💭[^\n]*问题)";
    static constexpr QStringView stopoverEnds[] = {uR"(─{4,})", uR"(\n\s*🙏)", uR"(\n\s*📜)", uR"(\n\s*📣)"};
};

} // namespace

const SectionMarkupPatterns& SectionMarkupPatterns::instance() {
    static const SectionMarkupPatterns patterns;
    return patterns;
}

SectionMarkupPatterns::SectionMarkupPatterns() {
    const auto add = [this](QRegularExpression& re, QStringView source) {
        re = ecma::regex(source);
        entries_.append({source.toString(), &re});
    };
    add(footprintCase, Sources::footprintCase);
    add(ambrelCase, Sources::ambrelCase);
    add(ruleLine, Sources::ruleLine);
    add(table, Sources::table);
    add(numberedItem, Sources::numberedItem);
    add(subHeading, Sources::subHeading);
    add(questionTag, Sources::questionTag);
    add(stopoverHeading, Sources::stopoverHeading);
    stopoverEnds.resize(std::size(Sources::stopoverEnds));
    for (qsizetype k = 0; k < stopoverEnds.size(); ++k)
        add(stopoverEnds[k], Sources::stopoverEnds[k]);
}

QList<SectionMarkupPatterns::Entry> SectionMarkupPatterns::all() const {
    return entries_;
}

} // namespace lumavo
