#pragma once

#include <QByteArray>
#include <QString>
#include <memory>
#include <thread>

namespace lumavo {

// One of the app's own libraries, loaded on first use so that start-up maps none of it (nor what it links).
// readAhead() maps it on a worker thread beforehand, so that the first use on the UI thread finds it in
// place. The library stays loaded once it is.
class LateLibrary {
public:
    // `path` as QLibrary takes it (without prefix or suffix); `entry` the name of its one entry.
    LateLibrary(QString path, QByteArray entry);
    ~LateLibrary();
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // Starts reading the library on a worker thread, once; nothing when it was loaded already.
    void readAhead();
    // The entry, loading the library now when it is not yet; null when it cannot be loaded (said once in
    // the log, and not tried again).
    QFunctionPointer entry();
    bool tried() const { return m_tried; }
    // The factory the entry makes, made on the first call and kept in `made`; null when the library
    // cannot be loaded. The entry takes `args` and gives a new factory.
    template <typename Factory, typename... Args>
    Factory* factory(std::unique_ptr<Factory>& made, Args... args) {
        if (!made && !m_tried) {
            if (auto make = reinterpret_cast<Factory* (*)(Args...)>(entry()))
                made.reset(make(args...));
        }
        return made.get();
    }

private:
    QString m_path;
    QByteArray m_entryName;
    bool m_tried = false;
    QFunctionPointer m_entry = nullptr;
    std::thread m_worker;
};

} // namespace lumavo
