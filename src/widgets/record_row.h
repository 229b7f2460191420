#pragma once

#include <QColor>
#include <QList>
#include <QString>

namespace lumavo {

// A button painted in a row: an icon, a text, or both.
struct RowButton {
    QString text;
    QString icon;
    QColor color; // invalid: grey
};

// One row of a RecordListView. Long lists of records are painted rows rather than widgets, so a reload
// after a delete or a keystroke in a search field costs a model reset, not thousands of widgets. A card
// made of several rows (a group with its items and versions) is painted piece by piece: the head row
// opens it, the end row closes it, and each row between paints its stretch of the card's sides.
struct RecordRow {
    enum class Kind {
        Caption,   // title: grey text above the list
        Banner,    // icon, title and a forward arrow on a tinted ground; a tap emits rowClicked
        GroupHead, // the top of a card: icon, title (bold, accent), subtitle, meta at the right
        ItemHead,  // the top of a tinted box in a card: chip, title (bold, accent), meta, buttons[0] at the
                   // right
        Version, // a white box in the tinted box: subtitle (time) with buttons[0] (delete), then title (text)
        Cell,    // a white box: subtitle (the cell's place) in a column of its own, title (text), buttons[0]
        ItemEnd, // the bottom of the tinted box
        GroupEnd,   // the bottom of the card
        NoteCard,   // a card of its own: title (one line), subtitle (two lines), meta; a tap emits rowClicked
        PrayerCard, // a card of its own: chip and meta (date), title, subtitle, extra, then the buttons
    };

    Kind kind = Kind::Caption;
    QString title;
    QString subtitle;
    QString meta;
    QString chip;
    QString extra;
    QString icon;
    QColor accent = QColor(0xFF9E9E9E);
    QColor chipColor;
    QColor tint;   // the tinted box's ground (ItemHead to ItemEnd)
    QColor border; // the card's border (GroupHead to GroupEnd)
    qreal titlePx = 13;
    qreal lineHeight = 1.6;
    QList<RowButton> buttons;
    bool accentTitle = true; // GroupHead: the title in the accent colour, else in the text colour
    bool expandable = false; // GroupHead: a tap on it folds the card's rows away or back
    int group = -1;          // the card the row belongs to
    int ref = -1;            // the screen's handle for what the row shows

    mutable bool folded = false; // set by the view

    // Heights laid out last, for the width they were laid out at.
    mutable int cachedWidth = -1;
    mutable int cachedHeight = 0;
};

} // namespace lumavo
