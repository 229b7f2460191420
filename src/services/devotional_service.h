#pragma once

#include "core/lamp_entry.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// Today's daily verse. A weekday entry carries the lamp; a Sunday entry its own reference, verse and
// advice; the fallback of an empty lamp index carries its own texts too and no lamp.
struct DevotionalEntry {
    bool isSunday = false;
    std::optional<LampEntry> lamp;
    std::optional<QString> ref;
    std::optional<QString> text;
    std::optional<QString> note;
    QString sourceLabel; // part of the devotional-note key
    QString title;       // part of the devotional-note key

    // What the pages show: the lamp's reference and verse when there is a lamp, else the entry's own.
    QString shownRef() const;
    QString shownText() const;
    bool operator==(const DevotionalEntry&) const = default;
};

// Picks the daily verse "今日亮光": one of seven built-in entries on a Sunday, one lamp of the packaged
// lamp index on other days, each moving one step per calendar day on which it is asked for. Writes
// nothing but its four pointer preferences.
class DevotionalService {
public:
    DevotionalService() = delete;

    static inline const QString kSunPtrKey = QStringLiteral("devotional_sun_ptr");
    static inline const QString kSunDateKey = QStringLiteral("devotional_sun_date");
    static inline const QString kPtrKey = QStringLiteral("devotional_ptr");
    static inline const QString kDateKey = QStringLiteral("devotional_date");
    static inline const QString kLampsPath = QStringLiteral("assets/data/lamps_index.json");
    static inline const QString kStagesPath = QStringLiteral("assets/data/stages_index.json");

    struct SundayEntry {
        QString ref, text, note;
    };
    static const QList<SundayEntry>& sundayEntries();
    static QString sundaySourceLabel(); // "周日 · 去线下见面"
    static QString sundayTitle();       // "周日：去线下，见肢体"

    // Today's entry by the local calendar date of the injected clock. Throws when a packaged file cannot
    // be read or decoded, and on store failures. Reads the read log (which may pull the service's read
    // history) only while a forced update above this version is pending.
    static QCoro::Task<DevotionalEntry> today();
    // The index to show for the pool, 0 .. count - 1 (0 when count < 1); moves the pointer once a day.
    static QCoro::Task<int> _advancePtr(QString pointerKey, QString dayKey, int count, QDateTime now);
    // "第3程 · <theme> · 3.2".
    static QCoro::Task<QString> _sourceLabel(LampEntry lamp);

    struct Stage {
        QString theme; // empty when absent or not a string
        QString title;
    };
    static QString sourceLabelFor(const LampEntry& lamp, const Stage& stage);

    // The packaged files, each decoded once per run; a failure caches nothing.
    static QCoro::Task<QList<LampEntry>> _loadLamps();
    static QCoro::Task<QHash<QString, Stage>> _loadStages();

    struct Cache {
        std::optional<QList<LampEntry>> lamps;
        std::optional<QHash<QString, Stage>> stages;
    };
};

} // namespace lumavo
