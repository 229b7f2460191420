#pragma once

#include "core/async.h"

#include <QString>
#include <memory>
#include <qcoro/qcorotask.h>
#include <thread>

class QObject;

namespace lumavo {

class LiveRooms;

// Loads the live room's web part (its own library, beside the app) on first use: the web engine costs
// the app's start-up nothing until a live room opens. A library that is missing or does not load leaves
// the app without rooms, said once in the log.
class LiveWebLoader {
public:
    // The library is looked for in `dir`.
    explicit LiveWebLoader(QString dir);
    ~LiveWebLoader();
    LiveWebLoader(const LiveWebLoader&) = delete;
    LiveWebLoader& operator=(const LiveWebLoader&) = delete;

    // The rooms, at once and without loading anything: their warmUp() reads the web part's libraries on
    // a worker thread (the engine's hundreds of megabytes would hold the window for a good part of a
    // second) and then makes the part's rooms on the UI thread; a room made before that loads the part on
    // the spot. The part's own warm-up then starts the engine in steps, each a turn of the event loop of its
    // own. warmUp() answers false, and no room is made, when the part cannot be loaded.
    LiveRooms* rooms();
    // The part's own rooms, loading it now on the UI thread; null when it cannot be loaded.
    LiveRooms* loadNow();
    // Whether the libraries were read on the worker thread (rather than by loadNow() on the spot).
    bool readOffUiThread() const { return m_readOffUiThread; }
    static QString libraryPath(const QString& dir);

private:
    class Rooms;
    void _read();
    void _readDone(bool ok);
    QCoro::Task<void> _start();

    QString m_dir;
    bool m_tried = false;
    bool m_reading = false;
    bool m_readOffUiThread = false;
    bool m_starting = false;            // the part is loaded and its rooms warm up for the waiters
    std::unique_ptr<LiveRooms> m_rooms; // the part's own
    std::unique_ptr<Rooms> m_standIn;   // what rooms() gives
    std::unique_ptr<QObject> m_context; // the worker's answer reaches the loader while this exists
    std::thread m_worker;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
