/*
 * Sets up a web engine page that may only navigate to address(), with pop-ups, clipboard, plugins,
 * screen capture and local storage off. Media may play without a user gesture. Every permission
 * request is answered at once through grants(). That allows only microphone and camera capture,
 * only for address()'s own scheme and host, and only while the page itself is on address().
 * Console messages, and the origin of any denied request, pass through LiveLogRedaction with the
 * strings last given to setSecrets() before they reach the log.
 */
#include "live_web/live_web_page.h"

#include "live_web/live_log_redaction.h"

#include <QColor>
#include <QDebug>
#include <QWebEngineSettings>

namespace lumavo {

QUrl LiveWebPage::address() {
    return QUrl(QStringLiteral("qrc:/lumavo-live/room.html"));
}

LiveWebPage::LiveWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {
    QWebEngineSettings* s = settings();
    // The page comes from our resources and speaks to the LiveKit server.
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, true);
    // Lets the room's audio and video start without waiting for a click in the page.
    s->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::ScreenCaptureEnabled, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    setBackgroundColor(Qt::black);
    connect(this, &QWebEnginePage::featurePermissionRequested, this, &LiveWebPage::_answerPermission);
}

bool LiveWebPage::grants(const QUrl& origin, Feature feature) const {
    const bool media =
        feature == MediaAudioCapture || feature == MediaVideoCapture || feature == MediaAudioVideoCapture;
    const QUrl ours = address();
    // The page's current URL is compared without its fragment, so address() with any #part still
    // qualifies.
    return media && origin.scheme() == ours.scheme() && origin.host() == ours.host() &&
           url().adjusted(QUrl::RemoveFragment) == ours;
}

void LiveWebPage::_answerPermission(const QUrl& origin, Feature feature) {
    // Always answered: a request left open would keep the client's getUserMedia waiting for ever.
    const bool granted = grants(origin, feature);
    setFeaturePermission(origin, feature, granted ? PermissionGrantedByUser : PermissionDeniedByUser);
    if (!granted)
        qInfo().noquote() << "[live] denied permission" << int(feature) << "to"
                          << LiveLogRedaction::redact(origin.toDisplayString(), m_secrets);
}

bool LiveWebPage::acceptNavigationRequest(const QUrl& url, NavigationType, bool) {
    // Every navigation, of any type and in any frame, is refused unless it leads to address()
    // apart from its fragment.
    return url.adjusted(QUrl::RemoveFragment) == address();
}

void LiveWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                           int line, const QString& source) {
    // Chromium's own messages quote the signalling address, access token and all.
    const QString text = QStringLiteral("[live] ") + LiveLogRedaction::redact(message, m_secrets) +
                         QStringLiteral(" (") + LiveLogRedaction::redact(source, m_secrets) +
                         QLatin1Char(':') + QString::number(line) + QLatin1Char(')');
    // Only error-level messages are logged as warnings; every other level from the page goes out
    // as info.
    if (level == ErrorMessageLevel)
        qWarning().noquote() << text;
    else
        qInfo().noquote() << text;
}

} // namespace lumavo
