#pragma once

#include <QString>
#include <memory>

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

    // The rooms of the web part, loading it on the first call; null when it cannot be loaded.
    LiveRooms* rooms();
    static QString libraryPath(const QString& dir);

private:
    QString m_dir;
    bool m_tried = false;
    std::unique_ptr<LiveRooms> m_rooms;
};

} // namespace lumavo
