#pragma once

#include <QString>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace lumavo {

// Folds a WAL database's log back into its file from a connection on a thread of its own, so that the
// writer, with SQLite's automatic checkpoint turned off, only ever appends to the log.
//
// Every checkpoint is PASSIVE: it neither waits for nor holds up a writer or a reader. Requests that come
// while one is waiting or running are served by the next checkpoint; one that a reader kept from folding
// the whole log is tried again later, each wait twice the one before, and with the next request.
class WalCheckpointer {
public:
    struct Timing {
        int settleMs = 100;     // after a request, how long later writes may still join the same checkpoint
        int firstRetryMs = 250; // after a checkpoint that could not fold the whole log
        int longestRetryMs = 8000;
    };
    struct Progress {
        quint64 attempts = 0; // checkpoints run so far
        bool folded = true;   // the last one folded every frame of the log (also before the first)
    };

    explicit WalCheckpointer(const QString& path) : WalCheckpointer(path, Timing{}) {}
    WalCheckpointer(const QString& path, Timing timing);
    // Lets a checkpoint under way end and starts no other.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Asks for a checkpoint soon; never blocks.
    void request();
    // Runs a checkpoint at once and waits for it: true when it folded the whole log.
    bool foldNow();
    Progress progress() const;
    // Waits until `attempts` checkpoints have run, or at most `maxMs`; the progress then.
    Progress waitForAttempts(quint64 attempts, int maxMs) const;
    // Waits until a checkpoint begun after every request made so far has ended, or at most `maxMs`.
    Progress waitUntilServed(int maxMs) const;

private:
    void run(const QString& path);

    const Timing m_timing;
    mutable std::mutex m_mutex;
    std::condition_variable m_wake;         // to the thread: a request, an urgent fold or the end
    mutable std::condition_variable m_done; // from the thread: a checkpoint ended, or the thread did
    quint64 m_requestsAsked = 0;
    quint64 m_requestsServed = 0; // the requests made before the last finished checkpoint began
    bool m_stopping = false;
    bool m_stopped = false;
    quint64 m_urgentAsked = 0;  // foldNow() calls so far
    quint64 m_urgentServed = 0; // the last of them that a finished checkpoint began after
    Progress m_progress;
    std::thread m_thread;
};

} // namespace lumavo
