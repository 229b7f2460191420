#pragma once

#include "core/async.h"
#include "core/tts_voice.h"

#include <QHash>
#include <QWidget>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;

namespace lumavo {

class Chip;
class ProgressRing;

// The read-aloud settings: speech rate, the Chinese voice and whether the Hebrew, Greek and Latin passages
// have voices. Opening it prepares the speech engine anew (a reading in progress ends) and shows the lists
// it had until the new ones are there.
class TtsSettingsSheet : public QWidget {
    Q_OBJECT
public:
    explicit TtsSettingsSheet(QWidget* parent = nullptr);
    ~TtsSettingsSheet() override;

    // Opens the sheet over the window; ends when it closes.
    static QCoro::Task<void> show(QWidget* context);

    QCoro::Task<void> refresh();
    bool isBusy() const { return m_busy; }
    double rate() const { return m_rate; }
    QString chosenVoice() const { return m_voice; }
    QList<Chip*> voiceChips() const { return m_chips; }

private:
    void rebuildVoices();
    void rebuildForeign();
    void updateRate();
    void updateBusy();
    void pressChip(int index);
    QWidget* foreignRow(const QString& name, const QString& key, const QString& hint, bool always);

    double m_rate;
    QString m_voice;
    QList<TtsVoice> m_voices;
    QHash<QString, bool> m_foreign;
    bool m_busy = false;

    QLabel* m_rateLabel;
    QSlider* m_slider;
    QLabel* m_noVoices;
    QWidget* m_voiceBox;
    QList<Chip*> m_chips; // "系统默认" first
    QVBoxLayout* m_foreignRows;
    QPushButton* m_refresh;
    ProgressRing* m_ring;
    LifeToken m_life;
};

} // namespace lumavo
