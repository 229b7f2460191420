#pragma once

#include <QList>
#include <QString>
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

    // Takes the personal texts from the store on the UI thread (they share the store's data) and counts
    // them on workers: thousands of records decode there while the window goes on painting. Resumes on
    // the UI thread, on a later turn.
    static QCoro::Task<RecordSummaryData> gather();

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
