#pragma once

#include <QString>
#include <QVariant>

namespace lumavo {
class PreferencesStore;
}

namespace lumavo::test {

// Puts a table's value into the store as the store's own type: a text, real, integer (qint64), bool or
// text list. An invalid QVariant stands for a missing value and stores nothing; any other type fails the
// test.
void storePreference(PreferencesStore& prefs, const QString& key, const QVariant& value);

} // namespace lumavo::test
