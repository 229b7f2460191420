#pragma once

#include "services/reader_font.h"
#include "services/reader_skin.h"

#include <QObject>
#include <QString>
#include <array>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

// The reading surfaces' appearance: skin, font and text size, kept in the preferences store and told to
// every listener through `changed()`. One per platform context.
class ReaderSettings : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<double, 5> scales{0.9, 1.0, 1.15, 1.3, 1.45};
    static constexpr int defaultScaleIndex = 1;

    static inline const QString skinKey = QStringLiteral("reader_skin_v1");
    static inline const QString fontKey = QStringLiteral("reader_font_v1");
    static inline const QString scaleKey = QStringLiteral("reader_font_scale_v1");

    // Scales font sizes linearly by the reader's text size.
    struct TextScaler {
        double factor = 1.0;
        double scale(double fontSize) const { return fontSize * factor; }
    };

    static ReaderSettings& instance();

    // Reads the stored choices and puts the skin in step with the app's theme: night in a dark app, paper
    // for a night skin in a light app (and stores that). Store failures reach the caller.
    QCoro::Task<void> load(bool isDark);

    // Each setter changes, notifies and then writes, so a failed write (thrown to the caller) still leaves
    // the choice in effect for this run. A value equal to the current one, or not in the catalogue, does
    // nothing at all.
    QCoro::Task<void> setSkin(ReaderSkin skin);
    QCoro::Task<void> setFont(QString id);
    QCoro::Task<void> setScaleIndex(int index);

    const ReaderSkin& skin() const { return m_skin; }
    const QString& fontId() const { return m_fontId; }
    double scale() const { return m_scale; }
    // The font of `fontId`, "system" when it names none.
    ReaderFont font() const;
    // None for "system": the reading surfaces keep the app's font.
    std::optional<QString> fontFamily() const;
    // The index of `scale` by exact equality, the default index when it is not listed.
    int scaleIndex() const;
    TextScaler textScaler() const { return TextScaler{m_scale}; }

    // The skin a reading surface paints with under a light or dark theme: the chosen skin when its darkness
    // matches, otherwise night (dark theme) or paper (light theme).
    static ReaderSkin effectiveSkin(bool themeIsDark);
    static std::optional<QString> effectiveFontFamily();

signals:
    void changed();

private:
    ReaderSettings() = default;
    struct Holder;

    ReaderSkin m_skin = ReaderSkin::paper();
    QString m_fontId = ReaderFont::system().id;
    double m_scale = scales[defaultScaleIndex];
};

} // namespace lumavo
