#pragma once

#include "core/async.h"
#include "core/json.h"
#include "core/stage_sections.h"
#include "services/content_service.h"
#include "services/reader_skin.h"
#include "ui/page.h"

#include <QColor>
#include <QList>
#include <QSet>
#include <QString>
#include <optional>
#include <qcoro/qcorotask.h>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace lumavo {

class RatioGridLayout;
class GradientCard;
class LineHeightLabel;
class StageSectionCard;

// One stage of the course: a header card with the stage's core perspective, the introduction, the theme,
// privacy and notice cards, the grid of its sections marked read or unread, and its stopover. A tap on a
// section or the stopover opens the reader; when a section's reader closes the read marks are loaded again.
// The page paints in the reading skin; its body lies in a ReaderSurface, so its texts follow the reader's
// text size and font. Both restyle what is there; nothing is rebuilt.
class StageDetailScreenNew : public Page {
    Q_OBJECT
public:
    StageDetailScreenNew(QString stageId, Json stage, QWidget* parent = nullptr);
    ~StageDetailScreenNew() override;

    const QString& stageId() const { return m_stageId; }
    const Json& stage() const { return m_stage; }

    // The fixed notice on every stage page.
    static const QString& noticeText();
    // "第" + number + "程 " + title, from the stage entry.
    static QString appBarTitle(const Json& stage);
    // What the introduction's read-aloud speaks: "第N程 引言" and the introduction, blank lines left out.
    static QString introSpeechText(const QString& number, const QString& introduction);
    // A tinted card's fill: the colour on a light skin; on a dark one, the colour at 16 % over the card.
    static QColor _cardBg(const ReaderSkin& skin, const QColor& color);

    // The skin the page paints with now.
    ReaderSkin _skin() const;
    // Until the stage file is there and the first screenful of the page is built (or the failure shown).
    bool isLoading() const { return _loading; }
    // Once everything the page holds is built, below the first screenful too.
    bool isBuilt() const { return m_built; }
    const QSet<QString>& readIds() const { return _readIds; }
    // The arrangement shown; empty until the stage file is there.
    const StageSections& sections() const { return m_sections; }
    QList<StageSectionCard*> sectionCards() const { return m_sectionCards; }
    RatioGridLayout* sectionGrid() const { return m_grid; }
    // The reader's title and section id for the stopover card; empty without a stopover.
    QString stopoverReaderTitle() const;
    QString stopoverSectionId() const;

signals:
    void readIdsLoaded();
    // Loading has ended: the first screenful (or the failure text) is in place.
    void contentShown();
    // Everything the page holds is built.
    void built();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* e) override;

private:
    struct InfoCard {
        GradientCard* card = nullptr;
        QLabel* heading = nullptr;
        LineHeightLabel* text = nullptr;
        QColor tint, border, headingColor; // tint invalid: the skin's own card colour
    };

    QCoro::Task<void> _loadStageData();
    QCoro::Task<void> _loadReadIds();
    // The one place that makes the reader's page.
    QWidget* _makeReader(const QString& sectionId, const QString& title, const Json& section);
    QCoro::Task<void> _openReader(QString sectionId, QString title, Json section, bool reloadReadIdsAfter);

    // The first screenful, then (_buildBelow) the section cards below it a few per turn and the stopover.
    void _build();
    void _add(QWidget* w);
    int _cardsOnFirstScreen();
    void _addSectionCards(int until);
    QCoro::Task<void> _buildBelow();
    void _finishBuilding();
    void _showFailure();
    QWidget* _buildHeaderCard();
    InfoCard _buildInfoCard(const QString& icon, const QString& heading, const QString& text,
                            const char* name, QColor tint, QColor border, QColor headingColor);
    QWidget* _buildNoticeCard();
    StageSectionCard* _buildSectionCard(const Json& section, int k);
    QWidget* _buildStayCard(const Json& stopover);
    void _applyReadIds();
    void _restyle();
    void _applyShape();

    QString m_stageId;
    Json m_stage;
    ContentService::Object _stageData;
    bool _loading = true;
    QSet<QString> _readIds;
    int m_readLoads = 0;
    int m_shownReadLoad = 0;
    bool m_built = false;

    StageSections m_sections;
    QScrollArea* m_scroll = nullptr;
    QVBoxLayout* m_column = nullptr;
    RatioGridLayout* m_grid = nullptr;
    QList<StageSectionCard*> m_sectionCards;
    std::vector<InfoCard> m_infoCards;
    GradientCard* m_notice = nullptr;
    LineHeightLabel* m_noticeText = nullptr;
    LifeToken m_life; // reset first thing in the destructor
};

} // namespace lumavo
