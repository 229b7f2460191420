/*
 * Rewrites an ECMAScript pattern so that every \s escape also matches U+0085, inside or outside a
 * class, and then compiles it with ecma::regex.
 */
#include "core/speech_regex.h"

#include "core/ecma_regex.h"

#include <QString>

namespace lumavo::speech {

QRegularExpression regex(QStringView pattern) {
    QString widened;
    widened.reserve(pattern.size() + 16);
    bool inClass = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == u'\\' && i + 1 < pattern.size()) {
            const QChar e = pattern[++i];
            if (e == u's')
                widened += inClass ? QStringLiteral("\\s\\u0085") : QStringLiteral("[\\s\\u0085]");
            else
                widened += QString(c) + e;
            continue;
        }
        if (c == u'[' && !inClass)
            inClass = true;
        else if (c == u']' && inClass)
            inClass = false;
        widened += c;
    }
    return ecma::regex(widened);
}

} // namespace lumavo::speech
