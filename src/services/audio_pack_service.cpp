/*
 * Holds the per-process audio state. loadManifest reads the packaged manifest and the done sets
 * from preferences. download and fetchAndJoin fetch each segment into a part file and join the
 * parts into one MP3. playPause drives a player that is made on first use, whose signals update
 * the position, duration and playing key. Running downloads live in m_running, and the
 * m_downloading fields, m_progress and m_merging follow whichever download last called setRunning.
 * Coroutines check their m_life watch after each await and return without touching members once it
 * is gone.
 */
#include "services/audio_pack_service.h"

#include "platform/assets.h"
#include "platform/http_client.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/access_service.h"
#include "services/audio_pack_join.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

namespace lumavo {

namespace {

QString runKey(const QString& key, AudioDownloadMode mode) {
    // Turns a key and mode into one hash key, so a page's lamp and full downloads are tracked as
    // separate entries. For example, key "s1#a" in lamp mode becomes "s1#a\n/lamp".
    return key + (mode == AudioDownloadMode::lamp ? QStringLiteral("\n/lamp") : QStringLiteral("\n/full"));
}

} // namespace

AudioPackService& AudioPackService::instance() {
    return Platform::state<AudioPackService>();
}

AudioPackService::AudioPackService() = default;

AudioPackService::~AudioPackService() {
    // The token is reset in the destructor body, before any member is destroyed, so coroutines
    // resumed later see their watch as dead.
    m_life.reset();
}

QCoro::Task<void> AudioPackService::loadManifest() {
    // Loading happens only once. A failed read or parse leaves m_loaded false so a later call
    // tries again, but changed is emitted either way.
    if (!m_loaded) {
        QString error;
        const std::optional<QByteArray> text = Platform::assets().read(kManifestPath);
        const auto lessons = text ? RecordingManifest::parse(*text, &error) : std::nullopt;
        if (!text)
            error = QStringLiteral("找不到 ") + kManifestPath;
        if (lessons) {
            m_lessons = *lessons;
            const PreferencesStore& prefs = Platform::prefs();
            // A missing preference list counts as empty, so a first run starts with nothing
            // downloaded.
            const QStringList full = prefs.getStringList(kDoneFullKey).value_or(QStringList());
            const QStringList lamp = prefs.getStringList(kDoneLampKey).value_or(QStringList());
            m_doneFull = QSet<QString>(full.cbegin(), full.cend());
            m_doneLamp = QSet<QString>(lamp.cbegin(), lamp.cend());
            m_loaded = true;
        } else {
            qDebug().noquote() << QStringLiteral("录音清单加载失败：") + error;
        }
    }
    emit changed();
    co_return;
}

std::optional<RecordingEntry> AudioPackService::entryFor(const QString& stageId,
                                                         const QString& sectionId) const {
    const QString key = stageId + u'#' + sectionId;
    // This is a linear search, and the first entry with a matching key wins. For example, stage
    // "2" and section "b" look for "2#b".
    for (const RecordingEntry& e : m_lessons)
        if (e.key == key)
            return e;
    return std::nullopt;
}

bool AudioPackService::isDone(const QString& key, AudioDownloadMode mode) const {
    return (mode == AudioDownloadMode::lamp ? m_doneLamp : m_doneFull).contains(key);
}

void AudioPackService::forgetDoneMarks() {
    // Only the in-memory sets are cleared. The next saveDone for a mode writes that mode's set as
    // it stands then.
    m_doneFull.clear();
    m_doneLamp.clear();
    emit changed();
}

QSet<QString>& AudioPackService::doneSet(AudioDownloadMode mode) {
    return mode == AudioDownloadMode::lamp ? m_doneLamp : m_doneFull;
}

void AudioPackService::saveDone(AudioDownloadMode mode) {
    const QSet<QString>& set = doneSet(mode);
    QStringList list(set.cbegin(), set.cend());
    // The list is sorted so the stored value does not depend on QSet's iteration order.
    std::sort(list.begin(), list.end());
    Platform::prefs().setStringList(mode == AudioDownloadMode::lamp ? kDoneLampKey : kDoneFullKey, list);
}

std::optional<AudioPackService::Download> AudioPackService::downloadOf(const QString& key) const {
    const Running* latest = nullptr;
    // The lamp and full entries of the key are compared by their order stamps. For example, a lamp
    // run last stamped 7 and a full run stamped 9 gives the full one.
    for (const AudioDownloadMode mode : {AudioDownloadMode::lamp, AudioDownloadMode::full}) {
        const auto it = m_running.constFind(runKey(key, mode));
        if (it != m_running.cend() && (!latest || it->order > latest->order))
            latest = &*it;
    }
    return latest ? std::optional<Download>(latest->state) : std::nullopt;
}

void AudioPackService::setRunning(const QString& key, AudioDownloadMode mode, double progress, bool merging) {
    // Progress is clamped because received can pass the expected total. For example, a manifest
    // size of 0 makes expected 1 while the parts still bring thousands of bytes.
    progress = std::clamp(progress, 0.0, 1.0);
    Running& running = m_running[runKey(key, mode)];
    running.state = {mode, progress, merging};
    // Each update takes a new, larger stamp, which downloadOf uses. The shared fields below follow
    // this call whichever key it is for.
    running.order = ++m_order;
    m_downloadingKey = key;
    m_downloadingMode = mode;
    m_progress = progress;
    m_merging = merging;
    emit changed();
}

void AudioPackService::stopDownload(const QString& key) {
    QList<CancelToken> fetching;
    for (const AudioDownloadMode mode : {AudioDownloadMode::lamp, AudioDownloadMode::full}) {
        const auto it = m_running.constFind(runKey(key, mode));
        if (it != m_running.cend() && !it->state.merging)
            fetching << it->cancel;
    }
    // The tokens are cancelled only after the loop, once m_running is no longer being iterated. A
    // download already merging is left to finish.
    for (const CancelToken& cancel : std::as_const(fetching))
        cancel.cancel();
}

void AudioPackService::endRunning(const QString& key, AudioDownloadMode mode) {
    // This does not emit changed; download emits it once it knows the outcome. m_progress is left
    // at its last value.
    m_running.remove(runKey(key, mode));
    m_downloadingKey.reset();
    m_downloadingMode.reset();
    m_merging = false;
}

QString AudioPackService::audioDirNow() {
    // The folder is made on first use and its path cached. A mkpath failure throws and leaves the
    // cache empty, so the next call tries again.
    if (!m_dirCache) {
        const QString dir = QDir(Platform::documentsDir()).filePath(QStringLiteral("audio"));
        if (!QDir().mkpath(dir))
            throw std::runtime_error("the audio folder cannot be made");
        m_dirCache = dir;
    }
    return *m_dirCache;
}

QCoro::Task<QString> AudioPackService::audioDir() {
    co_return audioDirNow();
}

QCoro::Task<std::optional<QString>> AudioPackService::localPath(QString key, AudioDownloadMode mode) {
    if (!isDone(key, mode))
        co_return std::nullopt;
    // When fileStem refuses the key, the path stays empty and the done mark is dropped the same
    // way as for a deleted file.
    const std::optional<QString> stem = RecordingManifest::fileStem(key, mode);
    const QString path = stem ? QDir(audioDirNow()).filePath(*stem + QStringLiteral(".mp3")) : QString();
    if (stem && QFileInfo(path).isFile())
        co_return path;
    // Deleted behind our back: not downloaded any more, so the bar offers the download again.
    doneSet(mode).remove(key);
    // A failure to store the shorter list is only logged. The in-memory mark is already gone, so
    // this session offers the download again.
    try {
        saveDone(mode);
    } catch (const std::exception& e) {
        qDebug().noquote() << "the downloaded recordings could not be saved:" << e.what();
    }
    emit changed();
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AudioPackService::download(RecordingEntry entry, AudioDownloadMode mode) {
    const LifeToken::Watch life = m_life.watch();
    // A done mark counts only once localPath finds the file. If the file is gone, localPath drops
    // the mark and the download goes ahead.
    if (isDone(entry.key, mode)) {
        const std::optional<QString> existing = co_await localPath(entry.key, mode);
        if (existing || !life.alive())
            co_return existing;
    }
    // A mode with no segments has nothing to fetch and ends without a log line.
    if (entry.segsFor(mode).isEmpty())
        co_return std::nullopt;
    const QString logHead =
        QStringLiteral("录音下载失败(") + entry.key + u'/' + audioModeLogName(mode) + QStringLiteral(")：");
    if (m_running.contains(runKey(entry.key, mode))) {
        qDebug().noquote() << logHead + QStringLiteral("这份录音正在下载");
        co_return std::nullopt;
    }
    const std::optional<QString> stem = RecordingManifest::fileStem(entry.key, mode);
    if (!stem) {
        qDebug().noquote() << logHead + QStringLiteral("录音键不能用作文件名");
        co_return std::nullopt;
    }
    // The token is stored before anything is awaited, so stopDownload can reach it at once. The
    // key leaves m_stopped so that wasStopped describes only this attempt.
    const CancelToken cancel;
    m_running[runKey(entry.key, mode)].cancel = cancel;
    m_stopped.remove(entry.key);
    setRunning(entry.key, mode, 0, false);

    std::optional<QString> path;
    QString error;
    try {
        path = co_await fetchAndJoin(entry, mode, *stem, cancel);
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    }
    // After the await the service may be gone, and returning here leaves m_running untouched.
    if (!life.alive())
        co_return std::nullopt;
    endRunning(entry.key, mode);
    if (!path) {
        // A cancelled fetch throws from fetchAndJoin. Its message is replaced here, and the key is
        // remembered for wasStopped.
        if (cancel.isCancelled()) {
            m_stopped.insert(entry.key);
            error = QStringLiteral("已停止");
        }
        qDebug().noquote() << logHead + error;
        emit changed();
        co_return std::nullopt;
    }
    // Only success sets progress to 1. Failures keep the last fraction reached.
    m_progress = 1;
    emit changed();
    co_return path;
}

QCoro::Task<std::optional<QString>> AudioPackService::fetchAndJoin(RecordingEntry entry,
                                                                   AudioDownloadMode mode, QString stem,
                                                                   CancelToken cancel) {
    const LifeToken::Watch life = m_life.watch();
    const QList<AudioSegment> segs = entry.segsFor(mode);
    const QString dir = audioDirNow();
    const QString partsDir = QDir(dir).filePath(stem);
    // Parts go in a folder named after the stem, inside the audio folder, so a later attempt finds
    // them again.
    if (!QDir().mkpath(partsDir))
        throw std::runtime_error("the parts folder cannot be made");
    QString base = co_await AccessService::getApiBase();
    if (!life.alive())
        co_return std::nullopt;
    // The trailing slash is dropped because each URL is built as base + "/" + the segment's URL.
    if (base.endsWith(u'/'))
        base.chop(1);
    // expected is at least 1, so the division never divides by zero. For example, three 1000-byte
    // parts with a listed total of 3000 report 1/3, 2/3 and then 1.
    const qint64 expected = std::max<qint64>(1, entry.bytesFor(mode));
    qint64 received = 0;
    QStringList parts;
    for (int i = 0; i < segs.size(); ++i) {
        // Cancellation is checked between parts. Within a part, the token carried by the request
        // covers the transfer.
        if (cancel.isCancelled())
            throw std::runtime_error("stopped");
        const AudioSegment& seg = segs[i];
        const QString partPath = QDir(partsDir).filePath(RecordingManifest::partFileName(i));
        parts << partPath;
        // A part complete from an earlier attempt is not fetched again.
        if (seg.bytes > 0 && QFileInfo(partPath).isFile() && QFileInfo(partPath).size() == seg.bytes) {
            received += seg.bytes;
            setRunning(entry.key, mode, double(received) / expected, false);
            continue;
        }
        const QString number = QString::number(i + 1);
        // A missing address matters only when a part must be fetched, so an attempt whose parts
        // are all on disk can still join.
        if (base.isEmpty())
            throw std::runtime_error(
                (QStringLiteral("第") + number + QStringLiteral("段没有服务地址")).toStdString());
        // Fetched under a name of its own and put in place only at its listed size, so a short or long
        // body never passes for a complete part.
        const QString fetched = partPath + QStringLiteral(".new");
        DownloadRequest request;
        request.cancel = cancel;
        request.url = base + u'/' + seg.url;
        request.targetPath = fetched;
        request.headersTimeout = kConnectLimit;
        request.inactivityTimeout = kSilenceLimit;
        request.totalTimeout.reset();
        request.resume = true; // a body cut off goes on from where it stopped next time
        request.maxBytes = seg.bytes > 0 ? std::optional<qint64>(seg.bytes) : std::nullopt;
        const QString key = entry.key;
        // received is captured by value, meaning the bytes before this part, and the part's
        // running count is added to it. For example, 2000 earlier bytes plus 500 of this part over
        // 4000 shows 0.625.
        request.onProgress = [this, life, key, mode, received, expected](qint64 got, qint64) {
            if (life.alive())
                setRunning(key, mode, double(received + got) / expected, false);
        };
        const DownloadResult result = co_await Platform::http().download(request);
        if (!life.alive())
            co_return std::nullopt;
        // An HTTP failure is reported with its status code. Other failures use the client's error
        // text.
        if (result.failure == DownloadResult::Failure::Http)
            throw std::runtime_error(
                (QStringLiteral("第") + number + QStringLiteral("段 HTTP ") + QString::number(result.status))
                    .toStdString());
        if (!result.ok())
            throw std::runtime_error(
                (QStringLiteral("第") + number + QStringLiteral("段 ") + result.errorText).toStdString());
        // A wrong size deletes the .new file, so the next attempt does not resume from it. A
        // segment with no listed size is accepted at any length.
        if (seg.bytes > 0 && result.bytes != seg.bytes) {
            QFile::remove(fetched);
            throw std::runtime_error(
                (QStringLiteral("第") + number + QStringLiteral("段字节数不符")).toStdString());
        }
        // The old part is removed first because QFile::rename does not overwrite an existing file.
        QFile::remove(partPath);
        if (!QFile::rename(fetched, partPath))
            throw std::runtime_error(
                (QStringLiteral("第") + number + QStringLiteral("段落盘失败")).toStdString());
        received += result.bytes;
        setRunning(entry.key, mode, double(received) / expected, false);
    }

    if (cancel.isCancelled())
        throw std::runtime_error("stopped");
    // With merging set, stopDownload no longer cancels this download.
    setRunning(entry.key, mode, double(received) / expected, true);
    const QString target = QDir(dir).filePath(stem + QStringLiteral(".mp3"));
    // Off the UI thread: the window shows the join and answers while a long recording is written.
    const std::optional<QString> error =
        co_await AudioPackJoin::joinAside(&m_joins, this, parts, target, entry.bytesFor(mode));
    if (!life.alive())
        co_return std::nullopt;
    if (error)
        throw std::runtime_error(error->toStdString());
    QDir(partsDir).removeRecursively(); // a failure leaves the parts, nothing more
    // The done mark is recorded and saved only once the joined file is in place.
    doneSet(mode).insert(entry.key);
    saveDone(mode);
    co_return target;
}

AudioPlayer& AudioPackService::player() {
    if (!m_player) {
        // The player is made on first use, and its signals are connected once, here.
        m_player = Platform::audio().create();
        _bindHooks();
    }
    return *m_player;
}

void AudioPackService::_bindHooks() {
    // Each connection uses this as its context, so Qt stops calling the lambdas once the service
    // is destroyed. Negative times from the player are raised to 0.
    connect(m_player.get(), &AudioPlayer::durationChanged, this, [this](qint64 ms) {
        m_duration = std::max<qint64>(0, ms);
        emit playbackMoved();
        emit changed();
    });
    connect(m_player.get(), &AudioPlayer::positionChanged, this, [this](qint64 ms) {
        m_position = std::max<qint64>(0, ms);
        emit playbackMoved();
    });
    connect(m_player.get(), &AudioPlayer::completed, this, [this] {
        // At the end, the position is pinned to the duration and the playing key cleared.
        // m_loadedKey stays, so the bar still shows the finished file.
        m_position = m_duration;
        m_playingKey.reset();
        m_playingMode.reset();
        emit playbackMoved();
        emit changed();
    });
    connect(m_player.get(), &AudioPlayer::stateChanged, this, [this] { emit changed(); });
    connect(m_player.get(), &AudioPlayer::failed, this, [this](const QString& message) {
        qDebug().noquote() << QStringLiteral("录音播放失败：") + message;
        m_playingKey.reset();
        m_playingMode.reset();
        // A failure clears m_loadedKey as well, so no bar keeps showing a file the player could
        // not play.
        m_loadedKey.reset();
        emit changed();
    });
}

QCoro::Task<void> AudioPackService::playPause(RecordingEntry entry, AudioDownloadMode mode) {
    const LifeToken::Watch life = m_life.watch();
    AudioPlayer& p = player();
    // A recording that is not downloaded, or whose file is gone, does nothing.
    const std::optional<QString> path = co_await localPath(entry.key, mode);
    if (!path || !life.alive())
        co_return;
    // Only the same key and mode count as the same recording. A finished recording has no playing
    // key, so it falls through to the last branch and starts again.
    const bool same = m_playingKey == entry.key && m_playingMode == mode;
    if (same && p.state() == AudioPlayer::State::Playing) {
        p.pause();
    } else if (same && p.state() == AudioPlayer::State::Paused) {
        p.resume();
    } else {
        // The old file is stopped and the position and duration reset before play, so the bar does
        // not show the previous recording's numbers.
        p.stop();
        m_playingKey = entry.key;
        m_loadedKey = entry.key;
        m_playingMode = mode;
        m_position = 0;
        m_duration = 0;
        emit playbackMoved();
        emit changed();
        p.play(*path);
    }
    emit changed();
}

QCoro::Task<void> AudioPackService::stopAll() {
    if (m_player)
        m_player->stop();
    m_playingKey.reset();
    m_playingMode.reset();
    // Unlike a natural end, this also clears m_loadedKey, so no bar keeps a loaded file.
    // m_duration is left as it was.
    m_loadedKey.reset();
    m_position = 0;
    emit playbackMoved();
    emit changed();
    co_return;
}

void AudioPackService::seek(qint64 ms) {
    if (m_player)
        m_player->seek(std::max<qint64>(0, ms));
}

bool AudioPackService::isPlaying() const {
    return m_player && m_player->state() == AudioPlayer::State::Playing;
}

} // namespace lumavo
