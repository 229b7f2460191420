/*
 * Splits a decoded stage file into the grid sections, a stopover, and the stage's perspective and
 * introduction, and builds the titles and ids that the stage page and the readers show. arrange
 * drives the rest: it sorts each section with isStopover and isNoticeKind, takes the perspective
 * and introduction from the index entry through nonEmptyText, or else from the regex helpers run
 * on the first section's content, and cuts a stopover with stopoverFrom when the file has none.
 * Each regex is built once in a function-local static and reused by every call.
 */
#include "core/stage_sections.h"

#include "core/ecma_regex.h"
#include "core/stopover_marker.h"
#include "core/text_util.h"

namespace lumavo {

namespace {

const QString kZhu = QStringLiteral("驻足");

const QRegularExpression& perspectivePattern() {
    // The lazy group stops at the first line break or at the end of the text, so "核心视角：守望者\n正文"
    // captures "守望者".
    static const QRegularExpression re = ecma::regex(u"核心视角[：:]\\s*(.+?)(?:\\n|$)");
    return re;
}

const QRegularExpression& introductionPattern() {
    // The capture starts after the first blank line that follows the perspective marker and ends
    // at the next blank line before "📍", or at "📍路上的灯".
    static const QRegularExpression re = ecma::regex(u"核心视角[：:].+?\\n\\n(.+?)(?:\\n\\n📍|📍路上的灯)");
    return re;
}

const QRegularExpression& stopoverPrefix() {
    static const QRegularExpression re = ecma::regex(u"^\\s*驻足[\\s·・:：、_\\-—]*");
    return re;
}

// A missing or non-scalar member reads as empty text, so the contains and equality checks below
// always have a string to test.
QString textOr(const Json& obj, const char* key) {
    return StageSections::text(obj, key).value_or(QString());
}

} // namespace

std::optional<QString> StageSections::text(const Json& obj, const char* key) {
    if (!obj.is_object())
        return std::nullopt;
    auto it = obj.find(key);
    // Lists and objects are turned away here, so only scalars reach jsonValueText.
    if (it == obj.end() || it->is_null() || it->is_array() || it->is_object())
        return std::nullopt;
    return jsonValueText(*it);
}

std::optional<QString> StageSections::nonEmptyText(const Json& obj, const char* key) {
    auto s = jsonString(obj, key);
    if (!s || s->isEmpty())
        return std::nullopt;
    return s;
}

bool StageSections::isStopover(const Json& section) {
    const QString id = textOr(section, "id");
    // "zhu" has to match the whole id exactly and with the same case, while "驻足" may appear
    // anywhere in the id or the title.
    return id == QStringLiteral("zhu") || id.contains(kZhu) || textOr(section, "title").contains(kZhu);
}

bool StageSections::isNoticeKind(const Json& section) {
    return textOr(section, "id").toLower().contains(QStringLiteral("xingzhe")) ||
           textOr(section, "title").contains(QStringLiteral("行者须知"));
}

std::optional<QString> StageSections::perspectiveFrom(const QString& content) {
    const auto m = perspectivePattern().match(content);
    if (!m.hasMatch())
        return std::nullopt;
    return text::trimmed(m.captured(1));
}

std::optional<QString> StageSections::introductionFrom(const QString& content) {
    const auto m = introductionPattern().match(content);
    if (!m.hasMatch())
        return std::nullopt;
    return text::trimmed(m.captured(1));
}

std::optional<Json> StageSections::stopoverFrom(const QString& content) {
    // (?:第.+程)?驻足[｜|] and its title line, found without the regex engine's quadratic search.
    const auto marker = StopoverMarker::find(content);
    if (!marker)
        return std::nullopt;
    // The body runs from the marker's start to the end of the content, so the marker itself stays
    // in the stopover's text; a marker followed only by blanks yields none.
    const QString body = text::trimmed(content.mid(marker->start));
    if (body.isEmpty())
        return std::nullopt;
    const auto t = StopoverMarker::title(content);
    // When no title is found, the stopover is titled "驻足".
    const QString title = t ? text::repairSurrogates(text::trimmed(*t)) : kZhu;
    Json stopover = Json::object();
    stopover["id"] = toStd(kZhu);
    stopover["title"] = toStd(title);
    stopover["subtitle"] = "";
    stopover["content"] = toStd(body);
    return stopover;
}

QString StageSections::strippedStopoverTitle(const QString& title) {
    QString out = title;
    const auto m = stopoverPrefix().match(out);
    if (m.hasMatch())
        out.remove(m.capturedStart(), m.capturedLength());
    return out;
}

QString StageSections::sectionReaderTitle(const QString& sectionId, const QString& title) {
    // Id "3" and title "起点" give "3里 起点".
    return sectionId + QStringLiteral("里 ") + title;
}

QString StageSections::stopoverReaderTitle(const QString& title) {
    const QString stripped = strippedStopoverTitle(title);
    // A title of just "驻足" strips to empty and reads "驻足"; "驻足：回望" reads "驻足·回望".
    return stripped.isEmpty() ? kZhu : QStringLiteral("驻足·") + stripped;
}

QString StageSections::sectionCardId(const Json& section, int gridIndex) {
    const auto id = text(section, "id");
    // A blank id would show a chip with nothing before "里".
    if (!id || text::isBlank(*id))
        return QString::number(gridIndex + 1);
    return *id;
}

StageSections StageSections::arrange(const Json& stageFile, const Json& stageEntry) {
    StageSections out;
    std::vector<Json> ordinary, notices;
    std::optional<QString> firstContent;
    bool firstIsOrdinary = false;
    if (stageFile.is_object()) {
        auto it = stageFile.find("sections");
        if (it != stageFile.end() && it->is_array()) {
            const Json& sections = *it;
            for (size_t i = 0; i < sections.size(); ++i) {
                const Json& s = sections[i];
                if (!s.is_object())
                    continue;
                if (isStopover(s)) {
                    // A stopover section never enters the grid, wherever it sits in the list.
                    out.stopover = s; // the last one wins
                    continue;
                }
                // i is the raw array index, so when the first element is not an object or is a
                // stopover, firstIsOrdinary stays false.
                if (i == 0) {
                    firstIsOrdinary = true;
                    firstContent = text(s, "content").value_or(QString());
                }
                (isNoticeKind(s) ? notices : ordinary).push_back(s);
            }
        }
    }
    // Notice sections follow every ordinary section, and each group keeps its file order.
    out.grid = std::move(ordinary);
    for (auto& s : notices)
        out.grid.push_back(std::move(s));

    out.perspective = nonEmptyText(stageEntry, "stage_persp");
    out.introduction = nonEmptyText(stageEntry, "intro");
    if (!firstIsOrdinary) {
        // A stage that opens with its stopover, or has no sections, has neither.
        out.perspective.reset();
        out.introduction.reset();
    } else {
        // Values from the index entry win; each regex fallback fills only the field the entry
        // lacks, independently of the other.
        if (!out.perspective)
            out.perspective = perspectiveFrom(*firstContent);
        if (!out.introduction)
            out.introduction = introductionFrom(*firstContent);
    }

    if (!out.stopover && !out.grid.empty()) {
        // The cut reads the last grid section, which may be a notice, and does not change that
        // section, so its own content still holds the stopover text as well.
        if (auto cut = stopoverFrom(textOr(out.grid.back(), "content"))) {
            out.stopover = std::move(*cut);
            out.stopoverIsSynthetic = true;
        }
    }
    return out;
}

} // namespace lumavo
