#pragma once

#include "core/record_version.h"
#include "services/reader_skin.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumavo {

class Card;
class ElidedLabel;
class GrowingTextField;
class LineHeightLabel;
class ProgressRing;

// The body the question tile and the challenge tile share: a badge (and an optional tag), the prompt, an
// answer field, "保存这一版" and "擦除全部", and the saved versions newest first, each with its time and a
// delete button. Each save adds a version; nothing is edited in place. The store is read once at creation
// and again after each of the tile's own changes.
//
// The tile follows the reader's text size and font by itself; the maker hands it the effective skin
// (setSkin) and may change the accent later. Either restyles in place: typed text and versions stay.
//
// A store failure while saving, deleting or erasing keeps the typed text and shows a short message.
class AnswerTile : public QWidget {
    Q_OBJECT
public:
    ~AnswerTile() override;

    const QString& stageId() const { return m_stageId; }
    const QString& sectionId() const { return m_sectionId; }
    int index() const { return m_index; }
    const ReaderSkin& skin() const { return m_skin; }
    QColor accent() const { return m_accent; }
    void setSkin(const ReaderSkin& skin);
    void setAccent(const QColor& accent);

    bool isLoading() const { return m_loading; }
    // Oldest first, as the store gives them.
    const QList<RecordVersion>& versions() const { return m_versions; }
    GrowingTextField* field() const { return m_field; }
    // The accent on a light skin, lifted for a dark card on a dark one.
    QColor badgeColor() const;

    // A version's time as listed: "2026-03-01 08:05"; a text that is no date and time, as stored.
    static QString _fmt(const QString& createdAt);

signals:
    // After every load: the first one and the one after each save, delete or erase.
    void loaded();

public:
    // What tells a question tile from a challenge tile: its words, its spacing and its store.
    struct Kind {
        QString hint;
        QString eraseTitle;
        QString eraseText;
        int spaceAbove = 6;
        QCoro::Task<QList<RecordVersion>> (*getRecords)(QString stageId, QString sectionId, int n) = nullptr;
        QCoro::Task<void> (*addRecord)(QString stageId, QString sectionId, int n, QString text) = nullptr;
        QCoro::Task<void> (*deleteRecord)(QString stageId, QString sectionId, int n, QString id) = nullptr;
        QCoro::Task<void> (*clearQuestion)(QString stageId, QString sectionId, int n) = nullptr;
    };

protected:
    // Starts loading at once.
    AnswerTile(Kind kind, QString stageId, QString sectionId, int index, QColor accent, ReaderSkin skin,
               QWidget* parent);

    // Another item for this tile: its versions are read again (the typed text stays).
    void setItem(const QString& stageId, const QString& sectionId, int index);
    void setBadgeText(const QString& text);
    // Empty: no tag.
    void setTagText(const QString& tag);
    void setPromptText(const QString& text);

    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    QCoro::Task<void> _load();
    QCoro::Task<void> _save();
    QCoro::Task<void> _deleteOne(QString id);
    QCoro::Task<void> _clearAll();

    void buildVersionCards();
    Card* makeCard(const RecordVersion& version, const QString& key);
    void styleCard(Card* card) const;
    // A text of the tile at `px` times the reader's text size, in the reader's font.
    QFont partFont(qreal px, std::optional<QFont::Weight> weight = std::nullopt) const;
    void restyle();
    void refreshVisibility();
    bool alive() const { return bool(m_alive); }

    Kind m_kind;
    QString m_stageId, m_sectionId;
    int m_index;
    QColor m_accent;
    ReaderSkin m_skin;
    QList<RecordVersion> m_versions;
    bool m_loading = true;
    bool m_saving = false;
    quint64 m_loadSeq = 0;
    // Reset first thing in the destructor; coroutines hold a weak_ptr to see whether the tile still exists.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    QLabel* m_badge;
    QWidget* m_tag;
    ElidedLabel* m_tagText;
    LineHeightLabel* m_prompt;
    GrowingTextField* m_field;
    QPushButton* m_saveButton;
    QPushButton* m_eraseButton;
    ProgressRing* m_ring;
    QWidget* m_list;
    QLabel* m_count;
    QVBoxLayout* m_cardsLayout;
    QList<Card*> m_cards;
};

} // namespace lumavo
