/*
 * Reads a file bundled in the Qt resource system, returning nullopt when it cannot be opened.
 */
#include "platform/assets.h"

#include <QFile>

namespace lumavo {

std::optional<QByteArray> ResourceAssets::read(const QString& path) const {
    QFile f(QStringLiteral(":/") + path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

} // namespace lumavo
