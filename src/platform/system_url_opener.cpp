/*
 * Hands an address to the desktop's default handler for its scheme.
 */
#include "platform/url_opener.h"

#include <QDesktopServices>

namespace lumavo {

bool SystemUrlOpener::open(const QUrl& url) {
    return QDesktopServices::openUrl(url);
}

} // namespace lumavo
