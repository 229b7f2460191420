#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

namespace lumavo {

class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Opens the address in the default browser; false when nothing could open it.
    virtual bool open(const QUrl& url) = 0;
};

class SystemUrlOpener : public UrlOpener {
public:
    bool open(const QUrl& url) override;
};

} // namespace lumavo
