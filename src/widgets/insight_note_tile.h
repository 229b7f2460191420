#pragma once

#include "core/insight_kind.h"
#include "services/reader_skin.h"
#include "services/stored_record.h"

#include <QColor>
#include <QList>
#include <QWidget>
#include <memory>
#include <optional>
#include <qcoro/qcorotask.h>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace lumavo {

class Card;
class GrowingTextField;
class ProgressRing;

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
    bool isLoading() const { return m_loading; }
    GrowingTextField* field() const { return m_field; }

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
    void restyle();
    void buildVersionCards();
    void refreshVisibility();
    void fitHint();

    QCoro::Task<void> load();
    QCoro::Task<void> save();
    QCoro::Task<void> deleteOne(QString id);
    QCoro::Task<void> clearAll();

    Fields m_fields;
    QList<InsightRecord> m_versions;
    bool m_loading = true;
    // Reset first thing in the destructor: a coroutine that resumes later sees the tile is gone.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);

    QLabel* m_badge = nullptr;
    QLabel* m_title = nullptr;
    GrowingTextField* m_field = nullptr;
    QLabel* m_lock = nullptr;
    QLabel* m_privacy = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_clear = nullptr;
    ProgressRing* m_ring = nullptr;
    QWidget* m_list = nullptr;
    QLabel* m_count = nullptr;
    QVBoxLayout* m_cardsLayout = nullptr;
    QList<Card*> m_cards;
    bool m_saving = false;
    quint64 m_loadSeq = 0;
};

} // namespace lumavo
