#pragma once

#include "core/async.h"
#include "core/json.h"
#include "core/reading_progress.h"
#include "core/section_parse_result.h"
#include "services/reader_skin.h"
#include "ui/leave_guard.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class QVariantAnimation;

namespace lumavo {

class BlockSlot;
class ReadMarkButton;
class ReaderSurface;
class SectionBlockCard;
class SectionBodyCard;
class SectionCardBody;
class SectionHeaderBar;
class TtsBar;
struct TtsStatus;

// The page on which the user reads one section ("里") or a stage's stopover ("驻足").
//
//     co_await NavigationStack::of(this)->push(
//         new SectionDetailScreen("stage_03", "3.2", "3.2里 天未亮的时候", sectionObject));
//
// Opened with the section's record from the stage file, or with none: then the record is looked up by its
// id in the stage file. An ordinary section shows a collapsing header with the reading progress, a header
// card, one expandable card per block and, at the end, the read mark; a stopover shows its text, tables
// and reflection questions in one card. The page paints in the reader's effective skin and lies inside a
// ReaderSurface, so it follows the text size and font; a change of any of them restyles what is there
// (nothing typed is lost).
class SectionDetailScreen : public QWidget, public LeaveGuard {
    Q_OBJECT
public:
    enum class View {
        Loading,    // the record is being made sure of
        Missing,    // no record: "内容加载失败"
        Empty,      // a record without content: "暂无内容"
        ParseError, // "解析错误: …"
        Section,
        Stopover,
    };

    // What reads an ordinary section's content into blocks; a test hands in a failing one to see the parse
    // error page.
    using Parser = std::function<SectionParseResult(const QString&)>;

    // `parse` empty: the course's own markup parser.
    SectionDetailScreen(QString stageId, QString sectionId, QString title, std::optional<Json> section = {},
                        Parser parse = {}, QWidget* parent = nullptr);
    ~SectionDetailScreen() override;

    // A stopover's id: "zhu", one ending in "_zhu" or one containing "驻足".
    static bool isStopoverId(const QString& sectionId);
    // The reader's title of the record (its own, or the opener's).
    const QString& stageId() const { return m_stageId; }
    const QString& sectionId() const { return m_sectionId; }
    const QString& title() const { return m_title; }
    // The read-aloud owner key: stage id, "#", section id.
    QString readAloudKey() const;

    View view() const { return m_view; }
    // The header card's text: title, "（subtitle）" and location, each when not empty.
    static QString headerText(const QString& title, const QString& subtitle, const QString& location);

    // Reading progress and the read mark (ordinary sections only).
    double readProgress() const { return m_progress.progress(); }
    bool reachedEnd() const { return m_progress.reachedEnd(); }
    int remindersShown() const { return m_progress.remindersShown(); }
    bool readEver() const { return m_readEver; }
    bool isMarking() const { return m_marking; }
    bool isLastSection() const { return m_isLastSection; }
    // The mark's action: records the section as read and says so in a dialog. The read is recorded even
    // when the page closes meanwhile; a failed local write puts the mark button back and says so.
    QCoro::Task<void> _markCurrentRead();

    // What read-aloud reads for each block slot, in slot order.
    const QStringList& blockTexts() const { return m_blockTexts; }
    const QList<BlockSlot*>& blockSlots() const { return m_slots; }
    QList<SectionBlockCard*> blockCards() const;
    // Scrolls slot n into view (350 ms); the app's own scrolling never counts as skimming.
    void _scrollToBlock(int n);
    bool isAutoScrolling() const;
    // While this page's read-aloud runs every card is open; when it ends every card closes.
    void setReadingAloud(bool on);
    bool isReadingAloud() const { return m_readingAloud; }
    // The slot being read, -1 for none.
    int activeBlock() const { return m_activeBlock; }
    // Reads the section aloud, each card a block; an error text when it could not start, also shown in a
    // snack bar.
    QCoro::Task<std::optional<QString>> _startReading();
    // The title and the content, each when not blank, a line apart.
    QString _speechScript() const;

    // Text typed into a question, challenge or insight tile and not saved is never dropped unasked: with
    // any, leaving asks "还有未保存的文字" with "继续编辑", "放弃" and "保存并离开"; the last runs each
    // tile's own save and leaves only when every one succeeded.
    QCoro::Task<bool> confirmLeave() override;
    // The tiles (AnswerTile, InsightNoteTile) holding such text, in page order.
    QList<QWidget*> tilesWithUnsavedText() const;

    const ReaderSkin& skin() const { return m_skin; }
    QScrollArea* scrollArea() const { return m_scroll; }
    SectionHeaderBar* headerBar() const { return m_header; }
    ReadMarkButton* readMark() const { return m_readMark; }

signals:
    // The record is sure (or known missing) and the page shows its content.
    void contentShown();
    // Whether the section was read before, and whether it is its stage's last, are known.
    void readStateLoaded();
    // A read mark has finished: stored locally (true) or not.
    void markFinished(bool stored);

protected:
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QCoro::Task<void> _loadSectionData();
    QCoro::Task<void> _loadReadState();
    void showContent();
    void showMessage(View view, const QString& text);
    void showParseError(const QString& error);
    void buildSectionPage(const QString& header, const SectionParseResult& parsed, const QString& content,
                          const QString& subtitle);
    void _buildAllSectionCards(QVBoxLayout* list, const QList<BlockRecord>& blocks);
    ReadMarkButton* _buildReadMark();
    void buildStopoverPage(const QString& content);
    // A page that scrolls under a collapsing header; returns the layout of its reading list.
    QVBoxLayout* makeScrollPage(bool stopover, const QString& subtitle);
    // Adds the card in its block slot, after the gap the card before it asked for; `gapBelow` is the gap
    // this one asks for below its edge.
    void addBlockSlot(QVBoxLayout* list, QWidget* card, const QString& speech, int gapBelow);
    // The gap asked for below the last card, before a part whose edge is `roomAbove` inside its top.
    void addGap(QVBoxLayout* list, int roomAbove);
    // The list's side margins for the page's width.
    void placeColumn();
    void setView(View view, QWidget* page);
    // The back arrow and Esc: leaves through the stack, which asks confirmLeave() first.
    void back();

    void onScrolled(int value);
    void refreshReadMark();
    void applySkin();
    void placeHeader();
    void _showReadReminder(int level);
    void openFeedback();
    void _onTtsStatus(const TtsStatus& status);
    void showTtsBar(const TtsStatus& status);
    void _ttsAction();
    void highlightBlock();

    QString m_stageId, m_sectionId, m_title;
    std::optional<Json> m_section;
    Parser m_parse;
    View m_view = View::Loading;
    ReaderSkin m_skin;

    ReadingProgress m_progress;
    bool m_readEver = false;
    bool m_marking = false;
    bool m_isLastSection = false;
    bool m_readingAloud = false;
    int m_activeBlock = -1;
    QList<bool> m_expandedBefore; // the cards' expansion when the reading began
    bool m_userScroll = false;

    QStringList m_blockTexts;
    QList<BlockSlot*> m_slots;

    ReaderSurface* m_surface = nullptr;
    QWidget* m_page = nullptr;    // inside the surface: the skin's background
    QWidget* m_content = nullptr; // the view now shown
    QWidget* m_ttsBarSlot = nullptr;
    QWidget* m_audioSlot = nullptr;
    QVBoxLayout* m_list = nullptr;
    int m_gapBelow = 0;  // the gap the last part added asks for below its edge
    int m_roomBelow = 0; // the room below that part's edge (its shadow's)
    TtsBar* m_ttsBar = nullptr;
    bool m_ttsPreparing = false; // a start of this page is getting the engine ready
    int m_ttsStarts = 0;
    QToolButton* m_ttsAction = nullptr;
    QScrollArea* m_scroll = nullptr;
    SectionHeaderBar* m_header = nullptr;
    ReadMarkButton* m_readMark = nullptr;
    QVariantAnimation* m_autoScroll = nullptr;
    QList<QPointer<SectionBodyCard>> m_bodyCards;
    QPointer<QWidget> m_stopoverCard;
    QPointer<SectionCardBody> m_stopoverBody;
    QList<QPointer<QLabel>> m_skinnedTexts;

    // Reset first thing in the destructor; coroutines watch it to see whether the page is gone.
    LifeToken m_life;
};

} // namespace lumavo
