#include "ui/font_config_warm_up.h"

#ifdef LUMAVO_HAS_FONTCONFIG
#include <fontconfig/fontconfig.h>
#endif

namespace lumavo {

FontConfigWarmUp::FontConfigWarmUp() {
#ifdef LUMAVO_HAS_FONTCONFIG
    // fontconfig makes its configuration once and swaps it in atomically: the toolkit's own FcInit() then
    // finds it, or, called before this one is done, makes one of its own.
    m_worker = std::thread([] { FcInit(); });
#endif
}

FontConfigWarmUp::~FontConfigWarmUp() {
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace lumavo
