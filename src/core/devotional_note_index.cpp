/*
 * Picks the JSON object a note-index save starts from, rebuilding one from the written note keys
 * when the stored text does not parse as an object.
 */
#include "core/devotional_note_index.h"

#include "core/json.h"
#include "core/text_util.h"

namespace lumavo {

Json DevotionalNoteIndex::base(const std::optional<QString>& stored,
                               const std::function<QStringList()>& writtenNoteKeys, const QString& now) {
    if (!stored || text::isBlank(*stored))
        return Json::object();
    if (auto index = parseJsonObject(stored->toUtf8()))
        return std::move(*index);
    // Every key gets the same `now`, one shared time for all.
    Json rebuilt = Json::object();
    for (const QString& key : writtenNoteKeys())
        rebuilt[toStd(key)] = toStd(now);
    return rebuilt;
}

} // namespace lumavo
