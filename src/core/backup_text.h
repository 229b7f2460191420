#pragma once

#include "core/json_util.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <functional>
#include <optional>

namespace lumavo {

// One key and its value as the backup text carries it.
struct BackupBlock {
    QString key;
    QString value;
    friend bool operator==(const BackupBlock&, const BackupBlock&) = default;
};

// A version 2 text as read: its blocks, how many marker lines it had, and the count its second line gives.
struct BackupBlocks {
    QList<BackupBlock> blocks;
    qsizetype markers = 0;
    std::optional<qint64> declared;
    // Fewer markers than the text counts: it was cut off, and its last block (usually cut short) is not in
    // `blocks`.
    bool cutOff() const { return declared && markers < *declared; }
};

// The clipboard backup's text, without the store: the version 2 text of marker lines and values, the
// older version 1 JSON and what can be saved from a cut-off one.
//
// Version 2 reads back what it wrote: a value line that would itself read as a marker line gets one more
// leading "\" when written and loses it when read, and a block keeps the white space inside its first and
// last lines (only blank lines at its ends go). Line breaks come back as "\n" whatever they were.
class BackupText {
public:
    BackupText() = delete;

    // "Lumavo·个人内容备份 v2"
    static QString title();
    // "── 键 " + key + " ──"
    static QString markerLine(const QString& key);
    // The key of a marker line: what ^──\s*键\s+(.+?)\s*──\s*$ (ECMAScript) captures, in time linear in
    // the line's length; none when the line is not one.
    static std::optional<QStringView> markerKey(QStringView line);
    // Whether a marker line of this key reads back as the same key: not empty, no line break, no white
    // space (Unicode's, U+FEFF included) at its ends.
    static bool canStandOnMarker(const QString& key);

    // The whole version 2 text: the two header lines (export time as given) and one block per entry, in
    // the order given. Keys that cannot stand on a marker line must be left out before.
    static QString write(const QString& exportedAt, const QList<BackupBlock>& blocks);

    // Worth importing without asking: begins with "{" or "[", or carries the title or a marker.
    static bool looksLikeBackup(const QString& text);

    // The blocks of a version 2 text in their first position, a later block of a key replacing the value
    // of an earlier one; blocks with a blank value are left out. Anything before the first marker is
    // ignored.
    static QList<BackupBlock> readBlocks(QStringView text);
    // As readBlocks, and a text with fewer blocks than its second line counts loses its last block.
    static BackupBlocks readCounted(QStringView text);
    // N of a line "导出于 … · 共 N 条"; none for any other line.
    static std::optional<qint64> countOf(QStringView line);

    // A version 1 text as a JSON object (lone-surrogate escapes read as U+FFFD); none when it is not
    // valid JSON or not an object.
    static std::optional<Json> decodeObject(const QString& text);

    // The string members of a cut-off version 1 text whose keys begin with a personal prefix and that
    // `accepts`, in order, a later one of a key replacing an earlier one.
    static QList<BackupBlock> salvage(const QString& text,
                                      const std::function<bool(const QString&)>& accepts);
    // The salvage pattern, possessive where the plain form would give up on long members.
    static QString salvagePattern();

    // JSON text with every \u escape of an unpaired surrogate replaced by \uFFFD, so it can be decoded.
    static QByteArray repairSurrogateEscapes(const QByteArray& json);
};

} // namespace lumavo
