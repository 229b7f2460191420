#include "platform/speechd_engine.h"

#include "core/text_util.h"
#include "core/tts_voice.h"
#include "ui/completion.h"

#include <QDebug>
#include <QMetaObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <deque>
#include <libspeechd.h>
#include <mutex>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

using namespace Qt::StringLiterals;

namespace lumavo {

namespace {

// The voice espeak-ng reads Chinese right with; "zh" and "cmn" pick its "latin as English" voice, which
// reads most syllables with English rules.
const QString kPinyinVoice = u"Chinese (Mandarin, latin as Pinyin)"_s;
const QString kPinyinLanguage = u"cmn-latn-pinyin"_s;

// How long a new utterance waits for the one before it to end or be cancelled.
constexpr auto kQueueWait = std::chrono::milliseconds(1500);
// A mark at least every this many characters.
constexpr int kMarkEvery = 4;

enum class Event { Begin, Mark, End, Cancel };

struct VoiceRow {
    QString name;
    QString language;
};

// What workers and the library's callback thread share lives for the whole process, never destroyed: a
// worker stuck on a daemon that does not answer may still use it while the statics are torn down at exit.
// One value per Tag, made on first use and never destroyed.
template <typename T, typename Tag> T& immortal() {
    static T* const value = new T();
    return *value;
}

// The voice list, once per process: listing takes seconds and does not change while the app runs.
std::mutex& voiceMutex() {
    return immortal<std::mutex, struct VoiceMutexTag>();
}
std::optional<std::vector<VoiceRow>>& voiceCache() {
    return immortal<std::optional<std::vector<VoiceRow>>, struct VoiceCacheTag>();
}

// The workers still running, and a signal when one ends.
struct Workers {
    std::mutex m;
    std::condition_variable ended;
    int running = 0;
};
Workers& workers() {
    return immortal<Workers, struct WorkersTag>();
}

} // namespace

struct SpeechdEngine::Shared {
    std::mutex m;
    std::condition_variable cv;
    std::deque<std::function<void(Shared&)>> jobs;
    bool quit = false;
    SPDConnection* conn = nullptr;
    size_t clientId = 0;
    SpeechdEngine* owner = nullptr;          // cleared when the engine goes; guarded by m
    std::unordered_map<size_t, int> localOf; // message id to speak()'s id
    struct Early {
        size_t msg;
        Event event;
        int offset;
    };
    std::vector<Early> early; // events that came before their message id was known
    size_t outstanding = 0;   // our message that has neither ended nor been cancelled

    // Hands an event of a known utterance to the engine on the UI thread; m is held.
    void deliver(int local, Event event, int offset) {
        if (!owner)
            return;
        SpeechdEngine* target = owner;
        QMetaObject::invokeMethod(
            target,
            [target, local, event, offset] {
                switch (event) {
                case Event::Begin:
                    emit target->started(local);
                    break;
                case Event::Mark:
                    emit target->progress(local, offset);
                    break;
                case Event::End:
                    emit target->finished(local);
                    break;
                case Event::Cancel:
                    emit target->cancelled(local);
                    break;
                }
            },
            Qt::QueuedConnection);
    }

    // On the library's thread.
    void onEvent(size_t msg, Event event, int offset) {
        std::lock_guard lock(m);
        if ((event == Event::End || event == Event::Cancel) && msg == outstanding) {
            outstanding = 0;
            cv.notify_all();
        }
        const auto it = localOf.find(msg);
        if (it == localOf.end()) {
            early.push_back({msg, event, offset});
            return;
        }
        deliver(it->second, event, offset);
    }
};

namespace {

// Callbacks carry no user data: the engines are found by their client id.
std::mutex& registryMutex() {
    return immortal<std::mutex, struct RegistryMutexTag>();
}
std::unordered_map<size_t, std::weak_ptr<SpeechdEngine::Shared>>& registry() {
    return immortal<std::unordered_map<size_t, std::weak_ptr<SpeechdEngine::Shared>>, struct RegistryTag>();
}

std::shared_ptr<SpeechdEngine::Shared> sharedOf(size_t clientId) {
    std::lock_guard lock(registryMutex());
    const auto it = registry().find(clientId);
    return it == registry().end() ? nullptr : it->second.lock();
}

void onPlain(size_t msg, size_t client, SPDNotificationType type) {
    if (const auto s = sharedOf(client)) {
        const Event e = type == SPD_EVENT_BEGIN ? Event::Begin
                        : type == SPD_EVENT_END ? Event::End
                                                : Event::Cancel;
        s->onEvent(msg, e, 0);
    }
}

void onMark(size_t msg, size_t client, SPDNotificationType, char* mark) {
    if (const auto s = sharedOf(client)) {
        bool ok = false;
        const int offset = QString::fromUtf8(mark).toInt(&ok);
        if (ok)
            s->onEvent(msg, Event::Mark, offset);
    }
}

void workerLoop(std::shared_ptr<SpeechdEngine::Shared> s) {
    for (;;) {
        std::function<void(SpeechdEngine::Shared&)> job;
        {
            std::unique_lock lock(s->m);
            s->cv.wait(lock, [&] { return s->quit || !s->jobs.empty(); });
            // An engine that is gone says nothing more (a stalled daemon may answer long after).
            if (s->quit)
                break;
            job = std::move(s->jobs.front());
            s->jobs.pop_front();
        }
        job(*s);
    }
    if (s->conn) {
        {
            // Only our own entry: after a restart of the daemon its client ids begin again, and a newer
            // engine may hold this one's id by now.
            std::lock_guard lock(registryMutex());
            const auto it = registry().find(s->clientId);
            if (it != registry().end() && it->second.lock() == s)
                registry().erase(it);
        }
        spd_cancel(s->conn);
        spd_close(s->conn);
        s->conn = nullptr;
    }
}

// Reads the voice list over a connection of its own: the library's own listing reads the 13,000 lines
// byte by byte and takes several times as long.
std::optional<std::vector<VoiceRow>> listOverSocket() {
    char* error = nullptr;
    SPDConnectionAddress* address = spd_get_default_address(&error);
    free(error);
    if (!address)
        return std::nullopt;
    std::string path = address->method == SPD_METHOD_UNIX_SOCKET && address->unix_socket_name
                           ? std::string(address->unix_socket_name)
                           : std::string();
    SPDConnectionAddress__free(address);
    sockaddr_un target{};
    if (path.empty() || path.size() >= sizeof(target.sun_path))
        return std::nullopt;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return std::nullopt;
    timeval limit{10, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof(limit));
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof(limit));
    target.sun_family = AF_UNIX;
    std::memcpy(target.sun_path, path.c_str(), path.size());
    std::string reply;
    bool complete = false;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&target), sizeof(target)) == 0) {
        const char request[] = "SET SELF CLIENT_NAME lumavo:lumavo:voices\r\nLIST SYNTHESIS_VOICES\r\n";
        if (::send(fd, request, sizeof(request) - 1, MSG_NOSIGNAL) == ssize_t(sizeof(request) - 1)) {
            char buffer[65536];
            for (;;) {
                const ssize_t n = ::read(fd, buffer, sizeof(buffer));
                if (n <= 0)
                    break;
                reply.append(buffer, size_t(n));
                if (reply.find("OK VOICE LIST SENT") != std::string::npos) {
                    complete = true;
                    break;
                }
            }
        }
    }
    ::close(fd);
    if (!complete)
        return std::nullopt;
    std::vector<VoiceRow> rows;
    const QStringList lines = QString::fromUtf8(reply.data(), qsizetype(reply.size())).split(u'\n');
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        if (line.size() < 5 || line[3] != u'-')
            continue;
        const QStringList fields = line.mid(4).split(u'\t');
        if (fields.size() < 2 || fields[0].isEmpty() || fields[1].isEmpty())
            continue;
        const QString variant = fields.size() > 2 ? fields[2] : QString();
        if (!variant.isEmpty() && variant != u"none")
            continue; // espeak-ng lists every voice again with each of its variants
        rows.push_back({fields[0], fields[1]});
    }
    return rows;
}

std::vector<VoiceRow> listVoices(SPDConnection* conn) {
    std::lock_guard lock(voiceMutex());
    std::optional<std::vector<VoiceRow>>& cache = voiceCache();
    if (cache)
        return *cache;
    std::optional<std::vector<VoiceRow>> rows = listOverSocket();
    if (!rows) {
        rows.emplace();
        if (SPDVoice** list = spd_list_synthesis_voices(conn)) {
            for (int i = 0; list[i]; ++i) {
                const SPDVoice* v = list[i];
                const bool variant = v->variant && *v->variant && qstrcmp(v->variant, "none") != 0;
                if (!variant && v->name && v->language)
                    rows->push_back({QString::fromUtf8(v->name), QString::fromUtf8(v->language)});
            }
            free_spd_voices(list);
        }
    }
    cache = *rows;
    return *rows;
}

bool isChinese(const QString& language) {
    return tts::langKeyOf(language) == u"zh";
}

} // namespace

SpeechdEngine::SpeechdEngine() : m_shared(std::make_shared<Shared>()) {
    // The library writes to the daemon's socket: a daemon that went away must not end the app.
    static std::once_flag noPipeSignal;
    std::call_once(noPipeSignal, [] { std::signal(SIGPIPE, SIG_IGN); });
    m_shared->owner = this;
    {
        std::lock_guard lock(workers().m);
        ++workers().running;
    }
    std::thread([s = m_shared]() mutable {
        workerLoop(s);
        s.reset();
        Workers& w = workers();
        std::lock_guard lock(w.m);
        --w.running;
        w.ended.notify_all();
    }).detach();
}

SpeechdEngine::~SpeechdEngine() {
    {
        std::lock_guard lock(m_shared->m);
        m_shared->owner = nullptr;
        m_shared->quit = true;
        m_shared->cv.notify_all();
    }
    // Whoever waits for the opening hears that it will not come.
    for (const std::shared_ptr<Completion<QString>>& waiter : std::exchange(m_openWaiters, {}))
        waiter->complete(u"语音服务已关闭"_s);
}

int SpeechdEngine::closingWorkers() {
    Workers& w = workers();
    std::lock_guard lock(w.m);
    return w.running;
}

bool SpeechdEngine::waitForWorkers(int ms) {
    Workers& w = workers();
    std::unique_lock lock(w.m);
    return w.ended.wait_for(lock, std::chrono::milliseconds(ms), [&w] { return w.running == 0; });
}

SpeechdEngineFactory::~SpeechdEngineFactory() {
    // The engines are gone by now; their workers close their connections before the process tears down.
    if (!SpeechdEngine::waitForWorkers(kQuitWaitMs))
        qDebug("speech-dispatcher workers still closing at quit");
}

void SpeechdEngine::post(std::function<void(Shared&)> job) {
    std::lock_guard lock(m_shared->m);
    m_shared->jobs.push_back(std::move(job));
    m_shared->cv.notify_all();
}

QCoro::Task<QString> SpeechdEngine::open() {
    if (m_openResult)
        co_return QString(*m_openResult); // a copy: QCoro moves from an lvalue it is given
    if (!m_opening) {
        m_opening = true;
        post([weak = std::weak_ptr<Shared>(m_shared)](Shared& s) {
            char* error = nullptr;
            SPDConnection* conn =
                spd_open2("lumavo", "read-aloud", nullptr, SPD_MODE_THREADED, nullptr, 1, &error);
            QString failure;
            std::vector<VoiceRow> rows;
            if (!conn) {
                failure = error ? QString::fromUtf8(error) : u"无法连接语音服务"_s;
            } else {
                conn->callback_begin = onPlain;
                conn->callback_end = onPlain;
                conn->callback_cancel = onPlain;
                conn->callback_im = onMark;
                spd_set_notification_on(conn, SPD_BEGIN);
                spd_set_notification_on(conn, SPD_END);
                spd_set_notification_on(conn, SPD_CANCEL);
                spd_set_notification_on(conn, SPD_INDEX_MARKS);
                spd_set_data_mode(conn, SPD_DATA_SSML);
                const int id = spd_get_client_id(conn);
                {
                    std::lock_guard lock(registryMutex());
                    s.clientId = size_t(id);
                    registry()[s.clientId] = weak;
                }
                s.conn = conn;
                rows = listVoices(conn);
            }
            free(error);
            std::lock_guard lock(s.m);
            if (!s.owner)
                return;
            SpeechdEngine* target = s.owner;
            QMetaObject::invokeMethod(
                target,
                [target, failure, rows] {
                    QList<Voice> voices;
                    QStringList languages;
                    QString pinyinLanguage;
                    for (const VoiceRow& r : rows) {
                        voices.append({r.name, r.language, {}});
                        if (r.name == kPinyinVoice)
                            pinyinLanguage = r.language;
                        if (!languages.contains(r.language))
                            languages << r.language;
                    }
                    if (!pinyinLanguage.isEmpty()) { // the voice that reads Chinese right comes first
                        languages.removeAll(pinyinLanguage);
                        languages.prepend(pinyinLanguage);
                        std::stable_partition(voices.begin(), voices.end(),
                                              [](const Voice& v) { return v.name == kPinyinVoice; });
                    }
                    target->m_voices = voices;
                    target->m_languages = languages;
                    target->m_opening = false;
                    // A daemon that could not be reached is asked again (and started again) next time.
                    if (failure.isEmpty())
                        target->m_openResult = failure;
                    for (const std::shared_ptr<Completion<QString>>& waiter :
                         std::exchange(target->m_openWaiters, {}))
                        waiter->complete(failure);
                    emit target->openFinished(failure);
                },
                Qt::QueuedConnection);
        });
    }
    // Resumed from the event loop, also when the engine has gone meanwhile: nothing of it is touched then.
    auto waiter = std::make_shared<Completion<QString>>();
    m_openWaiters.push_back(waiter);
    co_return co_await *waiter;
}

QStringList SpeechdEngine::languages() const {
    return m_languages;
}

QList<SpeechEngine::Voice> SpeechdEngine::voices() const {
    return m_voices;
}

QString SpeechdEngine::chineseDefault() const {
    return hasVoice(kPinyinVoice) ? kPinyinVoice : QString();
}

bool SpeechdEngine::hasVoice(const QString& name) const {
    for (const Voice& v : m_voices)
        if (v.name == name)
            return true;
    return false;
}

void SpeechdEngine::setLanguage(const QString& language) {
    QString voice;
    if (isChinese(language)) {
        voice = m_chosenVoice.isEmpty() ? chineseDefault() : m_chosenVoice;
    } else {
        for (const Voice& v : m_voices) {
            if (v.locale.compare(language, Qt::CaseInsensitive) == 0) {
                voice = v.name;
                break;
            }
        }
    }
    const QByteArray lang =
        (isChinese(language) && !chineseDefault().isEmpty() ? kPinyinLanguage : language).toUtf8();
    const QByteArray name = voice.toUtf8();
    post([lang, name](Shared& s) {
        if (!s.conn)
            return;
        spd_set_language(s.conn, lang.constData());
        if (!name.isEmpty())
            spd_set_synthesis_voice(s.conn, name.constData());
    });
}

void SpeechdEngine::setVoice(const QString& name) {
    // The library reports success for names it does not have: only listed voices are set.
    if (!name.isEmpty() && !hasVoice(name))
        return;
    m_chosenVoice = name;
    const QByteArray voice = (name.isEmpty() ? chineseDefault() : name).toUtf8();
    if (voice.isEmpty())
        return;
    post([voice](Shared& s) {
        if (s.conn)
            spd_set_synthesis_voice(s.conn, voice.constData());
    });
}

void SpeechdEngine::setRate(double rate) {
    const int value = std::clamp(int(std::lround((rate - 0.5) * 200)), -100, 100);
    post([value](Shared& s) {
        if (s.conn)
            spd_set_voice_rate(s.conn, value);
    });
}

void SpeechdEngine::setVolume(double volume) {
    // The daemon's 0 is half loudness: full volume is 100.
    const int value = std::clamp(int(std::lround(volume * 200 - 100)), -100, 100);
    post([value](Shared& s) {
        if (s.conn)
            spd_set_volume(s.conn, value);
    });
}

void SpeechdEngine::setPitch(double pitch) {
    const int value = std::clamp(int(std::lround((pitch - 1.0) * 100)), -100, 100);
    post([value](Shared& s) {
        if (s.conn)
            spd_set_voice_pitch(s.conn, value);
    });
}

QString SpeechdEngine::toSsml(const QString& text) {
    QString out = u"<speak>"_s;
    int sinceMark = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (i > 0 && !c.isLowSurrogate() && sinceMark > 0) {
            const QChar before = text[i - 1];
            if (sinceMark >= kMarkEvery || text::isSpace(before) || before.isPunct()) {
                out += u"<mark name=\"%1\"/>"_s.arg(i);
                sinceMark = 0;
            }
        }
        switch (c.unicode()) {
        case u'&':
            out += u"&amp;"_s;
            break;
        case u'<':
            out += u"&lt;"_s;
            break;
        case u'>':
            out += u"&gt;"_s;
            break;
        default:
            out += c;
            break;
        }
        if (!c.isHighSurrogate())
            ++sinceMark;
    }
    out += u"</speak>"_s;
    return out;
}

int SpeechdEngine::speak(const QString& text) {
    const int local = m_nextId++;
    const QByteArray ssml = toSsml(text).toUtf8();
    post([local, ssml](Shared& s) {
        std::unique_lock lock(s.m);
        if (!s.conn) {
            if (s.owner) {
                SpeechdEngine* target = s.owner;
                QMetaObject::invokeMethod(
                    target, [target, local] { emit target->refused(local, u"语音服务没有连接"_s); },
                    Qt::QueuedConnection);
            }
            return;
        }
        // The one before ends or is cancelled first: its late events must not end this one.
        s.cv.wait_for(lock, kQueueWait, [&] { return s.outstanding == 0; });
        lock.unlock();
        const int msg = spd_say(s.conn, SPD_TEXT, ssml.constData());
        lock.lock();
        if (msg < 0) {
            if (s.owner) {
                SpeechdEngine* target = s.owner;
                QMetaObject::invokeMethod(
                    target, [target, local] { emit target->refused(local, u"语音服务没有接受这段文字"_s); },
                    Qt::QueuedConnection);
            }
            return;
        }
        s.outstanding = size_t(msg);
        s.localOf[size_t(msg)] = local;
        std::vector<Shared::Early> early;
        early.swap(s.early);
        for (const Shared::Early& e : early) {
            if (e.msg == size_t(msg)) {
                s.deliver(local, e.event, e.offset);
                if (e.event == Event::End || e.event == Event::Cancel)
                    s.outstanding = 0; // it ended before its id was known
            } else if (e.msg > size_t(msg)) {
                s.early.push_back(e);
            }
        }
    });
    return local;
}

void SpeechdEngine::probe(int id) {
    // A question the daemon answers at once over our own connection, behind whatever the worker does: a
    // worker stuck on a daemon that stopped answering never gets to it.
    post([id](Shared& s) {
        if (!s.conn || spd_execute_command(s.conn, "GET OUTPUT_MODULE") != 0)
            return;
        std::lock_guard lock(s.m);
        if (!s.owner)
            return;
        SpeechdEngine* target = s.owner;
        QMetaObject::invokeMethod(
            target, [target, id] { emit target->answered(id); }, Qt::QueuedConnection);
    });
}

void SpeechdEngine::stop() {
    post([](Shared& s) {
        if (s.conn)
            spd_cancel(s.conn); // our own client only: never the calls that cancel every program's speech
    });
}

} // namespace lumavo
