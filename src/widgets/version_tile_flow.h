#pragma once

#include "core/async.h"
#include "core/record_version.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <qcoro/qcorotask.h>

class QWidget;

namespace lumavo {

class GrowingTextField;

// The store side of a tile that keeps what is written in it as versions (the answer tiles, the insight
// note tile): a save adds the field's text as a new version, a delete removes one version, an erase
// removes them all once the user agrees, and each reads the versions again. A store failure keeps the
// typed text and shows a short message on the tile.
//
// The flow is a member of its tile and goes with it; a coroutine that resumes later (QCoro 0.8 can resume
// one inside the tile's destructor, when its dialog closes) sees that and touches neither.
class VersionTileFlow {
public:
    // The store's calls for one item, bound to it when made: a call keeps its item even when the tile
    // moves on to another one or goes away meanwhile.
    struct Calls {
        std::function<QCoro::Task<QList<RecordVersion>>()> read;
        std::function<QCoro::Task<void>(QString text)> add;
        std::function<QCoro::Task<void>(QString id)> remove;
        std::function<QCoro::Task<void>()> clear;
    };
    struct Words {
        QString saved; // the message after a save
        // What the debug console calls one version's text and several: "answer", "answers".
        QString one, many;
    };

    // `calls` gives the calls for the item the tile shows now; `loaded` gets the versions, oldest first
    // (none when they could not be read), after each load that is still the latest.
    VersionTileFlow(QWidget* tile, Words words, std::function<Calls()> calls,
                    std::function<void(QList<RecordVersion>)> loaded);
    ~VersionTileFlow();

    // Until the first load has ended.
    bool isLoading() const { return m_loading; }

    QCoro::Task<void> load();
    // The field's trimmed text as a new version; the field is emptied once the store has it. True when
    // the store has it (also when the tile went away meanwhile); false for an empty field, a failure or
    // a save already running.
    QCoro::Task<bool> save(GrowingTextField* field);
    // The field holds text that a save would store (not blanks only).
    static bool holdsUnsavedText(const GrowingTextField* field);
    QCoro::Task<void> deleteOne(QString id);
    // Asks with the title and text given before it erases.
    QCoro::Task<void> clearAll(QString title, QString text);

private:
    QWidget* m_tile;
    Words m_words;
    std::function<Calls()> m_calls;
    std::function<void(QList<RecordVersion>)> m_loaded;
    bool m_loading = true;
    bool m_saving = false;
    quint64 m_loadSeq = 0;
    // Reset first thing in the destructor; coroutines watch it to see whether the flow still exists.
    LifeToken m_life;
};

// A store's own versions (ReflectionRecord, InsightRecord, ...) as plain versions, for Calls::read.
template <typename Record> QCoro::Task<QList<RecordVersion>> asVersions(QCoro::Task<QList<Record>> records) {
    const QList<Record> list = co_await std::move(records);
    co_return QList<RecordVersion>(list.cbegin(), list.cend());
}

} // namespace lumavo
