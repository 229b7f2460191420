#pragma once

#include "core/async.h"
#include "core/guide_file.h"
#include "services/reader_skin.h"
#include "ui/card_painter.h"
#include "ui/page.h"

#include <QColor>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lumavo {

class GradientCard;
class LineHeightLabel;

// What the four guide pages share: the file loaded once when the page opens, the app bar with the file's
// title and subtitle, a spinner while loading, "内容加载失败" without a file, and otherwise a scrolling
// column of the audio mode bar, the header card, the intro card and the page's own cards. A page calls
// start() at the end of its constructor; buildCards() then adds its cards.
class GuidePage : public Page {
    Q_OBJECT
public:
    struct Setup {
        QString path;         // "assets/data/toc.json"
        QString defaultTitle; // "简要目录"
        bool followsSkin;     // the preface and the conclusion paint in the reader's skin and font
        // Read through the content loader (cached for the run), and a missing file shows the fixed cards
        // only instead of the failure text; otherwise the file is read anew each time the page opens.
        bool alwaysHasFile;
        const char* objectName;
        // The audio mode bar's owner key (stage id and section id) and its start button's text.
        struct Audio {
            QString stageId;
            QString sectionId;
            QString label;
        } audio;
    };

    explicit GuidePage(Setup setup, QWidget* parent = nullptr);
    ~GuidePage() override;

    bool isLoading() const { return _loading; }
    // The file as shown; none until loaded, and none after a failed load.
    const std::optional<GuideFile>& file() const { return m_file; }
    // The place at the top of the column that holds the audio mode bar; null until loaded.
    QWidget* audioModeBarSlot() const { return m_audioSlot; }
    // The skin the page paints with now: the reader's effective skin, or paper for the fixed light pages.
    ReaderSkin _skin() const;

signals:
    void loaded();

protected:
    // A text card of the page: an icon and a heading over a wrapped text.
    struct TextCard {
        GradientCard* card = nullptr;
        QLabel* icon = nullptr;
        QLabel* heading = nullptr;
        LineHeightLabel* text = nullptr;
    };

    void start();
    virtual void buildCards(QVBoxLayout* column, const GuideFile& file) = 0;
    // Colours that follow the skin; called after building and on every change of skin or theme.
    virtual void restyle() {}

    QWidget* _buildHeaderCard(QRgb from, QRgb to, QStringView icon, const QString& title,
                              const QString& line);
    // The intro card, or null when the file has no content.
    TextCard _buildIntroCard(const GuideFile& file, QStringView icon, const QString& heading);
    // A white card with a soft shadow; the heading is left out when empty.
    TextCard _buildTextCard(QStringView icon, const QString& heading, const QString& text, const char* name);
    // A label in the page's font (the reader's on a skin-following page).
    QLabel* label(const QString& text, qreal px, bool bold, const QColor& color = {},
                  const char* name = nullptr) const;
    static Shadow softShadow(const ReaderSkin& skin);
    // A tinted card's fill: the colour on a light skin; on a dark one, the colour at 16 % over the card.
    static QColor _cardBg(const ReaderSkin& skin, const QColor& color);
    // Recolours an icon label (its colour is in its style sheet).
    static void setIconColor(QLabel* icon, const QColor& color);
    // Colours a text card: fill, border (none when invalid), icon and heading, text.
    static void paintCard(const TextCard& card, const QColor& fill, const QColor& border,
                          const QColor& accent, const QColor& text, const ReaderSkin& skin);
    // The intro card built, if any.
    const TextCard& introCard() const { return m_intro; }

    void showEvent(QShowEvent* e) override;

private:
    QCoro::Task<void> _load();
    void _putAppBarInSurface();
    void _build();
    void _showFailure();
    void _applyLook();

    Setup m_setup;
    bool _loading = true;
    std::optional<GuideFile> m_file;
    QString m_speechText; // what the audio mode bar reads aloud: the file's texts
    TextCard m_intro;
    QWidget* m_audioSlot = nullptr;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
