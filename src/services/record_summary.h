#pragma once

#include <QList>
#include <QString>
#include <functional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// How many records of one kind there are and the text of the newest.
struct RecordCount {
    int count = 0;
    QString latest;
    friend bool operator==(const RecordCount&, const RecordCount&) = default;
};

// What the record hub counts, kind by kind.
struct RecordSummaryData {
    RecordCount prayers;
    RecordCount actionPlans; // challenge-answer versions plus filled cells; latest from the answers
    int actionAnswers = 0;
    int filledCells = 0;
    RecordCount lamp, ambrel, footprint;
    RecordCount reflections;
    RecordCount notes;
};

// The personal records as the record hub and its read-only lists read them. Everything fails soft: a
// kind that cannot be read keeps what was gathered before the failure.
class RecordSummary {
public:
    RecordSummary() = delete;

    // Awaited between two kinds, so a caller can let the event loop turn while thousands of records are
    // read.
    using Pause = std::function<QCoro::Task<void>()>;
    static QCoro::Task<RecordSummaryData> gather(Pause between = {});

    struct Prayer {
        QString title;  // "title", else "content", else "（无标题）"
        QString detail; // "detail", else "note"
        bool answered = false;
        friend bool operator==(const Prayer&, const Prayer&) = default;
    };
    // The prayer list's objects in stored order; empty when it cannot be read.
    static QList<Prayer> prayers();

    struct Note {
        QString title; // the key after "devotional_note_", after its "::" when it has one
        QString body;  // as stored
        friend bool operator==(const Note&, const Note&) = default;
    };
    // Every written devotional note in the store's key order (the note index is not one).
    static QList<Note> notes();
};

} // namespace lumavo
