#pragma once

#include "core/record_version.h"
#include "services/reader_skin.h"
#include "widgets/version_tile_flow.h"
#include "widgets/version_tile_parts.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QWidget>
#include <optional>
#include <qcoro/qcorotask.h>

namespace lumavo {

class Card;
class ElidedLabel;
class GrowingTextField;
class LineHeightLabel;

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

    bool isLoading() const { return m_flow.isLoading(); }
    // Oldest first, as the store gives them.
    const QList<RecordVersion>& versions() const { return m_versions; }
    GrowingTextField* field() const { return m_parts.field(); }
    // Typed text that no save has stored yet (blanks only do not count).
    bool hasUnsavedText() const;
    // The save button's own flow, messages included; true once the store has the text.
    QCoro::Task<bool> saveUnsavedText();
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

        // The words given and the calls of a store of numbered records (ReflectionService,
        // ActionPlanService).
        template <typename Store>
        static Kind of(QString hint, QString eraseTitle, QString eraseText, int spaceAbove) {
            Kind k{std::move(hint), std::move(eraseTitle), std::move(eraseText), spaceAbove};
            k.getRecords = [](QString stageId, QString sectionId, int n) {
                return asVersions(Store::getRecords(stageId, sectionId, n));
            };
            k.addRecord = &Store::addRecord;
            k.deleteRecord = &Store::deleteRecord;
            k.clearQuestion = &Store::clearQuestion;
            return k;
        }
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
    // The store's calls for the item shown now.
    VersionTileFlow::Calls itemCalls() const;
    void showVersions(QList<RecordVersion> versions);
    void buildVersionCards();
    Card* makeCard(const RecordVersion& version, const QString& key);
    void styleCard(Card* card) const;
    VersionTileParts::Look look() const;
    // A text of the tile at `px` times the reader's text size, in the reader's font.
    QFont partFont(qreal px, std::optional<QFont::Weight> weight = std::nullopt) const;
    void restyle();
    void refreshVisibility();

    Kind m_kind;
    QString m_stageId, m_sectionId;
    int m_index;
    QColor m_accent;
    ReaderSkin m_skin;
    QList<RecordVersion> m_versions;

    VersionTileParts m_parts;
    QWidget* m_tag;
    ElidedLabel* m_tagText;
    LineHeightLabel* m_prompt;
    QList<Card*> m_cards;
    // Last, so that it goes first: a coroutine resuming while the tile is destroyed finds it gone.
    VersionTileFlow m_flow;
};

} // namespace lumavo
