#pragma once

#include "core/insight_kind.h"
#include "services/reader_skin.h"
#include "services/stored_record.h"
#include "widgets/version_tile_flow.h"
#include "widgets/version_tile_parts.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <optional>

class QLabel;

namespace lumavo {

class Card;
class GrowingTextField;

// The small editor under a lamp verse or a case story: the user writes what the passage says to them and
// saves it as a new version; earlier versions stay, listed newest first with their time and a delete
// button. The notes are InsightService versions under InsightService::key(stageId, sectionId, index, kind)
// and never leave the device.
//
//     auto* tile = new InsightNoteTile({stageId, sectionId, 2, InsightKind::lamp,
//                                       InsightNoteTile::defaultHint(InsightKind::lamp),
//                                       InsightNoteTile::defaultClearPrompt(InsightKind::lamp),
//                                       QColor(0xFF7AAD6A), skin});
//     tile->setSkin(otherSkin);     // restyles in place: the typed text and the versions stay
//
// The tile reads the store when made and after each of its own changes. A store failure while saving,
// deleting or erasing shows a short message and loses nothing: a text that could not be saved stays in
// the field.
class InsightNoteTile : public QWidget {
    Q_OBJECT
public:
    struct Fields {
        QString stageId;
        QString sectionId;
        int index = 1; // the verse's or case's number from 1
        InsightKind kind = InsightKind::lamp;
        QString hint;        // the empty field's hint
        QString clearPrompt; // the title of the erase confirmation
        QColor accent;
        std::optional<ReaderSkin> skin; // none: the light look
    };

    explicit InsightNoteTile(Fields fields, QWidget* parent = nullptr);
    ~InsightNoteTile() override;

    // The maker's texts for each kind.
    static QString defaultHint(InsightKind kind);
    static QString defaultClearPrompt(InsightKind kind);

    const Fields& fields() const { return m_fields; }
    // New values from the maker: restyles in place and keeps the typed text and the versions; a different
    // key (stage, section, index or kind) loads that key's versions.
    void setFields(Fields fields);
    void setSkin(std::optional<ReaderSkin> skin);

    QString key() const;
    // The kind's word and the index: "亮光 2".
    QString badge() const;
    // Oldest first, as stored.
    const QList<InsightRecord>& versions() const { return m_versions; }
    bool isLoading() const { return m_flow.isLoading(); }
    GrowingTextField* field() const { return m_parts.field(); }
    // Typed text that no save has stored yet (blanks only do not count).
    bool hasUnsavedText() const;
    // The save button's own flow, messages included; true once the store has the text.
    QCoro::Task<bool> saveUnsavedText();

signals:
    // After every load: the first one and the one after each save, delete or erase.
    void loaded();

protected:
    void paintEvent(QPaintEvent* e) override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    bool dark() const;
    QColor badgeColor() const;
    // The store's calls for the note shown now.
    VersionTileFlow::Calls itemCalls() const;
    void showVersions(QList<RecordVersion> versions);
    void restyle();
    void buildVersionCards();
    void refreshVisibility();
    void fitHint();

    Fields m_fields;
    QList<InsightRecord> m_versions;

    VersionTileParts m_parts;
    QLabel* m_title = nullptr;
    QLabel* m_lock = nullptr;
    QLabel* m_privacy = nullptr;
    QList<Card*> m_cards;
    // Last, so that it goes first: a coroutine resuming while the tile is destroyed finds it gone.
    VersionTileFlow m_flow;
};

} // namespace lumavo
