#pragma once

#include "core/read_mark_rules.h"
#include "services/reader_skin.h"

#include <QAbstractButton>

namespace lumavo {

// The read mark at the end of a section page, in one of its three faces: the green pill once the section
// is read (not a button: it ignores clicks), the mark button at the end of the page, and the grey hint
// button before that. Words and icon sizes follow the reader's text size and font.
class ReadMarkButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ReadMarkButton(QWidget* parent = nullptr);

    void setFace(ReadMarkRules::Face face, bool isLastSection);
    ReadMarkRules::Face face() const { return m_face; }
    bool isLastSection() const { return m_last; }
    // What the mark says now.
    const QString& words() const { return m_words; }
    void setSkin(const ReaderSkin& skin);

    // The room around the face kept for the pill's shadow: the face's edges are this far inside.
    QMargins shadowRoom() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* e) override;
    void changeEvent(QEvent* e) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void restyle();
    void refreshHint();
    static qreal textPx(ReadMarkRules::Face face);
    static int iconSize(ReadMarkRules::Face face);
    int iconSize() const;
    QFont fontOf(ReadMarkRules::Face face) const;
    QSize boxSize(ReadMarkRules::Face face) const;
    // The current face's box, centred in the room of the largest one.
    QRectF faceBox() const;

    ReadMarkRules::Face m_face = ReadMarkRules::Face::Ready;
    bool m_last = false;
    ReaderSkin m_skin = ReaderSkin::paper();
    QSize m_hint;
    QString m_words;
};

} // namespace lumavo
