#pragma once

#include "core/json_util.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace lumavo {

// The two recordings a page can have: the lamp verses' parts alone, or every part.
enum class AudioDownloadMode { lamp, full };

// "AudioDownloadMode.lamp" or "AudioDownloadMode.full", as the debug log writes a mode.
QString audioModeLogName(AudioDownloadMode mode);

// One numbered MP3 part of a recording on the service.
struct AudioSegment {
    QString url;      // relative to the service origin
    qint64 bytes = 0; // 0: no size known, always fetched
    bool lamp = false;
    bool operator==(const AudioSegment&) const = default;
};

// A page's recordings as the packaged manifest lists them.
struct RecordingEntry {
    QString key; // the page's read-aloud owner key
    qint64 bytes = 0;
    QList<AudioSegment> segments;
    bool hasSource = false; // holds source-language passages the voices skip
    QStringList sourceKinds;
    qint64 lampBytes = 0;
    qint64 lampSegments = 0;

    // The joined recording's expected size; 0 for none.
    qint64 bytesFor(AudioDownloadMode mode) const;
    QList<AudioSegment> segsFor(AudioDownloadMode mode) const;
    bool operator==(const RecordingEntry&) const = default;
};

class RecordingManifest {
public:
    // The entries of the manifest text, or none when any value has another type than the one expected
    // (the whole manifest then fails); `error` says why.
    static std::optional<QList<RecordingEntry>> parse(const QByteArray& text, QString* error = nullptr);

    // The key with every character outside word characters, CJK ideographs, "." and "-" replaced by "_".
    static QString safe(const QString& key);
    // The file stem of a key and mode: safe(key), with "_lamp" after it for the lamp mode; none when the
    // key cannot name a file inside the audio folder ("", "." or "..").
    static std::optional<QString> fileStem(const QString& key, AudioDownloadMode mode);
    // "000.mp3", "001.mp3", …
    static QString partFileName(int index);
};

} // namespace lumavo
