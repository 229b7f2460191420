/*
 * Builds the bar shown while a read-aloud runs: a row holding a state icon, an elided status line,
 * a piece counter, a settings button and pause/resume and stop buttons, painted as a dark panel
 * under a shadow strip. setStatus and setPreparing only store state and call refresh(), which
 * derives every label, icon and enabled state from m_status and m_preparing together. The
 * pause/resume and stop buttons only emit signals; acting on them is left to whoever listens. The
 * settings button starts the settings sheet detached, so the click handler does not wait for it to
 * close.
 */
#include "widgets/tts_bar.h"

#include "core/async.h"
#include "ui/elided_label.h"
#include "ui/icons.h"
#include "widgets/tts_settings_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace lumavo {

namespace {

const QColor kBar(0xFF2F2A25);
const QColor kAccent(0xFFD4A574);
// The top margin adds half of this (6 + 4 = 10), so the row sits below the 4-pixel shadow strip
// that paintEvent draws.
constexpr int kElevation = 8;

QString textRule(const QColor& color, int pixels) {
    // HexArgb keeps the alpha, which the dimmed counter colour needs.
    return u"color:%1;font-size:%2px;"_s.arg(color.name(QColor::HexArgb)).arg(pixels);
}

QPushButton* barButton(const QString& objectName) {
    auto* b = new QPushButton;
    b->setObjectName(objectName);
    b->setCursor(Qt::PointingHandCursor);
    b->setFlat(true);
    b->setIconSize(QSize(18, 18));
    b->setStyleSheet(
        u"QPushButton{background:transparent;border:none;padding:4px 8px;%1}"_s.arg(textRule(kAccent, 13)));
    return b;
}

} // namespace

TtsBar::TtsBar(QWidget* parent) : QWidget(parent) {
    setObjectName(u"ttsBar"_s);
    // The background comes from paintEvent, not from a style.
    setAttribute(Qt::WA_StyledBackground, false);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 6 + kElevation / 2, 14, 6);
    row->setSpacing(8);
    m_icon = new QLabel;
    m_icon->setObjectName(u"ttsBarIcon"_s);
    row->addWidget(m_icon);
    m_text = new ElidedLabel({}, 1);
    m_text->setObjectName(u"ttsBarText"_s);
    m_text->setStyleSheet(textRule(Qt::white, 13));
    QPalette p = m_text->palette();
    p.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(p);
    QFont f = m_text->font();
    f.setPixelSize(13);
    m_text->setFont(f);
    row->addWidget(m_text, 1);
    m_counter = new QLabel;
    m_counter->setObjectName(u"ttsBarCounter"_s);
    m_counter->setTextFormat(Qt::PlainText);
    QColor dim(Qt::white);
    dim.setAlphaF(0.7);
    m_counter->setStyleSheet(u"QLabel{%1}"_s.arg(textRule(dim, 12)));
    row->addWidget(m_counter);
    m_settings = new QToolButton;
    m_settings->setObjectName(u"ttsBarSettings"_s);
    m_settings->setToolTip(u"语速与音色"_s);
    m_settings->setAutoRaise(true);
    m_settings->setCursor(Qt::PointingHandCursor);
    m_settings->setIcon(Icons::icon(u"tune", kAccent));
    m_settings->setIconSize(QSize(18, 18));
    m_settings->setStyleSheet(u"QToolButton{background:transparent;border:none;}"_s);
    connect(m_settings, &QToolButton::clicked, this,
            [this] { detach(TtsSettingsSheet::show(this), "the read-aloud settings sheet"); });
    row->addWidget(m_settings);
    m_pauseResume = barButton(u"ttsBarPauseResume"_s);
    connect(m_pauseResume, &QPushButton::clicked, this, &TtsBar::pauseResumeClicked);
    row->addWidget(m_pauseResume);
    m_stop = barButton(u"ttsBarStop"_s);
    m_stop->setText(u"停止"_s);
    m_stop->setIcon(Icons::icon(u"stop", kAccent));
    connect(m_stop, &QPushButton::clicked, this, &TtsBar::stopClicked);
    row->addWidget(m_stop);
    // Runs last because refresh() dereferences every child created above.
    setStatus({});
}

QString TtsBar::statusText(const TtsStatus& s) {
    if (s.paused)
        return u"朗读已暂停，可以从这里接着听"_s;
    if (s.blocks < 2)
        return u"正在朗读这一里…"_s;
    // block is zero-based: block 0 of 3 reads "第 1 / 3 屏".
    return u"正在朗读：第 %1 / %2 屏"_s.arg(s.block + 1).arg(s.blocks);
}

QString TtsBar::counterText(const TtsStatus& s) {
    if (s.total < 2)
        return {};
    // index is clamped to total, so index 5 of 3 shows "3 / 3".
    return u"%1 / %2"_s.arg(std::min(s.index, s.total)).arg(s.total);
}

void TtsBar::setStatus(const TtsStatus& status) {
    m_status = status;
    refresh();
}

void TtsBar::setPreparing(bool preparing) {
    if (preparing == m_preparing)
        return;
    m_preparing = preparing;
    refresh();
}

void TtsBar::refresh() {
    // Until the engine has begun to speak there is nothing to count or pause; stopping gives the start up.
    const bool preparing = m_preparing || (m_status.waiting && !m_status.paused);
    // An explicit preparing flag hides a paused state.
    const bool paused = m_status.paused && !m_preparing;
    m_icon->setPixmap(
        Icons::pixmap(paused ? u"pause_circle_filled" : u"equalizer", 18, kAccent, devicePixelRatioF()));
    m_text->setText(preparing ? u"准备朗读…"_s : statusText(m_status));
    const QString counter = preparing ? QString() : counterText(m_status);
    m_counter->setText(counter);
    m_counter->setVisible(!counter.isEmpty());
    // Only pause/resume is disabled while preparing; stop stays enabled, so the start can still be
    // abandoned.
    m_pauseResume->setEnabled(!preparing);
    m_pauseResume->setText(paused ? u"继续"_s : u"暂停"_s);
    m_pauseResume->setIcon(Icons::icon(paused ? u"play_arrow" : u"pause", kAccent));
}

void TtsBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // A soft shadow above the panel stands for its elevation.
    QLinearGradient shade(0, 0, 0, kElevation / 2.0);
    // Transparent at the top to alpha 60 at 4 pixels, where the panel starts.
    shade.setColorAt(0, QColor(0, 0, 0, 0));
    shade.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillRect(QRect(0, 0, width(), kElevation / 2), shade);
    p.fillRect(rect().adjusted(0, kElevation / 2, 0, 0), kBar);
}

} // namespace lumavo
