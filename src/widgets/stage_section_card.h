#pragma once

#include "services/reader_skin.h"
#include "ui/gradient_card.h"

#include <QString>
#include <utility>

class QLabel;

namespace lumavo {

class ElidedLabel;

// One section of the stage page's grid: a chip with its id and "里", the title, subtitle and location,
// centred, and a corner badge that tells read (a check) from unread (a key). Its colours follow the reading
// skin and its read state, changed in place; inside a ReaderSurface its type follows the reader's text size
// and font.
class StageSectionCard : public GradientCard {
    Q_OBJECT
public:
    StageSectionCard(const QString& cardId, const QString& title, const QString& subtitle,
                     const QString& location, int gridIndex, QWidget* parent = nullptr);

    QString cardId() const { return m_id; }
    QString title() const { return m_title; }
    int gridIndex() const { return m_index; }
    bool isRead() const { return m_read; }
    void setRead(bool read);
    void setSkin(const ReaderSkin& skin);
    const ReaderSkin& skin() const { return m_skin; }

    // The unread palette of the card at grid position k (eight pairs, k modulo 8).
    static std::pair<QColor, QColor> _getSectionColors(int k);
    // The palette of a read card.
    static std::pair<QColor, QColor> readColors();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    class CornerBadge;
    void applyColors();
    void placeBadge();

    QString m_id, m_title;
    int m_index;
    bool m_read = false;
    ReaderSkin m_skin = ReaderSkin::paper();
    GradientCard* m_chip;
    QLabel* m_chipText;
    ElidedLabel* m_titleLabel;
    ElidedLabel* m_subtitleLabel = nullptr;
    ElidedLabel* m_locationLabel = nullptr;
    CornerBadge* m_badge;
};

} // namespace lumavo
