/*
 * Recognises a reflection key by its prefix alone, whatever follows it.
 */
#include "services/reflection_service.h"

namespace lumavo {

bool ReflectionService::isReflectionKey(const QString& key) {
    return key.startsWith(prefix());
}

} // namespace lumavo
