#pragma once

#include "live_web/live_web_export.h"

#include <QStringList>
#include <QUrl>
#include <QWebEnginePage>

namespace lumavo {

// The room's own page: it stays on its one address, is granted the microphone and camera (and nothing
// else, and nobody else), and hands its console to our log without the token.
class LUMAVO_LIVE_WEB LiveWebPage : public QWebEnginePage {
    Q_OBJECT
public:
    static QUrl address();

    explicit LiveWebPage(QWebEngineProfile* profile, QObject* parent = nullptr);
    // Texts taken out of everything the page logs.
    void setSecrets(const QStringList& secrets) { m_secrets = secrets; }
    // Whether a request from `origin` for `feature` is granted.
    bool grants(const QUrl& origin, Feature feature) const;

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    void _answerPermission(const QUrl& origin, Feature feature);
    QStringList m_secrets;
};

} // namespace lumavo
