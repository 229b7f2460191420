#pragma once

#include "core/json_util.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace lumavo {

// "devotional_note_index": a JSON object from note key to the local time of the note's last non-empty
// save.
class DevotionalNoteIndex {
public:
    DevotionalNoteIndex() = delete;

    // The object a save starts from: the stored one when it is a JSON object; empty when nothing (or a
    // blank) is stored; when the stored text is damaged, one that dates every written note `now`, so the
    // notes it listed stay in the index. `writtenNoteKeys` is asked only then.
    static Json base(const std::optional<QString>& stored,
                     const std::function<QStringList()>& writtenNoteKeys, const QString& now);
};

} // namespace lumavo
