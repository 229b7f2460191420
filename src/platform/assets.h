#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace lumavo {

// Read-only packaged files. A path like "assets/data/index.json" names the resource
// ":/assets/data/index.json".
class Assets {
public:
    virtual ~Assets() = default;
    virtual std::optional<QByteArray> read(const QString& path) const = 0;
};

class ResourceAssets : public Assets {
public:
    std::optional<QByteArray> read(const QString& path) const override;
};

} // namespace lumavo
