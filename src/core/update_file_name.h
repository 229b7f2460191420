#pragma once

#include <QString>
#include <optional>

namespace lumavo {

// The bare name under which an update package is saved: the address's last path segment (on "/" and "\"),
// cut at "?" or "#", made safe for a Windows folder and always ending ".zip". None when nothing of a name is
// left (an address ending "/", ".", "..").
class UpdateFileName {
public:
    UpdateFileName() = delete;
    static std::optional<QString> fromUrl(const QString& url);
};

} // namespace lumavo
