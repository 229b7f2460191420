/*
 * Builds the read-aloud settings panel shown in a bottom sheet: a rate slider, a chip per Chinese
 * voice after a system-default chip, a status row each for Hebrew, Greek and Latin, and a refresh
 * button with a busy ring. The constructor fills everything from the lists TtsService already
 * holds and then starts refresh(), which awaits the service's voice refresh and, if the sheet
 * still exists, rebuilds the chips and rows from the new lists. Rate and voice choices go straight
 * to TtsService, while m_rate and m_voice keep the sheet's own copy for drawing the selection.
 * m_busy stops refreshes from overlapping, and m_life tells a finished await whether the sheet is
 * gone.
 */
#include "widgets/tts_settings_sheet.h"

#include "services/tts_service.h"
#include "ui/bottom_sheet.h"
#include "ui/chip.h"
#include "ui/flow_layout.h"
#include "ui/font_sizing.h"
#include "ui/icons.h"
#include "ui/line_height_label.h"
#include "ui/progress_ring.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>

using namespace Qt::StringLiterals;

namespace lumavo {

namespace {

const QColor kSheet(0xFF2F2A25);
const QColor kAccent(0xFFD4A574);
const QColor kInstalled(0xFF7FB069);
const QColor kMissing(0xFFC0885A);
const QString kNoVoices = u"这台设备没有列出可选音色，继续使用系统默认。"_s;
// The slider maps step s to 0.28 + 0.02·s over steps 0..22, that is rates 0.28 to 0.72.
constexpr double kMinRate = 0.28;
constexpr double kStep = 0.02;
constexpr int kSteps = 22;

QColor white(qreal alpha) {
    QColor c(Qt::white);
    c.setAlphaF(float(alpha));
    return c;
}

QString rule(const QColor& color, int pixels, int weight = 400) {
    return u"color:%1;font-size:%2px;font-weight:%3;"_s.arg(color.name(QColor::HexArgb))
        .arg(pixels)
        .arg(weight);
}

QLabel* text(const QString& s, const QColor& color, int pixels, const QString& objectName, int weight = 400) {
    auto* l = new QLabel(s);
    l->setObjectName(objectName);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    l->setStyleSheet(u"QLabel{%1}"_s.arg(rule(color, pixels, weight)));
    return l;
}

// A wrapped note with a line height of its own (a multiple of its size): style sheets have none.
LineHeightLabel* note(const QString& s, const QColor& color, int pixels, const QString& objectName,
                      qreal lineHeight) {
    auto* l = new LineHeightLabel(s);
    l->setObjectName(objectName);
    // A pixel size set on the font, since LineHeightLabel takes no style sheet for its size.
    l->setFont(withPixelSize(QApplication::font(), pixels));
    l->setTextColor(color);
    l->setLineHeight(lineHeight);
    return l;
}

class Dot : public QWidget {
public:
    explicit Dot(const QColor& color) : m_color(color) { setFixedSize(8, 8); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(m_color);
        p.drawEllipse(rect());
    }

private:
    QColor m_color;
};

int stepOf(double rate) {
    // The inverse of the slider mapping, rounded and clamped: 0.5 gives step 11, while 1.0 would
    // give 36 and is clamped to 22.
    return std::clamp(int(std::lround((rate - kMinRate) / kStep)), 0, kSteps);
}

// Linux names the package that brings a missing voice.
QString linuxHint() {
#ifdef Q_OS_LINUX
    return u"\n在 Linux 上由 espeak-ng 提供：安装 speech-dispatcher-espeak-ng 软件包后点「刷新语音」。"_s;
#else
    return {};
#endif
}

} // namespace

TtsSettingsSheet::TtsSettingsSheet(QWidget* parent)
    : QWidget(parent), m_rate(TtsService::instance().rate()), m_voice(TtsService::instance().voiceName()) {
    setObjectName(u"ttsSettingsSheet"_s);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 14, 20, 18);
    column->setSpacing(0);

    auto* header = new QHBoxLayout;
    header->addWidget(text(u"朗读设置"_s, Qt::white, 15, u"ttsSettingsTitle"_s, 500), 1);
    auto* close = new QToolButton;
    close->setObjectName(u"ttsSettingsClose"_s);
    close->setToolTip(u"关闭"_s);
    close->setAutoRaise(true);
    close->setIcon(Icons::icon(u"close", white(0.7)));
    close->setIconSize(QSize(20, 20));
    close->setStyleSheet(u"QToolButton{background:transparent;border:none;}"_s);
    connect(close, &QToolButton::clicked, this, [this] { BottomSheet::close(this); });
    header->addWidget(close);
    column->addLayout(header);
    column->addSpacing(12);

    auto* rateRow = new QHBoxLayout;
    rateRow->addWidget(text(u"语速"_s, white(0.7), 13, u"ttsRateTitle"_s), 1);
    m_rateLabel = text({}, kAccent, 13, u"ttsRateLabel"_s);
    // The label keeps to one line beside the title instead of wrapping.
    m_rateLabel->setWordWrap(false);
    rateRow->addWidget(m_rateLabel);
    column->addLayout(rateRow);
    m_slider = new QSlider(Qt::Horizontal);
    m_slider->setObjectName(u"ttsRateSlider"_s);
    m_slider->setRange(0, kSteps);
    // Set before valueChanged is connected, so placing the handle does not write the rate back to
    // the service.
    m_slider->setValue(stepOf(m_rate));
    m_slider->setStyleSheet(u"QSlider::groove:horizontal{height:3px;background:%1;border-radius:1px;}"
                            "QSlider::sub-page:horizontal{background:%2;border-radius:1px;}"
                            "QSlider::handle:horizontal{background:%2;width:14px;height:14px;margin:-6px 0;"
                            "border-radius:7px;}"_s.arg(white(0.24).name(QColor::HexArgb), kAccent.name()));
    connect(m_slider, &QSlider::valueChanged, this, [this](int step) {
        // Updating the label on every step while setting the rate only on release avoids one
        // service call per pixel of a drag.
        m_rate = kMinRate + step * kStep;
        updateRate();
        if (!m_slider->isSliderDown()) // keys and clicks on the track apply at once
            TtsService::instance().setRate(m_rate);
    });
    connect(m_slider, &QSlider::sliderReleased, this, [this] { TtsService::instance().setRate(m_rate); });
    column->addWidget(m_slider);
    column->addWidget(
        text(u"默认比手机自带朗读慢一档，往右可以调快。设置会记住。"_s, white(0.38), 12, u"ttsRateNote"_s));
    column->addSpacing(16);

    column->addWidget(text(u"音色"_s, white(0.7), 13, u"ttsVoiceTitle"_s));
    column->addSpacing(8);
    m_noVoices = text(kNoVoices, white(0.38), 12, u"ttsNoVoices"_s);
    column->addWidget(m_noVoices);
    m_voiceBox = new QWidget;
    m_voiceBox->setObjectName(u"ttsVoices"_s);
    // Parented to m_voiceBox; rebuildVoices reaches it again through layout().
    new FlowLayout(m_voiceBox, 8);
    column->addWidget(m_voiceBox);
    column->addSpacing(16);

    column->addWidget(text(u"字源原文发音"_s, white(0.7), 13, u"ttsForeignTitle"_s));
    column->addSpacing(6);
    m_foreignRows = new QVBoxLayout;
    m_foreignRows->setSpacing(6);
    column->addLayout(m_foreignRows);
    column->addSpacing(10);

    auto* refreshRow = new QHBoxLayout;
    m_ring = new ProgressRing(14, 2);
    m_ring->setObjectName(u"ttsRefreshRing"_s);
    m_ring->setColor(white(0.7));
    refreshRow->addWidget(m_ring);
    m_refresh = new QPushButton;
    m_refresh->setObjectName(u"ttsRefresh"_s);
    m_refresh->setFlat(true);
    m_refresh->setCursor(Qt::PointingHandCursor);
    m_refresh->setStyleSheet(
        u"QPushButton{background:transparent;border:none;padding:4px 0;%1}"_s.arg(rule(white(0.7), 12)));
    connect(m_refresh, &QPushButton::clicked, this, [this] { detach(refresh(), "refreshing the voices"); });
    refreshRow->addWidget(m_refresh);
    refreshRow->addStretch(1);
    column->addLayout(refreshRow);
    column->addSpacing(6);
    column->addWidget(note(
        u"想用自己或家人的声音念？可在手机「设置 → 无障碍/文字转语音」里安装支持音色克隆的引擎，本App 会自动用它。"_s,
        white(0.38), 11, u"ttsCloneNote"_s, 1.5));

    // The stale lists are shown until the refresh started below replaces them.
    m_voices = TtsService::instance().chineseVoices();
    m_foreign = TtsService::instance().foreignVoiceStatus();
    updateRate();
    rebuildVoices();
    rebuildForeign();
    updateBusy();
    // refresh() sets m_busy and calls updateBusy itself, so the ring shows as soon as it starts.
    detach(refresh(), "refreshing the voices");
}

TtsSettingsSheet::~TtsSettingsSheet() {
    // refresh() checks its watch of m_life after the await, before it touches any member.
    m_life.reset();
}

QCoro::Task<void> TtsSettingsSheet::show(QWidget* context) {
    BottomSheetOptions options;
    options.background = kSheet;
    options.topRadius = 16;
    co_await BottomSheet::show(context, new TtsSettingsSheet, options);
}

QCoro::Task<void> TtsSettingsSheet::refresh() {
    // A refresh while one runs returns at once; updateBusy also disables the button meanwhile.
    if (m_busy)
        co_return;
    // The watch is taken before the await, so it can report the sheet's destruction during it.
    const LifeToken::Watch life = m_life.watch();
    m_busy = true;
    updateBusy();
    co_await TtsService::instance().refreshVoices();
    if (!life.alive())
        co_return;
    m_foreign = TtsService::instance().foreignVoiceStatus();
    m_voices = TtsService::instance().chineseVoices();
    // busy is cleared only on the living path; a destroyed sheet has nothing left to update.
    m_busy = false;
    rebuildVoices();
    rebuildForeign();
    updateBusy();
}

void TtsSettingsSheet::updateRate() {
    // For example, a rate of 0.5 shows its label followed by "0.50".
    m_rateLabel->setText(tts::rateLabel(m_rate) + u"  "_s + QString::number(m_rate, 'f', 2));
}

void TtsSettingsSheet::updateBusy() {
    m_ring->setVisible(m_busy);
    m_refresh->setEnabled(!m_busy);
    m_refresh->setText(m_busy ? u"刷新中…"_s : u"刷新语音"_s);
    m_refresh->setIcon(m_busy ? QIcon() : Icons::icon(u"refresh", white(0.7)));
}

void TtsSettingsSheet::rebuildVoices() {
    QLayout* flow = m_voiceBox->layout();
    // The old chips are deleted with their items, and m_chips is cleared because its pointers now
    // dangle.
    while (QLayoutItem* item = flow->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_chips.clear();
    // Lists that the engine never gave say why, not that there is nothing.
    const std::optional<QString> trouble = TtsService::instance().prepareError();
    // When the engine reported an error, its text replaces the plain no-voices note.
    m_noVoices->setText(trouble ? u"没能读到音色列表："_s + *trouble : kNoVoices);
    m_noVoices->setVisible(m_voices.isEmpty());
    m_voiceBox->setVisible(!m_voices.isEmpty());
    if (m_voices.isEmpty())
        return;
    // Chip i stands for m_voices[i - 1]; chip 0 is the system default.
    QStringList labels{u"系统默认"_s};
    for (const TtsVoice& v : std::as_const(m_voices))
        labels << v.label();
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = new Chip(labels[i]);
        chip->setObjectName(u"ttsVoiceChip%1"_s.arg(i));
        chip->setCheckable(true);
        chip->setChecked(i == 0 ? m_voice.isEmpty() : m_voice == m_voices[i - 1].name);
        chip->setPadding(10, 4);
        chip->setColors(ChipColors{white(0.06), kAccent, white(0.24), kAccent, white(0.7), kSheet});
        QFont f = chip->font();
        f.setPixelSize(12);
        chip->setFont(f);
        // i is captured by value, so each chip reports its own index.
        connect(chip, &Chip::clicked, this, [this, i] { pressChip(i); });
        flow->addWidget(chip);
        m_chips << chip;
    }
}

void TtsSettingsSheet::pressChip(int index) {
    // With voices A and B and A chosen, pressing chip 1 again returns to the default and pressing
    // chip 2 chooses B; chip 0 always gives the default.
    const bool wasSelected = index == 0 ? m_voice.isEmpty() : m_voice == m_voices[index - 1].name;
    m_voice = (wasSelected || index == 0) ? QString() : m_voices[index - 1].name;
    // Checkable chips toggle themselves when clicked, so every chip is set again from m_voice.
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(i == 0 ? m_voice.isEmpty() : m_voice == m_voices[i - 1].name);
    if (m_voice.isEmpty()) {
        TtsService::instance().setVoice(std::nullopt);
        return;
    }
    // m_voice came from m_voices, so the loop finds the full voice to pass to the service.
    TtsVoice chosen = m_voices.first();
    for (const TtsVoice& v : std::as_const(m_voices))
        if (v.name == m_voice)
            chosen = v;
    TtsService::instance().setVoice(chosen);
}

void TtsSettingsSheet::rebuildForeign() {
    // The rows are rebuilt from scratch, so their texts follow the latest m_foreign and prepare
    // error.
    while (QLayoutItem* item = m_foreignRows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_foreignRows->addWidget(foreignRow(u"希伯来文"_s, u"he"_s,
                                        u"在手机「文字转语音」里安装【希伯来】语音"_s + linuxHint(), false));
    m_foreignRows->addWidget(foreignRow(
        u"希腊文"_s, u"el"_s,
        u"在手机「文字转语音」里安装【希腊/Greek】语音；若列表里没有，请把默认引擎换成 Google 文字转语音"_s +
            linuxHint(),
        false));
    // Latin passes always as true, so it shows as installed whatever m_foreign says.
    m_foreignRows->addWidget(
        foreignRow(u"拉丁文"_s, u"la"_s, u"多数设备已带英语语音，由英语语音近似朗读，无需单独安装"_s, true));
}

QWidget* TtsSettingsSheet::foreignRow(const QString& name, const QString& key, const QString& hint,
                                      bool always) {
    // A language missing from m_foreign counts as not installed.
    const bool installed = always || m_foreign.value(key, false);
    // Not installed turns into unknown when the service reported a prepare error, since its list
    // then proves nothing.
    const bool unknown = !installed && TtsService::instance().prepareError().has_value();
    const std::optional<QString> tag = TtsService::instance().voiceTagOf(key);
    auto* row = new QWidget;
    row->setObjectName(u"ttsForeign_"_s + key);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    // kInstalled for installed, dimmed white for unknown, kMissing otherwise; aligned to the top
    // so it stays level with the first text line.
    layout->addWidget(new Dot(installed ? kInstalled : unknown ? white(0.38) : kMissing), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    if (installed) {
        QString line = name + u"：已安装"_s;
        // The voice tag is shown only when the service knows one for this language.
        if (tag)
            line += u"（"_s + *tag + u"）"_s;
        line += u"，字源原文会用原文语言朗读"_s;
        texts->addWidget(text(line, kAccent, 12, u"ttsForeignText_"_s + key));
    } else if (unknown) {
        texts->addWidget(text(name + u"：没能查到"_s, white(0.7), 12, u"ttsForeignText_"_s + key));
        texts->addWidget(note(u"语音引擎没有给出语音列表，可点「刷新语音」再查一次"_s, white(0.38), 11,
                              u"ttsForeignHint_"_s + key, 1.4));
    } else {
        texts->addWidget(text(name + u"：未安装"_s, white(0.7), 12, u"ttsForeignText_"_s + key));
        texts->addWidget(note(hint, white(0.38), 11, u"ttsForeignHint_"_s + key, 1.4));
    }
    layout->addLayout(texts, 1);
    return row;
}

} // namespace lumavo
