#include "core/update_file_name.h"

#include <QRegularExpression>
#include <QStringList>

namespace lumavo {

namespace {

// Names Windows keeps for devices, with or without an extension ("NUL.zip" is the device too).
bool isDeviceName(const QString& name) {
    static const QRegularExpression device(QStringLiteral("^(CON|PRN|AUX|NUL|COM[0-9]|LPT[0-9])(\\..*)?\\z"),
                                           QRegularExpression::CaseInsensitiveOption);
    return device.match(name).hasMatch();
}

} // namespace

std::optional<QString> UpdateFileName::fromUrl(const QString& url) {
    QString name = url;
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[?#]")));
    if (cut >= 0)
        name.truncate(cut);
    const qsizetype slash = std::max(name.lastIndexOf(u'/'), name.lastIndexOf(u'\\'));
    name = name.mid(slash + 1);
    QString safe;
    for (QChar c : name) {
        // Characters a Windows file name cannot hold, ":" (a stream or drive) among them.
        if (c.unicode() < 0x20 || QStringView(u"<>:\"|?*").contains(c))
            safe += u'_';
        else
            safe += c;
    }
    // Windows drops trailing dots and blanks, so "a.zip." would be "a.zip" and ". ." nothing.
    while (!safe.isEmpty() && (safe.endsWith(u'.') || safe.endsWith(u' ')))
        safe.chop(1);
    if (safe.isEmpty())
        return std::nullopt;
    if (isDeviceName(safe))
        safe.prepend(u'_');
    if (!safe.endsWith(QStringLiteral(".zip"), Qt::CaseInsensitive))
        safe += QStringLiteral(".zip");
    return safe;
}

} // namespace lumavo
