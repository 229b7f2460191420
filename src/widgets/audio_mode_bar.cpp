/*
 * Lets a page's reader choose, for one stage and section, between downloaded recordings and the
 * device's own read-aloud, and shows the controls of whichever is chosen. The constructor builds a
 * selector row, a read-aloud view and a recording view once; refresh() and its helpers then only
 * set texts and visibility from the mode, TtsService's status and AudioPackService's state, whose
 * signals call them again. User actions run as detached coroutines that check m_life after each
 * await, so a bar destroyed meanwhile is not touched. The mode is restored from preferences under
 * the page's key, and until the user picks one, the manifest entry may turn the default to
 * recordings.
 */
#include "widgets/audio_mode_bar.h"

#include "core/json.h"
#include "core/text_util.h"
#include "platform/platform.h"
#include "platform/preferences_store.h"
#include "services/audio_pack_service.h"
#include "services/tts_service.h"
#include "ui/buttons.h"
#include "ui/flow_layout.h"
#include "ui/icons.h"
#include "ui/snack_bar.h"
#include "widgets/feedback_sheet.h"

#include <QButtonGroup>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace lumavo {

namespace {

// Both the position slider and the download bar use this resolution: a fraction becomes steps as
// fraction × 1000, so 30 s into 120 s is 250.
constexpr int kSliderSteps = 1000;
const QColor kAccent(0xFF8B7355);
const QColor kError(0xFFC62828);

// Plain text format shows service and manifest text literally. A default (invalid) color leaves
// the palette as it is.
QLabel* plainLabel(const QString& text, const char* name, int px, const QColor& color = {}) {
    auto* l = new QLabel(text);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    QFont f = l->font();
    f.setPixelSize(px);
    l->setFont(f);
    if (color.isValid()) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
    return l;
}

// Raised buttons get a white icon and all others the accent; an empty icon name adds no icon.
QPushButton* button(const QString& text, ButtonRole role, const char* name, QStringView icon = {}) {
    QPushButton* b = makeButton(text, role);
    b->setObjectName(QLatin1String(name));
    b->setCursor(Qt::PointingHandCursor);
    if (!icon.isEmpty())
        b->setIcon(Icons::icon(icon, role == ButtonRole::Raised ? QColor(Qt::white) : kAccent));
    return b;
}

// A named, margin-free widget holding a new layout of type `Made`, handed back through `layout`.
template <class Made, class Held> QWidget* holder(const char* name, Held** layout, int spacing) {
    auto* w = new QWidget;
    w->setObjectName(QLatin1String(name));
    auto* l = new Made(w);
    l->setContentsMargins(0, 0, 0, 0);
    // A negative spacing keeps the layout's own default; flow() passes -1 for that.
    if (spacing >= 0)
        l->setSpacing(spacing);
    *layout = l;
    return w;
}

QWidget* row(const char* name, QBoxLayout** layout) {
    return holder<QHBoxLayout>(name, layout, 8);
}

// A row of buttons that wraps in a narrow window.
QWidget* flow(const char* name, QLayout** layout) {
    return holder<FlowLayout>(name, layout, -1);
}

QWidget* column(const char* name, QBoxLayout** layout) {
    return holder<QVBoxLayout>(name, layout, 8);
}

} // namespace

AudioModeBar::AudioModeBar(QString stageId, QString sectionId, QString autoLabel, Options options,
                           QWidget* parent)
    : Card(parent), m_stageId(std::move(stageId)), m_sectionId(std::move(sectionId)),
      m_key(m_stageId + u'#' + m_sectionId), m_autoLabel(std::move(autoLabel)),
      m_options(std::move(options)) {
    setObjectName(u"audioModeBar"_s);
    // Read-aloud counts as available when either a handler or a speech text was given. It must be
    // set before buildSelector(), which adds the read-aloud segment only then.
    _ttsAvailable = bool(m_options.onAuto) || m_options.speechText.has_value();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 12, 14, 12);
    layout->setSpacing(10);
    // The build steps add to the card's layout through layout(), so this order is the
    // top-to-bottom order: selector, source note, read-aloud view, recording view.
    buildSelector();
    m_sourceNote = plainLabel({}, "audioSourceNote", 12, QColor(0xFFE65100));
    layout->addWidget(m_sourceNote);
    buildAutoView();
    buildRecordingView();

    connect(&TtsService::instance(), &TtsService::statusChanged, this, &AudioModeBar::refreshAuto);
    AudioPackService& packs = AudioPackService::instance();
    connect(&packs, &AudioPackService::changed, this, &AudioModeBar::refreshRecording);
    connect(&packs, &AudioPackService::playbackMoved, this, &AudioModeBar::refreshProgress);

    // The saved mode is restored before the first refresh so the bar opens in it; the manifest
    // load is started without waiting, and its end refreshes again.
    _restore();
    refresh();
    detach(_loadEntry(), "the recordings manifest");
}

AudioModeBar::~AudioModeBar() {
    // Resetting the token first makes every coroutine that resumes after this see life.alive()
    // false and return before touching widgets.
    m_life.reset();
    // Leaving a page stops its own read-aloud; a recording that plays goes on.
    if (Platform::installed())
        TtsService::instance().stopIf(m_key);
}

void AudioModeBar::buildSelector() {
    QBoxLayout* line = nullptr;
    QWidget* selector = row("audioModeRow", &line);
    // Button ids are AudioMode values, so refresh() checks the current mode's button by id.
    m_segments = new QButtonGroup(this);
    m_segments->setExclusive(true);
    auto segment = [&](const QString& text, QStringView icon, const char* name, AudioMode mode) {
        QPushButton* b = button(text, ButtonRole::Outlined, name, icon);
        b->setCheckable(true);
        m_segments->addButton(b, int(mode));
        line->addWidget(b);
        return b;
    };
    m_recordingSegment = segment(u"完整录音"_s, u"headphones", "recordingSegment", AudioMode::recording);
    if (_ttsAvailable) {
        m_autoSegment = segment(u"自动朗读"_s, u"record_voice_over", "autoSegment", AudioMode::auto_);
        // Pressing the segment already chosen is no change and stops nothing.
        connect(m_segments, &QButtonGroup::idClicked, this, [this](int id) {
            // Every id other than the recording one counts as read-aloud.
            const AudioMode mode = id == int(AudioMode::recording) ? AudioMode::recording : AudioMode::auto_;
            if (mode != _mode)
                _setMode(mode);
        });
    } else {
        // Recordings are all there is: the one segment takes no input.
        m_recordingSegment->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Without read-aloud the group has one button and no idClicked handler, so the mode can
        // only be the recording one set in _restore().
        m_recordingSegment->setFocusPolicy(Qt::NoFocus);
    }
    // The stretch pushes the feedback button to the row's right end.
    line->addStretch(1);
    m_feedback = new QToolButton;
    m_feedback->setObjectName(u"audioFeedbackButton"_s);
    m_feedback->setToolTip(u"报错 / 反馈"_s);
    m_feedback->setAutoRaise(true);
    m_feedback->setCursor(Qt::PointingHandCursor);
    m_feedback->setIcon(Icons::icon(u"feedback", kAccent));
    connect(m_feedback, &QToolButton::clicked, this, &AudioModeBar::openFeedback);
    line->addWidget(m_feedback);
    layout()->addWidget(selector);
}

void AudioModeBar::buildAutoView() {
    QBoxLayout* col = nullptr;
    m_autoView = column("autoView", &col);

    QBoxLayout* errorLine = nullptr;
    m_autoError = row("autoErrorBox", &errorLine);
    // Without auto-fill the palette's Window color would not be painted behind the error row.
    m_autoError->setAutoFillBackground(true);
    QPalette errorPalette = m_autoError->palette();
    errorPalette.setColor(QPalette::Window, QColor(0xFFFFEBEE));
    m_autoError->setPalette(errorPalette);
    errorLine->setContentsMargins(10, 8, 10, 8);
    m_autoErrorText = plainLabel({}, "autoErrorText", 13, kError);
    errorLine->addWidget(m_autoErrorText, 1);
    QPushButton* retry = button(u"再试一次"_s, ButtonRole::Text, "autoRetryButton", u"refresh");
    // A retry first refreshes the voices, then starts read-aloud as the start button does.
    connect(retry, &QPushButton::clicked, this, [this] { detach(_retry(), "retrying read-aloud"); });
    errorLine->addWidget(retry);
    col->addWidget(m_autoError);

    QLayout* runLine = nullptr;
    m_autoRunning = flow("autoRunning", &runLine);
    m_pauseResume = button({}, ButtonRole::Raised, "autoPauseResume");
    connect(m_pauseResume, &QPushButton::clicked, this, [] {
        // Pause or resume is chosen from the service's status at click time, not from the button's
        // text.
        TtsService& tts = TtsService::instance();
        if (tts.status().paused)
            detach(tts.resume(), "resuming read-aloud");
        else
            detach(tts.pause(), "pausing read-aloud");
    });
    runLine->addWidget(m_pauseResume);
    m_counter = plainLabel({}, "autoCounter", 13);
    // Kept on one line so the flow layout moves the counter as a whole.
    m_counter->setWordWrap(false);
    runLine->addWidget(m_counter);
    QPushButton* stop = button(u"停止"_s, ButtonRole::Text, "autoStopButton");
    // Passes this page's key, as the destructor does, so only this page's read-aloud is stopped.
    connect(stop, &QPushButton::clicked, this, [this] { TtsService::instance().stopIf(m_key); });
    runLine->addWidget(stop);
    col->addWidget(m_autoRunning);

    QBoxLayout* idleLine = nullptr;
    m_autoIdle = row("autoIdle", &idleLine);
    m_start = button(m_autoLabel, ButtonRole::Raised, "autoStartButton", u"record_voice_over");
    connect(m_start, &QPushButton::clicked, this, [this] { detach(_startAuto(), "starting read-aloud"); });
    idleLine->addWidget(m_start);
    m_autoNote = plainLabel({}, "autoNote", 12, QColor(0xFF888888));
    idleLine->addWidget(m_autoNote, 1);
    col->addWidget(m_autoIdle);
    layout()->addWidget(m_autoView);
}

void AudioModeBar::buildRecordingView() {
    QBoxLayout* col = nullptr;
    m_recordingView = column("recordingView", &col);

    // refreshRecording() shows this only while the manifest is not loaded and no entry is known.
    m_manifestLoading = plainLabel(u"录音清单加载中…"_s, "manifestLoading", 13);
    col->addWidget(m_manifestLoading);

    QBoxLayout* noEntryLine = nullptr;
    m_noEntry = row("noRecording", &noEntryLine);
    noEntryLine->addWidget(Icons::label(u"info_outline", 18, kAccent));
    noEntryLine->addWidget(plainLabel(u"这一里暂无录音，可用「自动朗读」收听"_s, "noRecordingText", 13), 1);
    QPushButton* toAuto = button(u"切换"_s, ButtonRole::Text, "switchToAutoButton");
    // Goes through _setMode(), so the choice is saved and playback stops, as with the selector.
    connect(toAuto, &QPushButton::clicked, this, [this] { _setMode(AudioMode::auto_); });
    noEntryLine->addWidget(toAuto);
    col->addWidget(m_noEntry);

    QBoxLayout* downloadCol = nullptr;
    m_downloading = column("downloadingView", &downloadCol);
    m_downloadBar = new QProgressBar;
    m_downloadBar->setObjectName(u"downloadProgress"_s);
    m_downloadBar->setTextVisible(false);
    m_downloadBar->setFixedHeight(6);
    downloadCol->addWidget(m_downloadBar);
    QBoxLayout* downloadLine = nullptr;
    QWidget* downloadRow = row("downloadRow", &downloadLine);
    m_downloadText = plainLabel({}, "downloadText", 12);
    downloadLine->addWidget(m_downloadText, 1);
    // A transfer has no time limit while bytes come, however slowly: the user ends it here.
    m_stopDownload = button(u"停止下载"_s, ButtonRole::Text, "stopDownloadButton", u"stop");
    // The download is keyed by this page; the bar keeps showing the service's state afterwards
    // through its changed signal.
    connect(m_stopDownload, &QPushButton::clicked, this,
            [this] { AudioPackService::instance().stopDownload(m_key); });
    downloadLine->addWidget(m_stopDownload);
    downloadCol->addWidget(downloadRow);
    col->addWidget(m_downloading);

    m_stoppedNote = plainLabel(u"下载已停止。已下好的部分会保留，再点下载会接着下。"_s, "downloadStopped", 12,
                               QColor(0xFF888888));
    col->addWidget(m_stoppedNote);

    QLayout* offerLine = nullptr;
    m_offer = flow("downloadOffer", &offerLine);
    // Its text and visibility are set in refreshRecording(); it is hidden when the entry has no
    // lamp segments.
    m_lampDownload = button({}, ButtonRole::Raised, "lampDownloadButton", u"file_download");
    connect(m_lampDownload, &QPushButton::clicked, this,
            [this] { detach(_download(AudioDownloadMode::lamp), "downloading a recording"); });
    offerLine->addWidget(m_lampDownload);
    m_fullDownload = button({}, ButtonRole::Text, "fullDownloadButton");
    connect(m_fullDownload, &QPushButton::clicked, this,
            [this] { detach(_download(AudioDownloadMode::full), "downloading a recording"); });
    offerLine->addWidget(m_fullDownload);
    QPushButton* skip = button(u"不下载，用自动朗读"_s, ButtonRole::Text, "skipDownloadButton");
    connect(skip, &QPushButton::clicked, this, [this] { _setMode(AudioMode::auto_); });
    offerLine->addWidget(skip);
    col->addWidget(m_offer);

    QBoxLayout* playerCol = nullptr;
    m_playerView = column("playerView", &playerCol);
    QLayout* playLine = nullptr;
    QWidget* playRow = flow("playRow", &playLine);
    m_play = button({}, ButtonRole::Raised, "playButton");
    connect(m_play, &QPushButton::clicked, this, [this] {
        // Plays the full recording when it is downloaded and the lamp one otherwise, the same
        // choice refreshRecording() uses for the button's label.
        const AudioDownloadMode mode = AudioPackService::instance().isDone(m_key, AudioDownloadMode::full)
                                           ? AudioDownloadMode::full
                                           : AudioDownloadMode::lamp;
        detach(_play(mode), "playing a recording");
    });
    playLine->addWidget(m_play);
    QPushButton* stop = button(u"停止"_s, ButtonRole::Text, "stopPlaybackButton");
    connect(stop, &QPushButton::clicked, this,
            [] { detach(AudioPackService::instance().stopAll(), "stopping recordings"); });
    playLine->addWidget(stop);
    m_offline = plainLabel({}, "offlineLabel", 12, QColor(0xFF6B8E6B));
    m_offline->setWordWrap(false);
    playLine->addWidget(m_offline);
    playerCol->addWidget(playRow);
    m_moreFull = button({}, ButtonRole::Text, "moreFullButton");
    connect(m_moreFull, &QPushButton::clicked, this,
            [this] { detach(_download(AudioDownloadMode::full), "downloading a recording"); });
    playerCol->addWidget(m_moreFull, 0, Qt::AlignLeft);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(u"positionSlider"_s);
    m_slider->setRange(0, kSliderSteps);
    // A drag only seeks on release, so playback is not moved at every step of it.
    connect(m_slider, &QSlider::sliderReleased, this, [this] { seekTo(m_slider->value()); });
    // When actionTriggered fires the slider position already holds the action's result while the
    // value does not yet, hence sliderPosition() here.
    connect(m_slider, &QSlider::actionTriggered, this, [this](int action) {
        // Clicks and keys move the slider at once; a drag seeks when it is let go.
        if (action != QAbstractSlider::SliderMove)
            seekTo(m_slider->sliderPosition());
    });
    playerCol->addWidget(m_slider);
    QBoxLayout* timeLine = nullptr;
    QWidget* times = row("playbackTimes", &timeLine);
    m_positionText = plainLabel({}, "positionText", 11);
    m_durationText = plainLabel({}, "durationText", 11);
    m_positionText->setWordWrap(false);
    m_durationText->setWordWrap(false);
    timeLine->addWidget(m_positionText);
    timeLine->addStretch(1);
    timeLine->addWidget(m_durationText);
    playerCol->addWidget(times);
    col->addWidget(m_playerView);
    layout()->addWidget(m_recordingView);
}

// --- Mode

void AudioModeBar::_restore() {
    // A stored value other than the two names, or none, keeps the initial mode and leaves _chosen
    // false, so the manifest may still pick the default.
    const std::optional<QString> saved = Platform::prefs().getString(kModePrefix + m_key);
    if (saved == u"recording") {
        _mode = AudioMode::recording;
        _chosen = true;
    } else if (saved == u"auto") {
        _mode = AudioMode::auto_;
        _chosen = true;
    }
    // Without read-aloud the saved choice is overridden, whatever it was.
    if (!_ttsAvailable)
        _mode = AudioMode::recording;
    // _resolveDefault() does nothing before this flag is set.
    _restored = true;
    _resolveDefault();
}

QCoro::Task<void> AudioModeBar::_loadEntry() {
    // The watch is taken before the await; only it tells whether the bar still exists afterwards.
    const LifeToken::Watch life = m_life.watch();
    co_await AudioPackService::instance().loadManifest();
    if (!life.alive())
        co_return;
    // An empty result means this section has no recording; the views then offer read-aloud.
    _entry = AudioPackService::instance().entryFor(m_stageId, m_sectionId);
    _resolveDefault();
    refresh();
}

void AudioModeBar::_resolveDefault() {
    // Only a default read-aloud mode, never one the user chose or restored, is turned to
    // recordings, and only once the entry is known.
    if (!_ttsAvailable || _chosen || _mode != AudioMode::auto_ || !_restored || !_entry)
        return;
    const AudioPackService& packs = AudioPackService::instance();
    // An entry with source text (which read-aloud skips) or any finished download makes recordings
    // the better default.
    if (_entry->hasSource || packs.isDone(_entry->key, AudioDownloadMode::full) ||
        packs.isDone(_entry->key, AudioDownloadMode::lamp))
        _mode = AudioMode::recording;
}

void AudioModeBar::_setMode(AudioMode mode) {
    _mode = mode;
    // Marking the mode as chosen stops a later manifest load from changing it back.
    _chosen = true;
    refresh();
    // A failed save is only logged; the new mode still applies for this bar.
    try {
        Platform::prefs().setString(kModePrefix + m_key,
                                    mode == AudioMode::recording ? u"recording"_s : u"auto"_s);
    } catch (const std::exception& e) {
        qDebug().noquote() << "the audio mode could not be saved:" << e.what();
    }
    // Leaving either mode silences both this page's read-aloud and all recordings, so nothing
    // keeps sounding from the mode left.
    if (_ttsAvailable)
        TtsService::instance().stopIf(m_key);
    detach(AudioPackService::instance().stopAll(), "stopping recordings");
}

void AudioModeBar::openFeedback() {
    // Feedback on recordings is filed as pronunciation, on read-aloud as a typo.
    const FeedbackKind kind =
        _mode == AudioMode::recording ? FeedbackKind::pronunciation : FeedbackKind::typo;
    detach(FeedbackSheet::show(this, m_sectionId, m_stageId, kind), "the feedback sheet");
}

// --- Read-aloud

QCoro::Task<void> AudioModeBar::_startAuto() {
    const LifeToken::Watch life = m_life.watch();
    // Recordings are stopped first so they do not play over the read-aloud.
    co_await AudioPackService::instance().stopAll();
    if (!life.alive())
        co_return;
    // A given handler replaces the built-in speaking, message included.
    if (m_options.onAuto) {
        co_await m_options.onAuto();
    } else {
        const QString text = m_options.speechText.value_or(QString());
        // The result starts as the nothing-to-read message, which a blank text keeps: speech text
        // "  " shows it. Otherwise start()'s result replaces it, and an empty one shows no snack
        // bar.
        std::optional<QString> result = u"这一页暂时没有可朗读的内容"_s;
        if (!text::isBlank(text))
            result = co_await TtsService::instance().start(m_key, text);
        if (result && life.alive())
            SnackBar::show(this, *result, kSnackMs);
    }
    if (life.alive())
        refresh();
}

QCoro::Task<void> AudioModeBar::_retry() {
    const LifeToken::Watch life = m_life.watch();
    co_await TtsService::instance().refreshVoices();
    if (!life.alive())
        co_return;
    co_await _startAuto();
}

QString AudioModeBar::counterText(const TtsStatus& s) {
    // index is zero-based: index 2 of total 5 shows 3/5; index -1 shows 0, and an index past the
    // end is held at the total.
    const int shown = std::clamp(s.index + 1, 0, std::max(0, s.total));
    return u"第 %1/%2 段"_s.arg(shown).arg(s.total);
}

void AudioModeBar::refreshAuto(const TtsStatus& s) {
    const bool ours = s.owner == m_key;
    // A message while another page owns the status shows the error row; this page's own run is
    // shown as running instead.
    const bool failedElsewhere = s.message && !s.message->isEmpty() && !ours;
    m_autoError->setVisible(failedElsewhere);
    if (failedElsewhere)
        m_autoErrorText->setText(u"自动朗读暂不可用："_s + *s.message);
    // Exactly one of the error row, the running row and the idle row is visible.
    m_autoRunning->setVisible(!failedElsewhere && ours);
    m_autoIdle->setVisible(!failedElsewhere && !ours);
    if (ours) {
        m_pauseResume->setText(s.paused ? u"继续朗读"_s : u"暂停朗读"_s);
        m_pauseResume->setIcon(Icons::icon(s.paused ? u"play_arrow" : u"pause", Qt::white));
        m_counter->setText(counterText(s));
    }
    m_autoNote->setText(_entry && _entry->hasSource ? u"不下载音频；含原文处手机会跳过原文，只念转写"_s
                                                    : u"不下载音频，用手机自带语音朗读"_s);
}

// --- Recordings

QString AudioModeBar::megabytes(qint64 bytes) {
    // Binary megabytes with one decimal: 5,242,880 bytes gives "5.0".
    return QString::number(double(bytes) / 1024 / 1024, 'f', 1);
}

QString AudioModeBar::_fmt(qint64 ms) {
    // Negative times count as zero. 65,000 ms gives "01:05"; 3,725,000 ms gives "1:02:05", hours
    // unpadded and only when nonzero.
    const qint64 total = std::max<qint64>(0, ms) / 1000;
    const qint64 hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
    const QString mmss = u"%1:%2"_s.arg(minutes, 2, 10, QChar(u'0')).arg(seconds, 2, 10, QChar(u'0'));
    return hours > 0 ? QString::number(hours) + u':' + mmss : mmss;
}

QCoro::Task<void> AudioModeBar::_download(AudioDownloadMode mode) {
    // Without a manifest entry there is nothing to download.
    if (!_entry)
        co_return;
    // The service holds the download; the bar only follows it, also after it is gone.
    co_await AudioPackService::instance().download(*_entry, mode);
}

QCoro::Task<void> AudioModeBar::_play(AudioDownloadMode mode) {
    const LifeToken::Watch life = m_life.watch();
    if (!_entry)
        co_return;
    // Copied before the await, so a manifest reload that replaces _entry meanwhile does not change
    // what is played.
    const RecordingEntry entry = *_entry;
    // This page's read-aloud is stopped so it does not overlap the recording.
    TtsService::instance().stopIf(m_key);
    co_await AudioPackService::instance().playPause(entry, mode);
    if (life.alive())
        refreshRecording();
}

void AudioModeBar::refreshRecording() {
    const AudioPackService& packs = AudioPackService::instance();
    // Loading is shown only while the manifest is unread and no entry is known; a loaded manifest
    // without an entry shows the no-recording row.
    const bool loading = !packs.loaded() && !_entry;
    m_manifestLoading->setVisible(loading);
    m_noEntry->setVisible(!loading && !_entry);
    // Only a download of this page's key is followed.
    const std::optional<AudioPackService::Download> running = _entry ? packs.downloadOf(m_key) : std::nullopt;
    const bool doneFull = _entry && packs.isDone(m_key, AudioDownloadMode::full);
    const bool doneLamp = _entry && packs.isDone(m_key, AudioDownloadMode::lamp);
    m_downloading->setVisible(bool(running));
    // While the parts are merged the stop button is hidden.
    m_stopDownload->setVisible(running && !running->merging);
    m_stoppedNote->setVisible(_entry && !running && packs.wasStopped(m_key));
    // The download offer and the player exclude each other: the offer needs no finished download,
    // the player at least one, and neither shows during a download.
    m_offer->setVisible(_entry && !running && !doneFull && !doneLamp);
    m_playerView->setVisible(_entry && !running && (doneFull || doneLamp));
    if (!_entry)
        return;
    if (running) {
        if (running->merging) {
            // A 0–0 range makes QProgressBar show a busy bar with no percentage.
            m_downloadBar->setRange(0, 0);
            m_downloadText->setText(u"正在整理音频，完成后即可离线收听…"_s);
        } else {
            // Progress is clamped to 0..1; 0.423 fills 423 steps and reads 42%.
            const double p = std::clamp(running->progress, 0.0, 1.0);
            m_downloadBar->setRange(0, kSliderSteps);
            m_downloadBar->setValue(int(std::lround(p * kSliderSteps)));
            m_downloadText->setText(
                u"正在下载"_s + (running->mode == AudioDownloadMode::lamp ? u"路上的灯"_s : u"整里完整"_s) +
                u"录音 "_s + QString::number(std::lround(p * 100)) + u"%…"_s);
        }
    }
    // Buttons are labelled even when hidden so that the next show needs no refresh.
    m_lampDownload->setVisible(_entry->lampSegments > 0);
    m_lampDownload->setText(u"下载路上的灯（"_s + megabytes(_entry->lampBytes) + u" MB）"_s);
    m_fullDownload->setText(u"下载整里完整（"_s + megabytes(_entry->bytes) + u" MB）"_s);
    // A finished full download is preferred; otherwise the lamp one, the only other way the player
    // is visible.
    const AudioDownloadMode mode = doneFull ? AudioDownloadMode::full : AudioDownloadMode::lamp;
    // The button shows pause only when the service plays this page's key in this same mode.
    const bool playing = packs.isPlaying() && packs.playingKey() == m_key && packs.playingMode() == mode;
    m_play->setText(playing                           ? u"暂停"_s
                    : mode == AudioDownloadMode::full ? u"播放整里录音"_s
                                                      : u"播放路上的灯录音"_s);
    m_play->setIcon(Icons::icon(playing ? u"pause" : u"play_arrow", Qt::white));
    m_offline->setText((mode == AudioDownloadMode::full ? u"整里"_s : u"仅路灯"_s) + u" · 离线可听"_s);
    // Offering the full download makes sense only while the lamp recording is the one played and
    // the entry has lamp segments.
    m_moreFull->setVisible(mode == AudioDownloadMode::lamp && _entry->lampSegments > 0);
    m_moreFull->setText(u"另下整里完整 "_s + megabytes(_entry->bytes) + u" MB"_s);
    refreshProgress();
}

void AudioModeBar::refreshProgress() {
    const AudioPackService& packs = AudioPackService::instance();
    // The playback shown is this page's only; another page's recording leaves it at the start.
    const bool ours = packs.loadedKey() == m_key;
    const qint64 duration = ours ? packs.duration() : 0;
    // Position is clamped into 0..duration, so a stale position never overfills the slider.
    const qint64 position = ours ? std::clamp<qint64>(packs.position(), 0, duration) : 0;
    m_slider->setEnabled(duration >= 1);
    // While the user holds the slider its value is left alone, so the drag is not undone by
    // playback moves.
    if (!m_slider->isSliderDown())
        m_slider->setValue(duration >= 1 ? int(std::lround(double(position) / duration * kSliderSteps)) : 0);
    m_positionText->setText(_fmt(position));
    m_durationText->setText(_fmt(duration));
}

void AudioModeBar::seekTo(int sliderValue) {
    const qint64 duration = AudioPackService::instance().duration();
    // A seek applies only to this page's loaded recording and a known duration.
    if (duration < 1 || AudioPackService::instance().loadedKey() != m_key)
        return;
    // Steps become milliseconds: 500 steps of a 200,000 ms recording seeks to 100,000 ms.
    AudioPackService::instance().seek(std::llround(double(sliderValue) / kSliderSteps * duration));
}

void AudioModeBar::refresh() {
    const bool recording = _mode == AudioMode::recording;
    // The button group is exclusive, so checking the mode's button unchecks the other.
    if (QAbstractButton* b = m_segments->button(int(_mode)))
        b->setChecked(true);
    // The chosen segment is filled, the other outlined.
    const std::pair<QPushButton*, QStringView> segments[] = {{m_recordingSegment, u"headphones"},
                                                             {m_autoSegment, u"record_voice_over"}};
    for (const auto& [segment, icon] : segments) {
        // Without read-aloud the auto segment is null and skipped.
        if (!segment)
            continue;
        const bool chosen = segment->isChecked();
        setButtonRole(segment, chosen ? ButtonRole::Raised : ButtonRole::Outlined);
        segment->setIcon(Icons::icon(icon, chosen ? QColor(Qt::white) : kAccent));
    }
    // The source note is shown only for recordings of an entry with source text, listing its
    // source kinds.
    m_sourceNote->setVisible(recording && _entry && _entry->hasSource);
    if (_entry)
        m_sourceNote->setText(_entry->sourceKinds.join(u"、"_s) +
                              u"原文手机朗读会略过，下载录音才能听全。"_s);
    m_autoView->setVisible(!recording);
    m_recordingView->setVisible(recording);
    // The hidden view is refreshed too, so switching mode shows current state without waiting for
    // a service signal.
    refreshAuto(TtsService::instance().status());
    refreshRecording();
}

// Flattens a page map into speech text: its title and content, then each object section's title
// and content, each trimmed and on its own line; blank or missing values are skipped. A null or
// non-object map gives an empty text. Example: title "A", content " ", one section titled "B"
// gives "A\nB\n".
QString buildSimpleSpeechText(const Json* map) {
    if (!map || !map->is_object())
        return {};
    QString out;
    auto add = [&out](const Json& obj, const char* key) {
        const auto it = obj.find(key);
        if (it == obj.end())
            return;
        const QString text = text::trimmed(jsonValueText(*it));
        if (!text.isEmpty())
            out += text + u'\n';
    };
    add(*map, "title");
    add(*map, "content");
    const auto sections = map->find("sections");
    if (sections != map->end() && sections->is_array())
        for (const Json& s : *sections)
            if (s.is_object()) {
                add(s, "title");
                add(s, "content");
            }
    return out;
}

} // namespace lumavo
