#pragma once

#include "services/reader_skin.h"

#include <QPointer>
#include <QWidget>
#include <array>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QScrollArea;
class QToolButton;

namespace lumavo {

// The bottom sheet for the reading text size, skin and font. It edits ReaderSettings directly, so every
// reading surface follows each tap, and switches the app's dark mode when a skin of the other darkness is
// picked. The sheet paints in the effective skin of its last build (at start, when the app's theme
// switches, when the window resizes); selection marks and the font follow every change at once.
class ReaderSettingsSheet : public QWidget {
    Q_OBJECT
public:
    explicit ReaderSettingsSheet(QWidget* parent = nullptr);
    ~ReaderSettingsSheet() override;

    // Opens the sheet as a modal bottom sheet over the window of `context`; completes when it closes.
    static QCoro::Task<void> show(QWidget* context);
    using QWidget::show;

    // The colours the sheet paints with.
    const ReaderSkin& skin() const { return m_skin; }

    // A skin tap: first the app's dark mode when its darkness differs from the skin's, then the skin. A
    // failed dark-mode switch throws before anything changes. Touches no widget, so it may outlive the sheet.
    static QCoro::Task<void> pickSkin(ReaderSkin skin);
    // "恢复默认": a dark app turns light first, then text size, font and skin go back to their defaults.
    static QCoro::Task<void> restoreDefaults();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Tile;
    class ScaleOption;
    class SkinCircle;
    class FontRow;

    // Takes the colours from the theme and the current settings and restyles every part with them.
    void build();
    // Selection marks and the font after a settings change, in the colours of the last build.
    void refresh();
    // Puts the sheet's colours and font on every part.
    void restyle();
    // Colour and font of a text of the sheet, as style-sheet declarations.
    QString textRule(const QColor& color, int pixels, int weight) const;

    ReaderSkin m_skin;
    std::optional<QString> m_family; // the sheet's font family; none: the app's own
    QPointer<QWidget> m_watchedWindow;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_body = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
    std::array<QLabel*, 3> m_sectionLabels{};
    std::array<ScaleOption*, 5> m_scaleOptions{};
    std::array<SkinCircle*, 4> m_skinCircles{};
    std::array<FontRow*, 4> m_fontRows{};
    QPushButton* m_restore = nullptr;
};

} // namespace lumavo
