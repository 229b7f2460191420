#pragma once

#include "widgets/answer_tile.h"

namespace lumavo {

// The answer tile under a numbered question: the questions of a 🌊 "井边叩问" block and the reflection
// questions of a stopover. Its versions are kept by ReflectionService under
// reflection_<stageId>_<sectionId>_<index>.
//
//     auto* tile = new WellQuestionTile(WellQuestionTile::wellQuestion(stage, section, 2, text, tag,
//                                                                      block.color, skin));
//     auto* stop = new WellQuestionTile(WellQuestionTile::stopoverQuestion(stage, 1, text, skin));
//     tile->setSkin(newSkin);   // on a skin change; typed text and versions stay
class WellQuestionTile : public AnswerTile {
    Q_OBJECT
public:
    struct Fields {
        QString stageId;
        QString sectionId; // "zhu" for a stopover
        int index = 1;     // the question's number from 1
        QString tag;       // shown beside the badge; empty: none
        QString question;
        QColor accent;
        QString label; // the badge word
        ReaderSkin skin;
    };

    static constexpr QRgb kStopoverAccent = 0xFF6B8E6B;

    explicit WellQuestionTile(Fields fields, QWidget* parent = nullptr);

    // A question of a 🌊 block: the badge "叩问 n", the question's tag and the block's accent.
    static Fields wellQuestion(const QString& stageId, const QString& sectionId, int index,
                               const QString& question, const QString& tag, const QColor& accent,
                               const ReaderSkin& skin);
    // A stopover's question: answered under the section id "zhu" whatever the stopover's own id, the badge
    // "反思 n", no tag, the accent 0xFF6B8E6B.
    static Fields stopoverQuestion(const QString& stageId, int index, const QString& question,
                                   const ReaderSkin& skin);

    const Fields& fields() const { return m_fields; }
    // The maker's new values. The typed text stays; the versions are read again only when the stage,
    // section or index changed.
    void setFields(Fields fields);

    static QString badgeText(const QString& label, int index);

private:
    Fields m_fields;
};

} // namespace lumavo
