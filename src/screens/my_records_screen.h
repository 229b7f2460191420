#pragma once

#include "core/async.h"
#include "ui/page.h"

#include <QList>
#include <QRgb>
#include <QString>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace lumavo {

// "我的记录": one card per kind of personal record with its count and newest text, each opening that
// kind's page, and the export to and import from the clipboard of all personal content.
//
// What the cards open comes through Pages. Without a prayer or notes page the cards open this hub's
// read-only lists; a hub or the privacy note not given opens a placeholder naming it.
class MyRecordsScreen : public Page {
    Q_OBJECT
public:
    using PageBuilder = std::function<QWidget*()>;
    struct Pages {
        PageBuilder prayerPage;    // the prayer page builder; unset: the read-only prayer list
        PageBuilder notesPage;     // the notes page builder; unset: the read-only notes list
        PageBuilder actionPlanHub; // "我的行动计划"
        PageBuilder insightHub;    // the three insight cards, without preselection
        PageBuilder reflectionHub; // "我的反思"
        PageBuilder privacyNote;   // the privacy banner
    };

    // One card.
    struct RecKind {
        QString title;
        QString emoji;
        QString subtitle;
        QRgb color = 0;
        int count = 0;
        QString latest;
        PageBuilder open;
    };

    explicit MyRecordsScreen(Pages pages = {}, QWidget* parent = nullptr);
    ~MyRecordsScreen() override;

    bool isLoading() const { return m_loading; }
    int total() const { return m_total; }
    const QList<RecKind>& kinds() const { return m_kinds; }

    // Gathers the cards and shows them.
    QCoro::Task<void> _load();
    QCoro::Task<void> _export();
    QCoro::Task<void> _import();

    // The read-only lists opened without a prayer or notes page.
    static QWidget* makePrayerHub();
    static QWidget* makeDevotionalNoteHub();

signals:
    // A gathering has been shown.
    void loaded();
    // An export, import or card's page has ended (for tests and benchmarks).
    void exportFinished();
    void importFinished();

private:
    QWidget* _buildCard(const RecKind& kind, int index);
    QCoro::Task<void> openCard(int index);
    void openPrivacyNote();
    QCoro::Task<void> importText(QString text);
    void buildList();
    void showKinds();

    Pages m_pages;
    bool m_loading = true;
    bool m_built = false;
    QList<RecKind> m_kinds;
    int m_total = 0;
    int m_loads = 0;
    QLabel* m_totalLabel = nullptr;
    QVBoxLayout* m_cards = nullptr;
    LifeToken m_life;
};

} // namespace lumavo
