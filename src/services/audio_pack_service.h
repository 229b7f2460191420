#pragma once

#include "core/async.h"
#include "core/recording_manifest.h"
#include "platform/audio_player.h"
#include "platform/cancel_token.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QThreadPool>
#include <chrono>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// The recorded readings of the pages: which page has which parts (the packaged manifest), their download
// into the audio folder of the user's documents, the join into one MP3 file with its size check, the
// pages already downloaded, and playback. One per process; `changed` tells the audio mode bars.
//
// Downloads run per (key, mode): a second one for a pair already downloading is refused, and each keeps
// its own progress (downloadOf), besides the last-changed one the fields below follow. A transfer has no
// time limit of its own while bytes keep coming, so the user can stop a page's download (stopDownload);
// what it fetched stays for the next one. The parts are joined off the UI thread.
class AudioPackService : public QObject {
    Q_OBJECT
public:
    static AudioPackService& instance();
    AudioPackService();
    ~AudioPackService() override;

    static inline const QString kManifestPath = QStringLiteral("assets/data/recordings_manifest.json");
    static inline const QString kDoneFullKey = QStringLiteral("lmv_audio_done_full");
    static inline const QString kDoneLampKey = QStringLiteral("lmv_audio_done_lamp");
    // A part's limits: until the reply headers, and the longest silence while its body arrives.
    static constexpr std::chrono::milliseconds kConnectLimit{25000};
    static constexpr std::chrono::milliseconds kSilenceLimit{30000};

    QCoro::Task<void> loadManifest();
    // The entry whose key is stageId + "#" + sectionId (the first of several); none without one.
    std::optional<RecordingEntry> entryFor(const QString& stageId, const QString& sectionId) const;
    bool isDone(const QString& key, AudioDownloadMode mode) const;
    // The store was cleared: no recording counts as downloaded any more (the files stay where they are).
    void forgetDoneMarks();
    // Downloads and joins a recording; its path, or none when nothing was downloaded.
    QCoro::Task<std::optional<QString>> download(RecordingEntry entry, AudioDownloadMode mode);
    QCoro::Task<QString> audioDir();
    // The joined file of a downloaded recording; none when not downloaded, or when its file is gone
    // (its done mark is then dropped, so it can be downloaded again).
    QCoro::Task<std::optional<QString>> localPath(QString key, AudioDownloadMode mode);
    // Plays, pauses or resumes the recording.
    QCoro::Task<void> playPause(RecordingEntry entry, AudioDownloadMode mode);
    // Stops whatever recording plays, whichever page started it.
    QCoro::Task<void> stopAll();
    void seek(qint64 ms);
    bool isPlaying() const;

    struct Download {
        AudioDownloadMode mode = AudioDownloadMode::full;
        double progress = 0; // 0 to 1
        bool merging = false;
    };
    // The download of this key that changed last; none when the key is not downloading.
    std::optional<Download> downloadOf(const QString& key) const;
    // Stops the key's downloads that are still fetching (a join under way finishes); each then ends
    // without a recording, keeping its parts for the next try.
    void stopDownload(const QString& key);
    // The key's last download was stopped by stopDownload, and none has started since.
    bool wasStopped(const QString& key) const { return m_stopped.contains(key); }

    bool loaded() const { return m_loaded; }
    const QList<RecordingEntry>& lessons() const { return m_lessons; }
    std::optional<QString> downloadingKey() const { return m_downloadingKey; }
    std::optional<AudioDownloadMode> downloadingMode() const { return m_downloadingMode; }
    double progress() const { return m_progress; }
    bool merging() const { return m_merging; }
    std::optional<QString> playingKey() const { return m_playingKey; }
    std::optional<AudioDownloadMode> playingMode() const { return m_playingMode; }
    // The page whose recording the player holds: as playingKey, but kept after the end of the file, so
    // its bar still shows the end.
    std::optional<QString> loadedKey() const { return m_loadedKey; }
    qint64 position() const { return m_position; }
    qint64 duration() const { return m_duration; }

signals:
    void changed();
    // The playback position or the loaded file's length moved.
    void playbackMoved();

private:
    struct Running {
        Download state;
        quint64 order = 0; // which of a key's downloads changed last
        CancelToken cancel;
    };
    QCoro::Task<std::optional<QString>> fetchAndJoin(RecordingEntry entry, AudioDownloadMode mode,
                                                     QString stem, CancelToken cancel);
    QSet<QString>& doneSet(AudioDownloadMode mode);
    void saveDone(AudioDownloadMode mode);
    void setRunning(const QString& key, AudioDownloadMode mode, double progress, bool merging);
    void endRunning(const QString& key, AudioDownloadMode mode);
    QString audioDirNow();
    AudioPlayer& player();
    void _bindHooks();

    QList<RecordingEntry> m_lessons;
    bool m_loaded = false;
    QSet<QString> m_doneFull, m_doneLamp;
    std::optional<QString> m_downloadingKey;
    std::optional<AudioDownloadMode> m_downloadingMode;
    double m_progress = 0;
    bool m_merging = false;
    QHash<QString, Running> m_running; // by key and mode
    quint64 m_order = 0;
    std::unique_ptr<AudioPlayer> m_player; // made on first play
    std::optional<QString> m_playingKey;
    std::optional<AudioDownloadMode> m_playingMode;
    std::optional<QString> m_loadedKey;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    std::optional<QString> m_dirCache;
    QSet<QString> m_stopped; // keys whose last download the user stopped
    LifeToken m_life;
    // The joins; its destructor, run first, waits for one under way.
    QThreadPool m_joins;
};

} // namespace lumavo
