#pragma once

#include "live_web/live_web_export.h"

#include <QString>
#include <QStringList>

namespace lumavo {

// What the room's page may say in our log: addresses lose their query, an access_token loses its value, and
// each of `secrets` (the token, the room address's query) goes wherever it stands.
class LUMAVO_LIVE_WEB LiveLogRedaction {
public:
    static QString redact(QString text, const QStringList& secrets);
};

} // namespace lumavo
