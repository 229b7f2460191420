#include "ui/refresh_notifier.h"

#include "platform/platform.h"

namespace lumavo {

void RefreshNotifier::setValue(int v) {
    m_value = v;
    emit changed(v);
}

namespace {
// One pair per platform context, so a test starts from 0.
struct RefreshCounters {
    RefreshNotifier profile;
    RefreshNotifier home;
};
} // namespace

RefreshNotifier& profileRefresh() {
    return Platform::state<RefreshCounters>().profile;
}
RefreshNotifier& homeRefresh() {
    return Platform::state<RefreshCounters>().home;
}

} // namespace lumavo
