#pragma once

#include "screens/reader/reader_card.h"
#include "screens/reader/section_card_body.h"
#include "services/reader_skin.h"

#include <QColor>
#include <QPointer>
#include <functional>

class QLabel;
class QVBoxLayout;

namespace lumavo {

// One block of a section as an expandable card: a header with the block's icon, title (and a subtitle
// for case cards) and an unfold mark, over a body that opens and closes by a tap on the header. The body
// is made the first time the card opens and kept; closing only hides it.
//
//     auto* card = new SectionBlockCard({"🌊", "井边叩问", {}, QColor(0xFF9A7DC8)}, skin,
//                                       [=](const ReaderSkin& s) { return new WellCardBody(..., s); });
//     card->setSkin(night);   // frame and body restyle in place
class SectionBlockCard : public ReaderCard {
    Q_OBJECT
public:
    struct Face {
        QString icon;
        QString title;
        QString subtitle; // empty: none
        QColor color;     // the block's colour; the accent is the skin's onCard of it
    };
    // Makes the body in the skin the card has when it first opens.
    using BodyFactory = std::function<SectionCardBody*(const ReaderSkin& skin)>;

    SectionBlockCard(Face face, const ReaderSkin& skin, BodyFactory makeBody, QWidget* parent = nullptr);

    const Face& face() const { return m_face; }
    bool isExpanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    void toggle() { setExpanded(!m_expanded); }
    // Null until the card first opens.
    SectionCardBody* body() const { return m_body; }
    QWidget* header() const { return m_header; }
    void setSkin(const ReaderSkin& skin);

signals:
    void expandedChanged(bool expanded);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void restyle();

    Face m_face;
    ReaderSkin m_skin;
    BodyFactory m_makeBody;
    bool m_expanded = false;
    bool m_bodyMeasured = false;
    QWidget* m_header;
    QLabel* m_icon;
    QLabel* m_title;
    QLabel* m_subtitle;
    QLabel* m_unfold;
    QWidget* m_bodyHolder;
    QVBoxLayout* m_bodyLayout;
    QPointer<SectionCardBody> m_body;
};

} // namespace lumavo
