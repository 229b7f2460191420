#include "platform/qt_speech_engine.h"

#include "core/tts_voice.h"

#include <QLocale>
#include <QTextToSpeech>
#include <QVoice>

using namespace Qt::StringLiterals;

namespace lumavo {

QtSpeechEngine::QtSpeechEngine(QString pluginName) : m_pluginName(std::move(pluginName)) {}

QtSpeechEngine::~QtSpeechEngine() {
    delete m_tts;
}

QCoro::Task<QString> QtSpeechEngine::open() {
    if (m_openResult)
        co_return QString(*m_openResult); // a copy: QCoro moves from an lvalue it is given
    const QStringList plugins = QTextToSpeech::availableEngines();
    if (plugins.isEmpty() || (!m_pluginName.isEmpty() && !plugins.contains(m_pluginName))) {
        m_openResult = u"语音引擎不可用"_s;
        co_return QString(*m_openResult); // a copy: QCoro moves from an lvalue it is given
    }
    m_tts = m_pluginName.isEmpty() ? new QTextToSpeech() : new QTextToSpeech(m_pluginName);
    if (m_tts->state() == QTextToSpeech::Error) {
        m_openResult = u"语音引擎不可用"_s;
        co_return QString(*m_openResult); // a copy: QCoro moves from an lvalue it is given
    }
    connect(m_tts, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State s) { onState(int(s)); });
    const QLocale initial = m_tts->locale();
    for (const QLocale& l : m_tts->availableLocales()) {
        const QString tag = l.bcp47Name();
        if (!m_languages.contains(tag))
            m_languages << tag;
        if (tts::langKeyOf(tag) != u"zh")
            continue;
        m_tts->setLocale(l);
        for (const QVoice& v : m_tts->availableVoices()) {
            const QString gender = v.gender() == QVoice::Female ? u"female"_s
                                   : v.gender() == QVoice::Male ? u"male"_s
                                                                : QString();
            m_voices.append({v.name(), tag, gender});
        }
    }
    m_tts->setLocale(initial);
    m_openResult = QString();
    co_return QString();
}

void QtSpeechEngine::setLanguage(const QString& language) {
    if (!m_tts)
        return;
    for (const QLocale& l : m_tts->availableLocales()) {
        if (l.bcp47Name() == language) {
            m_tts->setLocale(l);
            return;
        }
    }
}

void QtSpeechEngine::setVoice(const QString& name) {
    if (!m_tts)
        return;
    if (name.isEmpty()) {
        m_tts->setLocale(m_tts->locale()); // back to the language's default voice
        return;
    }
    for (const QVoice& v : m_tts->availableVoices()) {
        if (v.name() == name) {
            m_tts->setVoice(v);
            return;
        }
    }
}

void QtSpeechEngine::setRate(double rate) {
    if (m_tts)
        m_tts->setRate(std::clamp((rate - 0.5) * 2, -1.0, 1.0));
}

void QtSpeechEngine::setVolume(double volume) {
    if (m_tts)
        m_tts->setVolume(std::clamp(volume, 0.0, 1.0));
}

void QtSpeechEngine::setPitch(double pitch) {
    if (m_tts)
        m_tts->setPitch(std::clamp(pitch - 1.0, -1.0, 1.0));
}

int QtSpeechEngine::speak(const QString& text) {
    const int id = m_nextId++;
    m_current = id;
    if (!m_tts) {
        QMetaObject::invokeMethod(
            this, [this, id] { emit failed(id, u"语音引擎没有打开"_s); }, Qt::QueuedConnection);
        return id;
    }
    m_tts->say(text);
    return id;
}

void QtSpeechEngine::stop() {
    const int id = std::exchange(m_current, -1);
    if (m_tts)
        m_tts->stop();
    if (id > 0)
        emit cancelled(id);
}

// The plugin's states carry no utterance: they belong to the one spoken last.
void QtSpeechEngine::onState(int state) {
    if (m_current < 0)
        return;
    switch (QTextToSpeech::State(state)) {
    case QTextToSpeech::Speaking:
        emit started(m_current);
        break;
    case QTextToSpeech::Ready:
        emit finished(std::exchange(m_current, -1));
        break;
    case QTextToSpeech::Error:
        emit failed(std::exchange(m_current, -1), u"语音引擎出错"_s);
        break;
    default:
        break;
    }
}

} // namespace lumavo
