#include "support/store_preference.h"

#include "platform/preferences_store.h"

#include <QTest>

namespace lumavo::test {

namespace {
// The value as the one type of the store it holds exactly, tried against every type the store knows.
template <typename... Types>
std::optional<PrefValue> asStored(const QVariant& value, std::variant<Types...>*) {
    std::optional<PrefValue> out;
    (void)((value.metaType() == QMetaType::fromType<Types>() && (out = value.value<Types>(), true)) || ...);
    return out;
}
} // namespace

void storePreference(PreferencesStore& prefs, const QString& key, const QVariant& value) {
    if (!value.isValid())
        return;
    const std::optional<PrefValue> stored = asStored(value, static_cast<PrefValue*>(nullptr));
    if (!stored)
        QFAIL(qPrintable(QStringLiteral("no stored type for a %1 in the table").arg(value.typeName())));
    prefs.set(key, *stored);
}

} // namespace lumavo::test
