/*
 * Builds a GuideFile from a parsed JSON document. Each member goes through member(), so a value of
 * any JSON type arrives as its text form, and a section is kept only when showsCard accepts its
 * content.
 */
#include "core/guide_file.h"

#include "core/json.h"

namespace lumavo {

namespace {

// The member's text form; none when it is missing or null.
std::optional<QString> member(const Json& obj, const char* key) {
    // A key that is present but null is treated like a missing one, so "title": null also falls
    // back to the default.
    const auto it = obj.find(key);
    if (it == obj.end() || it->is_null())
        return std::nullopt;
    return jsonValueText(*it);
}

} // namespace

bool GuideFile::showsCard(const QString& text) {
    return !text.isEmpty();
}

GuideFile GuideFile::read(const Json& map, const QString& defaultTitle) {
    GuideFile out;
    out.title = defaultTitle;
    if (!map.is_object())
        return out;
    // Only a missing or null title gives the default. An empty string stays empty, and a number
    // such as 3 becomes "3".
    out.title = member(map, "title").value_or(defaultTitle);
    out.subtitle = member(map, "subtitle");
    out.content = member(map, "content").value_or(QString());
    const auto sections = map.find("sections");
    if (sections == map.end() || !sections->is_array())
        return out;
    for (const Json& element : *sections) {
        if (!element.is_object())
            continue;
        Section s;
        s.content = member(element, "content").value_or(QString());
        if (!showsCard(s.content))
            continue;
        s.id = member(element, "id").value_or(QString());
        s.title = member(element, "title").value_or(QString());
        out.sections.push_back(std::move(s));
    }
    return out;
}

} // namespace lumavo
