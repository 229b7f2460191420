#include "live_web/live_log_redaction.h"

#include <QRegularExpression>
#include <algorithm>

namespace lumavo {

QString LiveLogRedaction::redact(QString text, const QStringList& secrets) {
    // Longest first, so a secret inside another one does not leave the rest of the longer one behind.
    QStringList ordered = secrets;
    std::sort(ordered.begin(), ordered.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    for (const QString& secret : ordered)
        if (!secret.isEmpty())
            text.replace(secret, QStringLiteral("***"));
    static const QRegularExpression tokenParam(
        QStringLiteral("(access_token[\"']?\\s*[=:]\\s*[\"']?)[^&\\s\"',;]+"),
        QRegularExpression::CaseInsensitiveOption);
    text.replace(tokenParam, QStringLiteral("\\1***"));
    static const QRegularExpression query(QStringLiteral("((?:wss?|https?)://[^\\s\"'?#]*)\\?[^\\s\"'#]*"),
                                          QRegularExpression::CaseInsensitiveOption);
    text.replace(query, QStringLiteral("\\1?***"));
    // A bare JSON Web Token (three base64url parts, the first a JSON header).
    static const QRegularExpression jwt(
        QStringLiteral("eyJ[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]+\\.[A-Za-z0-9_-]*"));
    text.replace(jwt, QStringLiteral("***"));
    return text;
}

} // namespace lumavo
