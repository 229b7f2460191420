/*
 * Turns grouped section records into the flat RecordRow sequence that the hub list paints, pairing
 * each row that has a button with an Action through its ref. A card starts with a GroupHead. Each
 * item then adds an ItemHead carrying an erase action, one Version row with a delete action per
 * stored version, and an ItemEnd. The caller closes the card with appendGroupEnd(). Every row
 * carries the group index so the list can tie rows to their card.
 */
#pragma once

#include "core/version_time.h"
#include "screens/record_hub_page.h"
#include "screens/section_record_groups.h"
#include "ui/color_math.h"
#include "widgets/record_row.h"

#include <QColor>
#include <QList>
#include <QString>

namespace lumavo {

// The words and colour of a section hub's cards: reflections or action plans.
struct SectionHubLook {
    QString cardTitle;    // "我的反思"
    QString itemWord;     // "叩问"
    QString itemsCounted; // " 个叩问"
    QString eraseTitle;   // the erase dialog's title and text
    QString eraseText;
    QColor accent;
};

// The closing row of one item's box inside a hub card.
inline void appendItemEnd(QList<RecordRow>& rows, const QColor& border, const QColor& tint, int groupIndex) {
    RecordRow end;
    end.kind = RecordRow::Kind::ItemEnd;
    end.border = border;
    end.tint = tint;
    end.group = groupIndex;
    rows.append(end);
}

// Rows of one section card of the reflection or action-plan hub; the card's actions go to `actions` and
// each row's ref names its action.
template <typename Record, typename Action>
void appendSectionCard(QList<RecordRow>& rows, QList<Action>& actions, const SectionRecordGroup<Record>& g,
                       int groupIndex, const SectionHubLook& look, const QString& subtitle) {
    QString stage = g.stageId;
    // Drops the "stage_" prefix, so stage id "stage_3" with section "2" heads the card as the card
    // title followed by "3.2 里".
    stage.remove(QStringLiteral("stage_"));
    // Border and tint are fixed fractions of the accent's alpha, shared by every row of the card
    // so its box reads as one.
    const QColor border = color::withAlpha(look.accent, 0.2);
    const QColor tint = color::withAlpha(look.accent, 0.05);

    RecordRow head;
    head.kind = RecordRow::Kind::GroupHead;
    head.title = look.cardTitle + u' ' + stage + u'.' + g.sectionId + QStringLiteral(" 里");
    head.titlePx = 14;
    head.subtitle = subtitle;
    head.accent = look.accent;
    head.border = border;
    head.expandable = true;
    head.group = groupIndex;
    rows.append(head);

    for (const auto& item : g.items) {
        Action erase;
        erase.kind = Action::Kind::Erase;
        // Erasing a whole item acts only on the single key it was read from, so an item stored
        // under "…_01" is erased without touching one under "…_1".
        erase.keys = {item.key};
        erase.confirmTitle = look.eraseTitle;
        erase.confirmText = look.eraseText;
        RecordRow ih;
        ih.kind = RecordRow::Kind::ItemHead;
        ih.title = look.itemWord + u' ' + item.n.text();
        ih.accent = look.accent;
        ih.border = border;
        ih.tint = tint;
        ih.buttons = {{QStringLiteral("擦除整问"), {}, {}}};
        ih.group = groupIndex;
        // ref is the index the action is about to take in actions, so it stays right when several
        // cards are appended into the same list.
        ih.ref = int(actions.size());
        actions.append(erase);
        rows.append(ih);
        for (const Record& v : item.versions) {
            Action del;
            del.kind = Action::Kind::DeleteVersion;
            del.keys = {item.key};
            // A version delete carries the item's key plus the version's id; the rows follow the
            // versions' newest-first order from grouping.
            del.id = v.id;
            RecordRow vr;
            vr.kind = RecordRow::Kind::Version;
            vr.buttons = {{{}, QStringLiteral("delete_outline"), {}}};
            vr.subtitle = VersionTime::shown(v.createdAt);
            vr.title = v.text;
            vr.titlePx = 13;
            vr.lineHeight = 1.6;
            vr.accent = look.accent;
            vr.border = border;
            vr.tint = tint;
            vr.group = groupIndex;
            vr.ref = int(actions.size());
            actions.append(del);
            rows.append(vr);
        }
        appendItemEnd(rows, border, tint, groupIndex);
    }
}

// Closes the card opened by appendSectionCard()'s GroupHead, using the same 0.2 border alpha.
inline void appendGroupEnd(QList<RecordRow>& rows, const QColor& accent, int groupIndex) {
    RecordRow end;
    end.kind = RecordRow::Kind::GroupEnd;
    end.border = color::withAlpha(accent, 0.2);
    end.group = groupIndex;
    rows.append(end);
}

inline RecordRow captionRow(const QString& text, qreal px) {
    RecordRow r;
    r.kind = RecordRow::Kind::Caption;
    r.title = text;
    r.titlePx = px;
    return r;
}

} // namespace lumavo
