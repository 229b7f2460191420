#pragma once

#include "core/async.h"
#include "core/json_util.h"
#include "core/recording_manifest.h"
#include "core/tts_status.h"
#include "ui/card.h"

#include <QString>
#include <functional>
#include <optional>
#include <qcoro/qcorotask.h>

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QSlider;
class QToolButton;

namespace lumavo {

// The card a readable page carries above its text: hear the page as a recording (download once, then
// play offline) or by automatic read-aloud, remember that choice per page (its read-aloud owner key), show
// the download, the playback or the read-aloud, and open content feedback for the page.
//
// The views are built once and changed in place on every status of the speech driver and every change of
// the audio-pack service, so a click never lands on a button that was just replaced.
class AudioModeBar : public Card {
    Q_OBJECT
public:
    enum class AudioMode { recording, auto_ };
    struct Options {
        // Runs instead of the bar's own start (the reader's, which reports its own result).
        std::function<QCoro::Task<std::optional<QString>>()> onAuto;
        // What the bar reads aloud itself; with neither this nor onAuto only recordings are offered.
        std::optional<QString> speechText;
    };

    AudioModeBar(QString stageId, QString sectionId, QString autoLabel, Options options = {},
                 QWidget* parent = nullptr);
    ~AudioModeBar() override;

    static inline const QString kModePrefix = QStringLiteral("lmv_audio_mode_");
    static constexpr int kSnackMs = 6000;

    QString key() const { return m_key; }
    AudioMode mode() const { return _mode; }
    bool ttsAvailable() const { return _ttsAvailable; }
    const std::optional<RecordingEntry>& entry() const { return _entry; }

    // "第 i/n 段" for the piece being read, never past the total.
    static QString counterText(const TtsStatus& status);
    // 65 s → "01:05", 3725 s → "1:02:05".
    static QString _fmt(qint64 ms);
    // Bytes as megabytes with one decimal: "1.9".
    static QString megabytes(qint64 bytes);

    void _setMode(AudioMode mode);

private:
    void _restore();
    QCoro::Task<void> _loadEntry();
    void _resolveDefault();
    QCoro::Task<void> _startAuto();
    QCoro::Task<void> _retry();
    QCoro::Task<void> _download(AudioDownloadMode mode);
    QCoro::Task<void> _play(AudioDownloadMode mode);
    void openFeedback();
    void refresh();
    void refreshAuto(const TtsStatus& s);
    void refreshRecording();
    void refreshProgress();
    void seekTo(int sliderValue);

    void buildSelector();
    void buildAutoView();
    void buildRecordingView();

    QString m_stageId, m_sectionId, m_key, m_autoLabel;
    Options m_options;
    bool _ttsAvailable = false;
    AudioMode _mode = AudioMode::auto_;
    std::optional<RecordingEntry> _entry;
    bool _restored = false;
    bool _chosen = false;

    QButtonGroup* m_segments = nullptr;
    QPushButton* m_recordingSegment = nullptr;
    QPushButton* m_autoSegment = nullptr;
    QToolButton* m_feedback = nullptr;
    QLabel* m_sourceNote = nullptr;

    QWidget* m_autoView = nullptr;
    QWidget* m_autoError = nullptr;
    QLabel* m_autoErrorText = nullptr;
    QWidget* m_autoRunning = nullptr;
    QPushButton* m_pauseResume = nullptr;
    QLabel* m_counter = nullptr;
    QWidget* m_autoIdle = nullptr;
    QPushButton* m_start = nullptr;
    QLabel* m_autoNote = nullptr;

    QWidget* m_recordingView = nullptr;
    QLabel* m_manifestLoading = nullptr;
    QWidget* m_noEntry = nullptr;
    QWidget* m_downloading = nullptr;
    QProgressBar* m_downloadBar = nullptr;
    QLabel* m_downloadText = nullptr;
    QPushButton* m_stopDownload = nullptr;
    QLabel* m_stoppedNote = nullptr;
    QWidget* m_offer = nullptr;
    QPushButton* m_lampDownload = nullptr;
    QPushButton* m_fullDownload = nullptr;
    QWidget* m_playerView = nullptr;
    QPushButton* m_play = nullptr;
    QLabel* m_offline = nullptr;
    QPushButton* m_moreFull = nullptr;
    QSlider* m_slider = nullptr;
    QLabel* m_positionText = nullptr;
    QLabel* m_durationText = nullptr;

    LifeToken m_life; // reset first thing in the destructor
};

// A guide page's speech text: its "title" and "content", then each section's, each trimmed and followed
// by "\n" when not empty; an empty text for none.
QString buildSimpleSpeechText(const Json* map);

} // namespace lumavo
