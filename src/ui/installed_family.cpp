#include "ui/installed_family.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>

namespace lumavo {

namespace {
// Qt lists a family that more than one foundry makes as "Family [Foundry]".
bool isInstalled(const QStringList& installed, const QString& family) {
    for (const QString& name : installed) {
        const qsizetype foundry = name.indexOf(QLatin1String(" ["));
        if (QStringView(name)
                .left(foundry < 0 ? name.size() : foundry)
                .compare(family, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
} // namespace

QStringList InstalledFamily::firstOf(const QStringList& families) {
    // In the order Qt tries them: the families, then the substitutes of each.
    QStringList tried = families;
    for (const QString& family : families)
        tried += QFont::substitutes(family);
    // Keyed by the substitutes too, so that one added later is not missed; installed fonts only grow.
    static QHash<QStringList, QStringList> known;
    if (const auto it = known.constFind(tried); it != known.constEnd())
        return *it;
    const QStringList installed = QFontDatabase::families();
    for (const QString& family : tried) {
        if (isInstalled(installed, family))
            return *known.insert(tried, {family});
    }
    return families;
}

} // namespace lumavo
